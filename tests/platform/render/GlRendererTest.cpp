// The GL renderer in this process with the offscreen driver: batching, shared materials
// recolouring every piece, the UI list on top with its textures, and no allocation in a
// steady frame.
#include "support/CountingAllocator.h"
#include "support/GameScene.h"
#include "support/Screenshot.h"

#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace rv::test {
namespace {

// Renders a real scene through GL into an offscreen window and judges the result by pixels read
// back, draw counts and allocations. SetUp opens the window, creates the renderer against its
// context and hands it to the engine, while the fixture keeps a plain pointer for reading results.
// Frame runs the engine and then reads the picture; Redraw only renders, for tests that fill the
// UI list by hand. Pictures count rows from the top, whereas the camera and the UI list count y
// from the bottom, so checks convert between them. The cache tests replace the engine's renderer
// and have to refresh the pointer.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string runtime = ::testing::TempDir() + "/gl-renderer-runtime";
        std::filesystem::create_directories(runtime);
        // Both variables have to be set before the window opens, because SDL picks its video
        // driver when it initialises.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        Window::Settings settings;
        settings.width = 540;
        settings.height = 960;
        settings.sizeGiven = true;
        settings.vsync = false;
        std::string error;
        window_ = Window::Open(settings, error);
        ASSERT_TRUE(window_) << error;
        auto renderer = GlRenderer::Create(window_->IsGles(), ROLVANE_SOURCE_DIR "/assets/shaders",
                                           AntiAliasing::Edges, error);
        ASSERT_TRUE(renderer) << error;
        // Taken before ownership moves to the engine below; it stays valid until the engine is
        // given another renderer.
        renderer_ = renderer.get();
        game_ = std::make_unique<GameScene>("render/table.json");
        ASSERT_TRUE(game_->Loaded());
        game_->GetEngine().SetRenderer(std::move(renderer));
        // The camera projects with the engine's screen, so it has to match the drawable for
        // projected points to land on the pixels read back.
        game_->GetEngine().screen = window_->DrawableScreen();
    }
    void TearDown() override {
        // GL objects go while the context is still there.
        if (game_) {
            // Replacing the renderer destroys the GL one while the window is still open. The null
            // check covers a SetUp that stopped at an assertion before the game was made.
            game_->GetEngine().SetRenderer(std::make_unique<NullRenderer>());
        }
        game_.reset();
        window_.reset();
    }
    Picture Frame() {
        game_->Frames(1);
        return Read();
    }
    // Draws again without a frame of the engine, whose UI pass would refill the UI list.
    Picture Redraw() {
        // Goes straight to the renderer, so the simulation stands still too and two pictures
        // differ only by what the test changed.
        renderer_->Render(game_->GetScene());
        return Read();
    }
    Picture Read() {
        Picture picture;
        renderer_->ReadFrame(picture.width, picture.height, picture.rgb);
        return picture;
    }
    std::shared_ptr<Material> MaterialNamed(const char* name) {
        // Returns the scene's shared material and not a copy, so a change to it shows in the next
        // picture.
        return game_->GetScene().GetResources().Find<Material>(name);
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<GameScene> game_;
    GlRenderer* renderer_ = nullptr;
};

TEST_F(GlRendererTest, DrawsOneInstancedBatchPerMaterialAndMesh) {
    auto countPairs = [&] {
        // The set folds renderers with the same material and mesh into one entry, which is the
        // number of batches expected, while drawn counts each visible piece.
        std::set<std::pair<const Material*, const Mesh*>> pairs;
        int drawn = 0;
        for (MeshRenderer* r : game_->GetEngine().render.MeshRenderers()) {
            // Hidden pieces and empty meshes give the renderer nothing to draw, so they count
            // toward neither number.
            if (r->IsActiveAndEnabled() && !r->GetMesh()->data.indices.empty()) {
                pairs.insert({r->material.get(), r->GetMesh()});
                ++drawn;
            }
        }
        return std::pair{int(pairs.size()), drawn};
    };
    // LastFrame describes the latest render, so a frame has to be drawn before the counts are
    // compared.
    Frame();
    auto [batches, drawn] = countPairs();
    EXPECT_EQ(renderer_->LastFrame().drawCalls, batches);
    EXPECT_EQ(renderer_->LastFrame().instances, drawn);
    // Guards the test itself: with no shared pairs, one draw per piece would pass the checks
    // above.
    EXPECT_LT(batches, drawn);

    for (int i = 0; i < 10; ++i) {
        // The copies share mesh and material with pieces already drawn, so they add ten instances
        // and no batch.
        ASSERT_TRUE(game_->Copy("Pocket", {1.5f, -0.4f, 2.0f + float(i)}));
    }
    game_->Find("/Ball")->SetActive(false);
    Frame();
    EXPECT_EQ(renderer_->LastFrame().drawCalls, batches - 2) << "the ball and its shadow hidden";
    // Ten pockets came and two pieces went, so a scene of 50 instances would now have 58.
    EXPECT_EQ(renderer_->LastFrame().instances, drawn + 10 - 2);
}

TEST_F(GlRendererTest, ACastingMaterialDarkensTheFeltAroundItsFootAndNothingOnIt) {
    // Taken before any material casts, as the baseline for the pixel comparison.
    Picture plain = Frame();
    MaterialNamed("ball")->castShadow = true;
    MaterialNamed("border")->castShadow = true;
    Picture shaded = Frame();
    Camera* camera = game_->GetEngine().render.MainCamera();
    ASSERT_NE(camera, nullptr);
    Vec3 ball = camera->WorldToScreenPoint(game_->Find("/Ball")->transform.Position());
    // The camera's y grows upward and picture rows grow downward: y 400 on a 960 high screen is
    // row 560.
    int cx = int(ball.x), cy = plain.height - int(ball.y); // rows from the top
    int darker = 0, lighter = 0;
    // A square of 180 pixels around the ball, wide enough to take in the felt beside it.
    for (int y = cy - 90; y < cy + 90; ++y) {
        for (int x = cx - 90; x < cx + 90; ++x) {
            Rgba a = plain.At(x, y), b = shaded.At(x, y);
            // Sum over three channels, so -0.06 means about 0.02 darker in each. The gap between
            // the two thresholds leaves small rounding differences uncounted.
            float change = (b.r + b.g + b.b) - (a.r + a.g + a.b);
            darker += change < -0.06f ? 1 : 0;
            lighter += change > 0.02f ? 1 : 0;
        }
    }
    EXPECT_GT(darker, 300) << "a soft shadow on the felt";
    EXPECT_EQ(lighter, 0);
    // Drawn under what stands on the felt: the ball's own middle keeps its colour.
    Rgba top = plain.At(cx, cy), topShaded = shaded.At(cx, cy);
    EXPECT_NEAR(top.r + top.g + top.b, topShaded.r + topShaded.g + topShaded.b, 0.02f);
    // Copied now because the next Frame overwrites the statistics. Two casting materials still
    // cost one draw more than none.
    int withShadows = renderer_->LastFrame().drawCalls;
    MaterialNamed("ball")->castShadow = false;
    MaterialNamed("border")->castShadow = false;
    Frame();
    EXPECT_EQ(withShadows, renderer_->LastFrame().drawCalls + 1) << "all shadows in one draw";
}

TEST_F(GlRendererTest, RecolouringASharedMaterialRecoloursEveryPieceAtOnce) {
    // Kept as a copy, since the material's own colour is overwritten below and the old one is
    // still searched for at the end.
    Rgba felt = MaterialNamed("plane")->color;
    Picture before = Frame();
    // Fraction of the pixels in rows y0 to y1, over the full width, that look like the given
    // colour. Fractions before and after can be compared because the camera does not move.
    auto share = [](const Picture& p, Rgba colour, int y0, int y1) {
        return p.Share(0, y0, p.width, y1, [&](Rgba px) { return LooksLike(px, colour); });
    };
    float feltBelow = share(before, felt, 480, 960);
    float feltAbove = share(before, felt, 100, 320);
    // Both bands need a fair amount of felt to begin with, or equal shares afterwards would prove
    // little.
    ASSERT_GT(feltBelow, 0.35f);
    ASSERT_GT(feltAbove, 0.1f);

    Rgba magenta{1, 0, 1, 1};
    MaterialNamed("plane")->color = magenta;
    // The emission is cleared too, so that the new colour alone decides what the pixels look like.
    MaterialNamed("plane")->emission = {0, 0, 0, 1};
    Picture after = Frame();
    EXPECT_NEAR(share(after, magenta, 480, 960), feltBelow, 0.02f) << "the first piece";
    EXPECT_NEAR(share(after, magenta, 100, 320), feltAbove, 0.02f) << "the next piece";
    // Searched over the whole height: a piece still drawn with the old colour would show up here.
    EXPECT_LT(share(after, felt, 0, 960), 0.001f);
}

TEST_F(GlRendererTest, TheUiListIsDrawnOverTheSceneAndItsTexturesFollowTheirVersion) {
    auto image = std::make_shared<Image>();
    image->width = 2;
    image->height = 2;
    // Left column opaque blue, right column transparent.
    image->pixels = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    // Runs the engine's UI pass first; the list is then cleared and filled by hand, and only
    // Redraw is used so that it stays that way.
    Frame();
    UiDrawList& ui = game_->GetEngine().render.ui;
    ui.Clear();
    auto quad = [&ui](float x, float y, float size, Rgba colour, std::shared_ptr<const Image> im,
                      bool alphaOnly) {
        // Indices count from the start of the shared vertex list, so each quad offsets its own by
        // the number of vertices already there.
        uint32_t first = uint32_t(ui.vertices.size());
        // The bottom corners take v = 1 and the top ones v = 0, which puts the image's first row
        // at the top of the quad.
        ui.vertices.push_back({{x, y}, {0, 1}, colour});
        ui.vertices.push_back({{x + size, y}, {1, 1}, colour});
        ui.vertices.push_back({{x + size, y + size}, {1, 0}, colour});
        ui.vertices.push_back({{x, y + size}, {0, 0}, colour});
        // Read before the six indices are appended, so the command points at the first of them.
        uint32_t at = uint32_t(ui.indices.size());
        ui.indices.insert(ui.indices.end(),
                          {first, first + 1, first + 2, first, first + 2, first + 3});
        ui.commands.push_back({std::move(im), alphaOnly, at, 6});
    };
    quad(0, 0, 100, {1, 0, 0, 1}, nullptr, false);      // plain red, bottom-left
    quad(200, 100, 100, {1, 1, 1, 1}, image, false);    // the picture
    quad(400, 100, 100, {0, 1, 0, 1}, image, true);     // green through its alpha
    quad(0, 860, 100, {1, 1, 1, 0.5f}, nullptr, false); // half-transparent white

    auto near = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f &&
               std::abs(a.b - b.b) < 0.06f;
    };
    Picture shot = Redraw();
    // Rows of the picture run from the top.
    EXPECT_TRUE(near(shot.At(50, 910), {1, 0, 0, 1}));
    // The quad covers x 200 to 300 and y 100 to 200, so row 810 is its middle. The samples sit 10
    // pixels in from the sides, away from the centre where filtering mixes the two columns.
    EXPECT_TRUE(near(shot.At(210, 810), {0, 0, 1, 1}));
    EXPECT_FALSE(near(shot.At(290, 810), {0, 0, 1, 1})) << "transparent half shows the scene";
    // The image is blue here, yet the quad comes out green: with alphaOnly the image gives only
    // its alpha and the vertex gives the colour.
    EXPECT_TRUE(near(shot.At(410, 810), {0, 1, 0, 1}));
    EXPECT_FALSE(near(shot.At(490, 810), {0, 1, 0, 1}));
    Rgba sky = shot.At(300, 15);
    // The white quad covers rows 0 to 100 and x up to 100, so this sample is veiled and the one at
    // x 300 is not. A sky green of 0.6 would become 0.8.
    Rgba veiled = shot.At(50, 15);
    EXPECT_NEAR(veiled.g, (sky.g + 1) / 2, 0.03f) << "half white over the sky";

    // A new version of the picture is uploaded again.
    image->pixels[0] = 255, image->pixels[1] = 255, image->pixels[2] = 0;
    // Two pixels of four bytes fill a row, so byte 8 starts the second row; both left pixels turn
    // from blue to yellow.
    image->pixels[8] = 255, image->pixels[9] = 255, image->pixels[10] = 0;
    Picture same = Redraw();
    EXPECT_TRUE(near(same.At(210, 810), {0, 0, 1, 1})) << "no new version, no new upload";
    // The version is what tells the renderer that pixels changed; whoever edits an image in place
    // has to raise it.
    ++image->version;
    Picture changed = Redraw();
    EXPECT_TRUE(near(changed.At(210, 810), {1, 1, 0, 1}));

    // A see-through plain quad skips the texture, and draws what the same colour through a
    // white picture does.
    auto white = std::make_shared<Image>();
    white->width = 1;
    white->height = 1;
    white->pixels = {255, 255, 255, 255};
    // Replaces the whole list with one large quad, so the two pictures differ only in whether a
    // texture takes part.
    auto shaded = [&](std::shared_ptr<const Image> im) {
        ui.Clear();
        quad(0, 0, 540, {0.8f, 0.3f, 0.1f, 0.6f}, std::move(im), false);
        return Redraw();
    };
    Picture plain = shaded(nullptr), pictured = shaded(white);
    ui.Clear();
    // Shows that the quad changes the picture at all; otherwise two draws that did nothing would
    // count as equal.
    EXPECT_NE(plain.rgb, Redraw().rgb);
    ASSERT_EQ(plain.rgb.size(), pictured.rgb.size());
    int worst = 0;
    for (size_t i = 0; i < plain.rgb.size(); ++i) {
        worst = std::max(worst, std::abs(int(plain.rgb[i]) - int(pictured.rgb[i])));
    }
    // The driver rounds the two ways' blends apart by a step at most.
    EXPECT_LE(worst, 1);
}

TEST_F(GlRendererTest, ACoveragePictureDrawsAsTheWhitePictureWithItsAlpha) {
    // A soft edge, so that filtering across alphas counts too.
    const uint8_t alphas[4] = {255, 180, 60, 0};
    auto rgba = std::make_shared<Image>();
    auto coverage = std::make_shared<Image>();
    for (const auto& image : {rgba, coverage}) {
        image->width = 4;
        image->height = 1;
        image->version = 1;
    }
    // Coverage holds one byte per pixel where the other image holds four, so the format has to be
    // set for the pixels to be read properly.
    coverage->format = Image::Format::Coverage;
    for (uint8_t alpha : alphas) {
        rgba->pixels.insert(rgba->pixels.end(), {255, 255, 255, alpha});
        coverage->pixels.push_back(alpha);
    }
    Frame();
    UiDrawList& ui = game_->GetEngine().render.ui;
    // The same tinted strip from each picture, as a sprite and as a font atlas draws it.
    auto drawStrips = [&](const std::shared_ptr<const Image>& image) {
        ui.Clear();
        for (int row = 0; row < 2; ++row) {
            uint32_t first = uint32_t(ui.vertices.size());
            // The strips span y 100 to 200 and 220 to 320, so they do not overlap and each can be
            // sampled alone.
            float y = 100 + 120 * float(row);
            Rgba tint{0.9f, 0.3f, 0.2f, 0.8f};
            ui.vertices.push_back({{20, y}, {0, 1}, tint});
            ui.vertices.push_back({{500, y}, {1, 1}, tint});
            ui.vertices.push_back({{500, y + 100}, {1, 0}, tint});
            ui.vertices.push_back({{20, y + 100}, {0, 0}, tint});
            uint32_t at = uint32_t(ui.indices.size());
            ui.indices.insert(ui.indices.end(),
                              {first, first + 1, first + 2, first, first + 2, first + 3});
            // The second strip goes through alphaOnly and the first does not. Both formats have to
            // agree on either path.
            ui.commands.push_back({image, row == 1, at, 6});
        }
        return Redraw();
    };
    Picture fromRgba = drawStrips(rgba);
    Picture fromCoverage = drawStrips(coverage);
    // Compared byte for byte, with no tolerance for a different blend or filter.
    EXPECT_EQ(fromCoverage.rgb, fromRgba.rgb);
    ui.Clear();
    Picture bare = Redraw();
    // The middles of the two strips, y 150 and y 270, turned into rows from the top: 810 and 690.
    for (int row : {960 - 150, 960 - 270}) {
        auto gap = [&](int x) {
            Rgba a = fromCoverage.At(x, row), b = bare.At(x, row);
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        };
        // Four pixels stretched over 480 make 120 each. x 40 lies in the opaque first one, and x
        // 490 lies beyond the middle of the clear last one.
        EXPECT_GT(gap(40), 0.3f) << "tinted where the picture is opaque";
        EXPECT_LT(gap(490), 0.02f) << "the scene where it is clear";
    }
}

// Extent in pixels, through (x, y), of the run of pixels that pass `test` along a row and a
// column.
template <class Test> std::pair<int, int> RunsThrough(const Picture& p, int x, int y, Test test) {
    // The starting pixel is counted without being tested, so callers check it first; the smallest
    // result is 1 by 1.
    int left = x, right = x, top = y, bottom = y;
    // The edge of the picture is checked before the pixel is read, here and in the other three
    // directions.
    while (left > 0 && test(p.At(left - 1, y))) {
        --left;
    }
    while (right + 1 < p.width && test(p.At(right + 1, y))) {
        ++right;
    }
    while (top > 0 && test(p.At(x, top - 1))) {
        --top;
    }
    while (bottom + 1 < p.height && test(p.At(x, bottom + 1))) {
        ++bottom;
    }
    // Both ends belong to the run, hence the + 1: from 10 to 14 is five pixels.
    return {right - left + 1, bottom - top + 1};
}

TEST_F(GlRendererTest, ParticlesAreRoundQuadsFacingTheCameraAndTrailsAreRibbons) {
    const Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    GameObject* sparks = game_->GetScene().CreateObject("Sparks");
    sparks->transform.SetPosition({-1, 1, 4});
    ParticleEmitter* emitter = sparks->AddComponent<ParticleEmitter>();
    // One particle with no speed, a long life and a constant size and colour gives a still disc
    // that can be measured.
    emitter->burstCount = 1;
    emitter->rate = 0;
    emitter->startSpeed = 0;
    emitter->lifetime = 10;
    emitter->startSize = emitter->endSize = 0.8f;
    emitter->startColor = emitter->endColor = red;

    GameObject* runner = game_->GetScene().CreateObject("Runner");
    runner->transform.SetPosition({-1.5f, 0.3f, 11});
    TrailRenderer* trail = runner->AddComponent<TrailRenderer>();
    // Longer than the half second or so of movement, so no part of the ribbon ages away before it
    // is measured.
    trail->time = 10;
    trail->startWidth = trail->endWidth = 0.4f;
    trail->startColor = trail->endColor = blue;
    for (int i = 1; i <= 30; ++i) {
        // Thirty steps of 0.1 carry the object from x -1.5 to 1.5, a straight ribbon 3 units long.
        runner->transform.SetPosition({-1.5f + 0.1f * float(i), 0.3f, 11});
        game_->Frames(1);
    }
    Picture shot = Frame();
    ASSERT_EQ(emitter->ParticleCount(), 1u);

    Camera* camera = game_->Find("/Camera")->GetComponent<Camera>();
    auto pixel = [&](Vec3 world) {
        Vec3 s = camera->WorldToScreenPoint(world);
        // Row 0 is the top, so y 0 at the bottom becomes the last row, height - 1. The depth is
        // passed on to scale expected sizes.
        return std::tuple{int(s.x), shot.height - 1 - int(s.y), s.z};
    };
    auto isRed = [&](Rgba p) { return LooksLike(p, red); };
    auto isBlue = [&](Rgba p) { return LooksLike(p, blue); };
    // Pixels covered by one unit at depth 1 in a 60 degree vertical view: 480 / tan 30, about 831
    // for a height of 960. Dividing by a point's depth gives the scale there.
    float pixelsPerUnitAt1 = float(shot.height) * 0.5f / std::tan(30 * DEG_TO_RAD);

    auto [sx, sy, sDepth] = pixel(emitter->Particles()[0].position);
    ASSERT_TRUE(isRed(shot.At(sx, sy)));
    auto [sparkWide, sparkTall] = RunsThrough(shot, sx, sy, isRed);
    // Seen face on, a round particle is as tall as it is wide, whatever the camera's tilt.
    EXPECT_NEAR(float(sparkTall) / float(sparkWide), 1.0f, 0.06f)
        << sparkTall << " x " << sparkWide;
    // Asks for half of the projected 0.8 width, which leaves room for a soft rim. At depth 10 the
    // full width is about 66 pixels and the bound 33.
    EXPECT_GT(float(sparkWide), 0.5f * 0.8f * pixelsPerUnitAt1 / sDepth);

    // The middle of the ribbon, so that the run can spread to both sides.
    auto [tx, ty, tDepth] = pixel({0, 0.3f, 11});
    ASSERT_TRUE(isBlue(shot.At(tx, ty)));
    auto [ribbonLong, ribbonThick] = RunsThrough(shot, tx, ty, isBlue);
    // 3 units by 0.4 is a ratio of 7.5, so a factor of four leaves room for perspective and soft
    // edges.
    EXPECT_GT(ribbonLong, ribbonThick * 4);
    // Turned toward the camera, it shows its whole width.
    EXPECT_GT(float(ribbonThick), 0.6f * 0.4f * pixelsPerUnitAt1 / tDepth);

    // Two ways of hiding are covered: the whole object for the particles and the component alone
    // for the trail.
    sparks->SetActive(false);
    trail->enabled = false;
    Picture hidden = Frame();
    EXPECT_FALSE(isRed(hidden.At(sx, sy)));
    EXPECT_FALSE(isBlue(hidden.At(tx, ty)));
}

TEST_F(GlRendererTest, ASteadyFrameAllocatesNothing) {
    GameObject* sparks = game_->GetScene().CreateObject("Sparks");
    ParticleEmitter* emitter = sparks->AddComponent<ParticleEmitter>();
    emitter->burstCount = 50;
    // Outlives the test, so the particle count holds steady and no deaths change the load.
    emitter->lifetime = 10;
    sparks->AddComponent<TrailRenderer>()->time = 10;
    for (int i = 0; i < 3; ++i) {
        // Moving between frames gives the trail a length to draw.
        sparks->transform.SetPosition({0, 1, float(i)});
        game_->Frames(1);
    }
    UiDrawList& ui = game_->GetEngine().render.ui;
    // Filled after the last engine frame, since the engine's UI pass would replace it.
    ui.vertices = {{{0, 0}, {0, 0}, {1, 1, 1, 1}},
                   {{50, 0}, {1, 0}, {1, 1, 1, 1}},
                   {{50, 50}, {1, 1}, {1, 1, 1, 1}}};
    ui.indices = {0, 1, 2};
    auto image = std::make_shared<Image>();
    image->width = image->height = 1;
    image->pixels = {255, 255, 255, 255};
    ui.commands = {{image, true, 0, 3}};
    // A warm-up draw: the new image's upload and any growth of buffers happen here, before
    // counting starts.
    Redraw();
    ASSERT_EQ(emitter->ParticleCount(), 50u);
    long before = AllocationCount();
    for (int i = 0; i < 10; ++i) {
        // Calls the renderer alone, so allocations made by the rest of an engine frame do not
        // enter the count.
        renderer_->Render(game_->GetScene());
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

// A renderer with a program cache in `folder`, drawing the fixture from now on.
GlRenderer& UseRendererWithCache(GameScene& game, const Window& window, const std::string& folder) {
    std::string error;
    auto renderer = GlRenderer::Create(window.IsGles(), ROLVANE_SOURCE_DIR "/assets/shaders",
                                       AntiAliasing::Edges, error, folder);
    EXPECT_TRUE(renderer) << error;
    // Bound before the move; the object itself stays where it is, so the reference holds until the
    // next SetRenderer.
    GlRenderer& kept = *renderer;
    game.GetEngine().SetRenderer(std::move(renderer));
    return kept;
}

TEST_F(GlRendererTest, LinkedProgramsAreKeptAndTheNextRendererLoadsThemAndDrawsTheSame) {
    const std::string folder = ::testing::TempDir() + "/gl-program-cache-kept";
    // Files left by an earlier run would be loaded and spoil the count of 0 expected below.
    std::filesystem::remove_all(folder);
    // Drawn by the renderer from SetUp, which was given no cache folder, as the reference for both
    // later pictures.
    Picture compiled = Frame();

    renderer_ = &UseRendererWithCache(*game_, *window_, folder);
    EXPECT_EQ(renderer_->ProgramsFromCache(), 0) << "nothing kept yet";
    for (const char* name : {"mesh", "edge", "ui", "shadow"}) {
        // Checked before any frame is drawn, so the files have to be written while the renderer is
        // created.
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name + ".program")) << name;
    }
    EXPECT_EQ(Frame().rgb, compiled.rgb);

    renderer_ = &UseRendererWithCache(*game_, *window_, folder);
    // All four programs named above come from their files this time.
    EXPECT_EQ(renderer_->ProgramsFromCache(), 4);
    EXPECT_EQ(Frame().rgb, compiled.rgb) << "loaded programs draw as compiled ones";
}

TEST_F(GlRendererTest, ADamagedOrStaleProgramFileIsCompiledAgainAndWrittenAnew) {
    const std::string folder = ::testing::TempDir() + "/gl-program-cache-damaged";
    Picture compiled = Frame();
    const std::string mesh = folder + "/mesh.program";
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each case turns the good bytes into bad ones. The last is a whole, undamaged file under the
    // wrong name, so being intact is not enough to be accepted.
    const struct {
        const char* what;
        std::function<std::string(const std::string& kept)> damage;
    } cases[] = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut short", [](const std::string& kept) { return kept.substr(0, kept.size() / 2); }},
        {"a byte of the binary changed",
         [](const std::string& kept) {
             std::string changed = kept;
             // XOR with a nonzero value is sure to change the byte. The size check below, made
             // before the damage, keeps the index inside the string.
             changed[changed.size() - 40] ^= 0x5a;
             return changed;
         }},
        {"longer", [](const std::string& kept) { return kept + "more"; }},
        {"another program's file",
         [&](const std::string&) { return bytesOf(folder + "/ui.program"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty folder, so that the next renderer writes a full, good set
        // of files.
        std::filesystem::remove_all(folder);
        UseRendererWithCache(*game_, *window_, folder);
        const std::string kept = bytesOf(mesh);
        ASSERT_GT(kept.size(), 64u);
        // The temporary stream closes at the end of this statement, so the damaged bytes are on
        // disk before the next renderer looks for them.
        std::ofstream(mesh, std::ios::binary | std::ios::trunc) << c.damage(kept);

        renderer_ = &UseRendererWithCache(*game_, *window_, folder);
        // Only the damaged file is turned down; the other three programs still load.
        EXPECT_EQ(renderer_->ProgramsFromCache(), 3) << "all but the mesh program";
        EXPECT_EQ(Frame().rgb, compiled.rgb);
        // Equal to the bytes saved before the damage, so the file was replaced and not just
        // ignored.
        EXPECT_EQ(bytesOf(mesh), kept) << "written anew";
        renderer_ = &UseRendererWithCache(*game_, *window_, folder);
        // A further renderer accepts the rewritten file, which shows that the cache has repaired
        // itself.
        EXPECT_EQ(renderer_->ProgramsFromCache(), 4);
    }
}

} // namespace
} // namespace rv::test

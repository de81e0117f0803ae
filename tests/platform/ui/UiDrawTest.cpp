// What the UI hands the renderer: the draw list of images and texts, in order, with the
// opacity, fills and slicing applied.
#include "platform/ui/UiKit.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "support/CountingAllocator.h"

#include <algorithm>
#include <cmath>

namespace rv::test {
namespace {

// A canvas on a 540 x 960 screen, one unit a pixel, with square images made on demand.
class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = ui.engine.GetScene().CreateObject("Canvas");
        // With one unit a pixel the middle of the screen is (270, 480), and the positions expected
        // in these tests are worked out from there.
        root->AddComponent<Canvas>()->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    }
    // An image of `size` units centred `offset` from the middle of its parent.
    UiImage* AddImage(const std::string& name, GameObject* parent, Vec2 size, Vec2 offset = {}) {
        GameObject* o = ui.engine.GetScene().CreateObject(name, &parent->transform);
        UiRect* rect = o->AddComponent<UiRect>();
        rect->sizeDelta = size;
        rect->anchoredPosition = offset;
        return o->AddComponent<UiImage>();
    }
    // Runs a whole engine frame and returns the engine's own list, not a copy: a reference kept
    // from one call shows the new contents after the next, so check it before drawing again.
    const UiDrawList& Draw() {
        ui.engine.Frame(1.0f / 60.0f);
        return ui.engine.render.ui;
    }
    // Sum of the triangles' areas in pixels, and their area-weighted centre.
    static float Area(const UiDrawList& list, Vec2* centroid = nullptr) {
        float total = 0;
        Vec2 weighted{};
        // Writing i + 2 on the left keeps the unsigned comparison right for an empty list, where
        // size() - 2 would wrap around.
        for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
            Vec2 a = list.vertices[list.indices[i]].position;
            Vec2 b = list.vertices[list.indices[i + 1]].position;
            Vec2 c = list.vertices[list.indices[i + 2]].position;
            // Half the cross product of two edges; fabs makes the winding irrelevant, and
            // overlapping triangles count twice.
            float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            total += area;
            // A triangle's centre is the mean of its corners, hence the division by 3 before
            // weighting by area.
            weighted += (a + b + c) * (area / 3);
        }
        // With nothing drawn the centre is reported as zero, which avoids dividing by a zero area;
        // fills of 0 and below come this way.
        if (centroid) {
            *centroid = total > 0 ? weighted / total : Vec2{};
        }
        return total;
    }

    UiScene ui;
    GameObject* root = nullptr;
};

TEST_F(UiDrawTest, ImagesDrawInOrderWithOpacityAndOnlyWhenActive) {
    UiImage* back = AddImage("Back", root, {100, 100});
    back->color = {1, 0, 0, 1};
    UiImage* front = AddImage("Front", &back->Object(), {20, 20}, {30, 0});
    front->color = {0, 1, 0, 0.8f};
    const UiDrawList& list = Draw();
    ASSERT_EQ(list.vertices.size(), 8u);
    // A 100 unit square around (270, 480) spans 220..320 by 430..530; a quad's vertex 0 is its
    // bottom-left corner and vertex 2 its top-right.
    EXPECT_EQ(list.vertices[0].position, (Vec2{220, 430}));
    EXPECT_EQ(list.vertices[2].position, (Vec2{320, 530}));
    EXPECT_EQ(list.vertices[0].color, back->color);
    // The offset counts from the parent's middle: the centre is at 300, and half of 20 less gives
    // 290.
    EXPECT_EQ(list.vertices[4].position, (Vec2{290, 470})) << "the child comes after, on top";
    ASSERT_EQ(list.commands.size(), 1u) << "plain colours share one command";
    EXPECT_EQ(list.commands[0].indexCount, 12u);

    // Groups multiply down the hierarchy.
    back->Object().AddComponent<OpacityGroup>()->alpha = 0.5f;
    front->Object().AddComponent<OpacityGroup>()->alpha = 0.5f;
    EXPECT_FLOAT_EQ(Draw().vertices[0].color.a, 0.5f);
    // The front image lies under both groups, so its own 0.8 is multiplied by 0.5 twice, giving
    // 0.2.
    EXPECT_FLOAT_EQ(Draw().vertices[4].color.a, 0.8f * 0.25f);

    struct Case {
        const char* what;
        std::function<void()> change, undo;
        size_t vertices;
    };
    // Four vertices mean one image is left, none that both are gone. Disabling the back image
    // leaves its child drawn, while deactivating its object hides the child too.
    const Case cases[] = {
        {"an inactive child is not drawn", [&] { front->Object().SetActive(false); },
         [&] { front->Object().SetActive(true); }, 4},
        {"an inactive parent hides its subtree", [&] { back->Object().SetActive(false); },
         [&] { back->Object().SetActive(true); }, 0},
        {"a disabled image is not drawn", [&] { back->enabled = false; },
         [&] { back->enabled = true; }, 4},
        {"a transparent image is not drawn", [&] { front->color.a = 0; },
         [&] { front->color.a = 0.8f; }, 4},
        {"a disabled canvas draws nothing", [&] { root->GetComponent<Canvas>()->enabled = false; },
         [&] { root->GetComponent<Canvas>()->enabled = true; }, 0},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(Draw().vertices.size(), c.vertices) << c.what;
        c.undo();
        // Checks that the undo worked, since each case starts from the scene the previous one
        // left.
        EXPECT_EQ(Draw().vertices.size(), 8u) << c.what;
    }
}

TEST_F(UiDrawTest, CanvasesDrawInSortOrder) {
    GameObject* top = ui.engine.GetScene().CreateObject("Top");
    top->AddComponent<Canvas>()->sortOrder = 5;
    AddImage("OnTop", top, {10, 10})->color = {0, 0, 1, 1};
    AddImage("Below", root, {10, 10})->color = {1, 0, 0, 1};
    const UiDrawList& list = Draw();
    ASSERT_EQ(list.vertices.size(), 8u);
    // The root canvas keeps its default sort order and comes first, although its image was created
    // after the blue one.
    EXPECT_EQ(list.vertices[0].color, (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(list.vertices[4].color, (Rgba{0, 0, 1, 1}));
}

TEST_F(UiDrawTest, RadialFillSweepsFromItsOriginAroundTheCentre) {
    UiImage* ring = AddImage("Ring", root, {100, 100});
    ring->imageType = UiImage::Type::Filled;
    ring->fillMethod = UiImage::FillMethod::Radial360;
    const Vec2 centre{270, 480};
    struct Case {
        UiImage::FillOrigin origin;
        bool clockwise;
        float amount;
        Vec2 quadrant; // signs of the filled part's centre from the image's centre
    };
    using O = UiImage::FillOrigin;
    // Screen y grows upwards, so {1, 1} is the top right. For example 1/8 clockwise from the top
    // is the triangle (270, 480), (270, 530), (320, 530): area 1250 of 10000, centre near (287,
    // 513). A zero sign leaves that axis unchecked.
    const Case cases[] = {
        {O::Top, true, 0.125f, {1, 1}},     {O::Top, true, 0.25f, {1, 1}},
        {O::Top, false, 0.25f, {-1, 1}},    {O::Right, true, 0.25f, {1, -1}},
        {O::Bottom, true, 0.25f, {-1, -1}}, {O::Left, false, 0.25f, {-1, -1}},
        {O::Top, true, 0.5f, {1, 0}},       {O::Top, true, 0.75f, {0, 0}},
        {O::Top, true, 1, {0, 0}},          {O::Top, true, 0, {0, 0}},
        {O::Top, true, -0.01f, {0, 0}},
    };
    for (const Case& c : cases) {
        ring->fillOrigin = c.origin;
        ring->fillClockwise = c.clockwise;
        ring->fillAmount = c.amount;
        Vec2 middle;
        float area = Area(Draw(), &middle);
        std::string what = "amount " + std::to_string(c.amount) + " origin " +
                           std::to_string(int(c.origin)) + (c.clockwise ? " cw" : " ccw");
        // At multiples of 1/8 the swept part of a square is that share of its area.
        EXPECT_NEAR(area, 10000 * std::max(c.amount, 0.0f), 0.5f) << what;
        if (c.quadrant.x != 0) {
            // Multiplying by the sign turns both directions into one test: more than a pixel
            // towards the expected side.
            EXPECT_GT((middle.x - centre.x) * c.quadrant.x, 1) << what;
        }
        if (c.quadrant.y != 0) {
            EXPECT_GT((middle.y - centre.y) * c.quadrant.y, 1) << what;
        }
    }
    // Three quarters clockwise from the top leave the top-left quarter empty.
    ring->fillOrigin = O::Top;
    ring->fillClockwise = true;
    ring->fillAmount = 0.75f;
    Vec2 middle;
    Area(Draw(), &middle);
    // Without the quarter centred at (245, 505), the centre of the rest moves to about (278, 472).
    EXPECT_LT(middle.y, centre.y);
    EXPECT_GT(middle.x, centre.x);
}

TEST_F(UiDrawTest, LinearFillsAndSlicedSprites) {
    UiImage* bar = AddImage("Bar", root, {100, 20});
    bar->imageType = UiImage::Type::Filled;
    bar->fillMethod = UiImage::FillMethod::Horizontal;
    bar->fillAmount = 0.3f;
    bar->fillOrigin = UiImage::FillOrigin::Left;
    const UiDrawList& left = Draw();
    ASSERT_EQ(left.vertices.size(), 4u);
    EXPECT_EQ(left.vertices[0].position, (Vec2{220, 470}));
    // The bar spans x 220..320 and y 470..490, so 0.3 from the left ends at 250. The texture is
    // cut at the same share, not squeezed into the shorter bar.
    EXPECT_NEAR(left.vertices[2].position.x, 250, 1e-3f);
    EXPECT_NEAR(left.vertices[2].uv.x, 0.3f, 1e-6f);
    bar->fillOrigin = UiImage::FillOrigin::Right;
    // Filling from the right keeps the right edge at 320 and starts at 320 - 30.
    EXPECT_NEAR(Draw().vertices[0].position.x, 290, 1e-3f);
    bar->fillMethod = UiImage::FillMethod::Vertical;
    bar->fillOrigin = UiImage::FillOrigin::Bottom;
    // Three tenths of the height of 20 is 6, up from the bottom edge at 470.
    EXPECT_NEAR(Draw().vertices[2].position.y, 476, 1e-3f);

    // A sliced button keeps its corners: 9 parts, the border at 20 pixels; a side shorter
    // than two borders squeezes them.
    auto sprite = std::make_shared<Sprite>();
    auto image = std::make_shared<Image>();
    image->width = image->height = 64;
    image->pixels.assign(64 * 64 * 4, 255);
    sprite->image = image;
    sprite->border = 20;
    bar->sprite = sprite;
    bar->imageType = UiImage::Type::Sliced;
    // Now x spans 170..370 and y 465..495. The height of 30 is less than two borders of 20, so
    // each vertical border shrinks to 15, while the horizontal ones stay 20.
    bar->GetTransform().Object().GetComponent<UiRect>()->sizeDelta = {200, 30};
    const UiDrawList& sliced = Draw();
    // Nine parts of four vertices each: the middle row is still emitted although the squeezed
    // borders leave it no height.
    ASSERT_EQ(sliced.vertices.size(), 36u);
    EXPECT_EQ(sliced.vertices[2].position, (Vec2{170 + 20, 465 + 15})) << "bottom-left corner";
    EXPECT_NEAR(sliced.vertices[2].uv.x, 20.0f / 64, 1e-6f);
    // Part 4 is the centre one; its top-right corner is at 370 - 20, and at 480, where the two
    // squeezed borders meet.
    EXPECT_EQ(sliced.vertices[4 * 4 + 2].position, (Vec2{350, 480})) << "middle part";
    EXPECT_EQ(sliced.commands.size(), 1u);
    EXPECT_EQ(sliced.commands[0].image, image);
}

TEST(UiSteadyDrawTest, ASteadyUiDrawsWithoutAllocating) {
    // Texts, a sliced button, a radial fill, a row layout and sprites, in the window's frame.
    UiScene ui;
    ui.Load(UiFixture("showcase.json"));
    // Two groups on the canvas, whose interactability is asked every frame.
    GameObject* canvas = ui.Find("/Canvas");
    ASSERT_NE(canvas, nullptr);
    canvas->AddComponent<OpacityGroup>();
    canvas->AddComponent<OpacityGroup>();
    UiDrawList list;
    // Drawing into the same list a few times first lets buffers grow to their lasting size before
    // allocations are counted.
    for (int i = 0; i < 3; ++i) {
        ui.engine.ui.Draw(list, i / 60.0);
    }
    size_t vertices = list.vertices.size();
    long before = AllocationCount();
    for (int i = 3; i < 30; ++i) {
        // The warm-up loop only draws, so input handling has to stay free of allocations from its
        // first call in this loop.
        ui.engine.ui.HandleInput(ui.engine.input, ui.engine.screen);
        ui.engine.ui.Draw(list, i / 60.0);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    // An unchanged vertex count, and one above 100, shows that the frames without allocations
    // really drew the scene.
    EXPECT_EQ(list.vertices.size(), vertices);
    EXPECT_GT(vertices, 100u);
}

} // namespace
} // namespace rv::test

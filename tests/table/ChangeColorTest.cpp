/*
 * Drives ChangeColor with level indices and checks the colours that arrive in the materials and
 * the camera background. A palette is applied by writing into material objects that the pieces'
 * renderers point to, so the pieces need no call of their own. The first tests use a three-palette
 * fixture with known colours. The rest use the game scene, where the count of completed levels is
 * stored before Start to choose the level; the contrast test reads the authored colours without
 * starting the game.
 */
#include "support/GameHarness.h"
#include "support/GameScene.h"

#include "flow/LevelManager.h"
#include "platform/core/TemplatePreview.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "play/Aim.h"
#include "table/ChangeColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rv::test {
namespace {

Rgba Hex(const char* text) {
    Rgba c;
    EXPECT_TRUE(Rgba::FromHex(text, c)) << text;
    return c;
}

// ---------------------------------------------------------------------------------------
// The palette changer on a small fixture: three palettes, a placed piece, a camera.

class ChangeColorFixture : public ::testing::Test {
protected:
    GameScene scene{"table/palettes.json"};
    ChangeColor& palette = *scene.Find("/Palette")->GetComponent<ChangeColor>();
    Camera& camera = *scene.Find("/Camera")->GetComponent<Camera>();
};

TEST_F(ChangeColorFixture, WritesEveryFieldOfThePaletteIntoItsMaterialsAndTheCamera) {
    palette.ChangeColorOnLevel(4); // 4 mod 3
    EXPECT_EQ(palette.CurrentPalette(), 1);
    // The fixture's colours are coded: the first digit of red tells the field and the second the
    // palette, so #210000 is the plane colour of palette 1 and a mixed-up field or index shows at
    // once.
    EXPECT_EQ(palette.dnoMat->color, Hex("#110000"));
    EXPECT_EQ(palette.holeMat->color, Hex("#110000")); // the holes take the bottom colour
    EXPECT_EQ(palette.planeMat->color, Hex("#210000"));
    EXPECT_EQ(palette.planeMat->emission, Hex("#310000"));
    EXPECT_EQ(palette.borderMat->color, Hex("#410000"));
    EXPECT_EQ(palette.borderMat->emission, Hex("#510000"));
    EXPECT_EQ(palette.woodMat->color, Hex("#610000"));
    EXPECT_EQ(camera.backgroundColor, Hex("#710000"));
    // Only the plane and the border take an emission.
    EXPECT_EQ(palette.dnoMat->emission, Rgba(0, 0, 0, 1));
    EXPECT_EQ(palette.woodMat->emission, Hex("#000008"));
}

TEST_F(ChangeColorFixture, FirstActivationPaintsTheFirstPaletteWithoutALevelController) {
    EXPECT_EQ(palette.CurrentPalette(), 0);
    EXPECT_EQ(palette.planeMat->color, Hex("#200000"));
}

TEST_F(ChangeColorFixture, PiecesPlacedBeforeAndAfterShareTheRecolouredMaterials) {
    // Both pieces exist before the recolour and get no call themselves, so they can follow it only
    // through the materials they point to. Child 0 is the felt, child 1 the cushion.
    GameObject* later = scene.Copy("Piece");
    palette.ChangeColorOnLevel(2);
    for (GameObject* piece : {scene.Find("/Placed"), later}) {
        ASSERT_NE(piece, nullptr);
        const MeshRenderer* felt = piece->transform.Child(0)->Object().GetComponent<MeshRenderer>();
        const MeshRenderer* cushion =
            piece->transform.Child(1)->Object().GetComponent<MeshRenderer>();
        EXPECT_EQ(felt->material->color, Hex("#220000")) << piece->Path();
        EXPECT_EQ(cushion->material->emission, Hex("#520000")) << piece->Path();
    }
}

TEST_F(ChangeColorFixture, NegativeLevelOrNoPalettesKeepThePreviousColours) {
    // Palette 1 rather than the starting 0, so that falling back to the first palette could not
    // pass for keeping the current one.
    palette.ChangeColorOnLevel(1);
    palette.DebugScreenOnSetLevel(-1); // level 0 typed on the debug screen
    EXPECT_EQ(palette.CurrentPalette(), 1);
    EXPECT_EQ(palette.planeMat->color, Hex("#210000"));

    ChangeColor& unpainted = *scene.Find("/Unpainted")->GetComponent<ChangeColor>();
    // With no palettes there is no count to take a remainder by: the index stays -1, and what the
    // other changer painted stays in place.
    unpainted.ChangeColorOnLevel(0);
    EXPECT_EQ(unpainted.CurrentPalette(), -1);
    EXPECT_EQ(palette.planeMat->color, Hex("#210000"));
    EXPECT_EQ(camera.backgroundColor, Hex("#710000"));
}

// ---------------------------------------------------------------------------------------
// The game scene's own palettes.

std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

TEST(GameScenePalettes, LevelsCycleThroughEveryPaletteInOrder) {
    size_t count = 0;
    {
        // Needed only for the palette count. The braces end this game before the loop builds
        // others, since LevelManager::Instance() is class-wide.
        GameHarness probe(GameScenePath());
        ASSERT_TRUE(probe.loaded) << probe.ErrorText();
        count = probe.Find<ChangeColor>("/Managers/Palette")->colorPalet.size();
    }
    ASSERT_GE(count, 6u);
    // Level L is played after L - 1 completed levels, with palette (L - 1) mod N.
    for (int level = 1; level <= int(count) + 2; ++level) {
        GameHarness game(GameScenePath());
        game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, level - 1);
        game.Start();
        game.Frames(1);
        const ChangeColor& palette = *game.Find<ChangeColor>("/Managers/Palette");
        int expected = (level - 1) % int(count);
        EXPECT_EQ(palette.CurrentPalette(), expected) << "level " << level;
        const ColorPalets& colours = palette.colorPalet[size_t(expected)];
        EXPECT_EQ(palette.planeMat->color, colours.planeColor) << "level " << level;
        EXPECT_EQ(game.Find<Camera>("/Camera")->backgroundColor, colours.backColor);
        // The pieces of the level are drawn with the palette's felt.
        int felts = 0;
        for (MeshRenderer* renderer : game.engine().render.MeshRenderers()) {
            // Compares pointers, not colours: a renderer with a private copy of the felt would
            // miss later palette changes and must not count.
            if (renderer->material == palette.planeMat) {
                ++felts;
            }
        }
        EXPECT_GT(felts, 0) << "level " << level;
    }
}

TEST(GameScenePalettes, NextLevelAndSkipPaintTheLevelAboutToStart) {
    GameHarness game(GameScenePath());
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 3);
    game.Start();
    game.Frames(1);
    ChangeColor& palette = *game.Find<ChangeColor>("/Managers/Palette");
    int count = int(palette.colorPalet.size());
    EXPECT_EQ(palette.CurrentPalette(), 3 % count);
    // The controller counts the skipped level first; the palette then follows the count.
    LevelManager::Instance()->UiManagerOnSkip();
    palette.UiManagerOnSkip();
    EXPECT_EQ(palette.CurrentPalette(), 4 % count);
    LevelManager::Instance()->SetLastCompletedLevelNumber(5);
    palette.EndScreenOnNextLevel();
    EXPECT_EQ(palette.CurrentPalette(), 5 % count);
    // The argument is a zero-based level index, not a stored count, so with 6 palettes 24 gives
    // palette 0.
    palette.DebugScreenOnSetLevel(24); // level 25 typed
    EXPECT_EQ(palette.CurrentPalette(), 24 % count);
}

// WCAG 2 relative luminance of an sRGB colour.
double Luminance(Rgba c) {
    auto linear = [](double v) {
        // A colour plus its glow can exceed 1, for example 0.8 + 0.4, and is taken as full
        // brightness.
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Runs from 1 for equal luminance to 1.05 / 0.05 = 21 for white against black. The order of a and
// b does not matter, and the 0.05 keeps black from causing a division by zero.
double Contrast(Rgba a, Rgba b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a surface shows at full light: its colour with its glow added.
Rgba Seen(Rgba color, Rgba emission = {0, 0, 0, 1}) {
    return {color.r + emission.r, color.g + emission.g, color.b + emission.b, 1};
}

TEST(GameScenePalettes, EveryPaletteKeepsTheTableReadable) {
    constexpr double MINIMUM = 3.0;
    GameHarness game(GameScenePath());
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    const Resources& resources = game.scene().GetResources();
    std::shared_ptr<Material> ball = resources.Find<Material>("ball");
    std::shared_ptr<Material> hazard = resources.Find<Material>("hazard");
    ASSERT_TRUE(ball && hazard);
    TemplatePreview cue(game.scene(), game.scene().GetTemplates().Find("Cue"));
    const Aim* aim = cue.Root() ? cue.Root()->GetComponentInChildren<Aim>(true) : nullptr;
    ASSERT_NE(aim, nullptr);

    const ChangeColor& palette = *game.Find<ChangeColor>("/Managers/Palette");
    for (size_t i = 0; i < palette.colorPalet.size(); ++i) {
        const ColorPalets& p = palette.colorPalet[i];
        Rgba felt = Seen(p.planeColor, p.planeEmmissionColor);
        Rgba cushion = Seen(p.borderColor, p.borderEmissionColor);
        Rgba danger = Seen(hazard->color, hazard->emission);
        struct Pair {
            const char* what;
            Rgba a, b;
        };
        // The holes are judged by dnoColor because they are painted with the bottom colour. The
        // hazard is not part of a palette, so a new palette has to contrast with it in both its
        // felt and its cushions.
        for (const Pair& pair :
             {Pair{"felt / cushions", felt, cushion}, Pair{"felt / holes", felt, Seen(p.dnoColor)},
              Pair{"felt / ball", felt, Seen(ball->color, ball->emission)},
              Pair{"felt / aim circles", felt, aim->normalColor},
              Pair{"hazard / cushions", danger, cushion}, Pair{"hazard / felt", danger, felt}}) {
            EXPECT_GE(Contrast(pair.a, pair.b), MINIMUM) << "palette " << i << ": " << pair.what;
        }
    }
}

} // namespace
} // namespace rv::test

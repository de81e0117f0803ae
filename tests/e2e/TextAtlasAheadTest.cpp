// The first level of the real game scene played through the drag input, from the menu through
// both sinks (the praise labels pop up) to the end screen: with the scene's text atlases made
// ahead, as the window does after its first frame, no text makes an atlas in the frame that
// first shows it; without, the praise and the end screen each do.
#include "flow/LevelManager.h"
#include "platform/ui/Font.h"
#include "support/DragPlayer.h"
#include "ui/BaseScreen.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rv::test {
namespace {

constexpr const char* UI_MANAGER = "/ShotInput/Surface/GameUi";

struct AheadCase {
    const char* name;
    bool ahead;
    Screen screen;
};

void PrintTo(const AheadCase& c, std::ostream* os) {
    *os << c.name;
}

class TextAtlasAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(TextAtlasAhead, NoTextOfTheFirstLevelMakesItsAtlasWhenFirstShown) {
    const AheadCase& c = GetParam();
    DragPlayer player("", {}, c.screen);
    std::vector<std::shared_ptr<Font>> fonts;
    for (auto& [name, font] : player.game.scene().GetResources().All<Font>()) {
        fonts.push_back(font);
    }
    ASSERT_GE(fonts.size(), 2u) << "the main font and the labels'";
    if (c.ahead) {
        player.game.engine().ui.BuildTextAtlasesAhead(player.game.scene(), c.screen, true);
        for (auto& font : fonts) {
            font->FinishAhead();
        }
    }
    std::vector<Font::AtlasCounts> atStart;
    for (auto& font : fonts) {
        atStart.push_back(font->AtlasesMade());
    }

    LevelManager& manager = player.Manager();
    UiManager& ui = *player.game.Find<UiManager>(UI_MANAGER);
    for (int stage = 1; stage <= manager.CurrentStagesCount(); ++stage) {
        ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << stage;
        player.DragAtHole();
        ASSERT_TRUE(player.PlayOut()) << "stage " << stage;
        ASSERT_EQ(manager.currentStageNumber, stage + 1) << "stage " << stage << " not sunk";
    }
    ASSERT_TRUE(player.WaitFor([&] {
        BaseScreen* screen = ui.CurrentScreen();
        return screen && screen->GetScreenType() == ScreenType::End;
    }));
    player.game.Frames(60);

    int madeOnFirstUse = 0, madeAhead = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
        Font::AtlasCounts now = fonts[i]->AtlasesMade();
        madeOnFirstUse += now.onFirstUse - atStart[i].onFirstUse;
        madeAhead += now.ahead;
    }
    if (c.ahead) {
        EXPECT_EQ(madeOnFirstUse, 0);
        EXPECT_GE(madeAhead, 6) << "the menu's, the praise's and the end screen's sizes";
    } else {
        // The praise's two sizes and the end screen's three at least.
        EXPECT_GE(madeOnFirstUse, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TextAtlasAhead,
    ::testing::Values(AheadCase{"ahead_540x960", true, {540, 960, 1}},
                      AheadCase{"ahead_1080x1920", true, {1080, 1920, 1}},
                      AheadCase{"when_first_shown_540x960", false, {540, 960, 1}}),
    [](const ::testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rv::test

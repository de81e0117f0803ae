// The debug tools on the real game scene, played through the pointer and the keyboard: the
// debug key only in a developer's run, a level typed into the field and applied, a wipe of the
// store, bad text that changes nothing; and the frame-rate counter.
#include "ui/DebugScreen.h"

#include "platform/render/Material.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/DragPlayer.h"
#include "table/ChangeColor.h"
#include "ui/MenuScreen.h"
#include "ui/TouchManager.h"
#include "ui/UiManager.h"
#include "ui/showFPS.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace rv::test {
namespace {

using Optional = std::optional<int>;

// Passed as the DragPlayer constructor's setup argument. A test that leaves it out runs a game
// that ignores Q.
void WithDebugKey(GameHarness& game) {
    game.engine().developer.debugKey = true;
}

UiManager* Screens(DragPlayer& player) {
    return player.game.Find<UiManager>("/ShotInput/Surface/GameUi");
}

// None stands for no current screen, so callers can compare the result without a null check.
ScreenType OnDisplay(DragPlayer& player) {
    BaseScreen* screen = Screens(player)->CurrentScreen();
    return screen ? screen->GetScreenType() : ScreenType::None;
}

// The cast gives null while another screen is current, so a test that dereferences the result must
// have opened the debug screen first.
DebugScreen* Debug(DragPlayer& player) {
    return dynamic_cast<DebugScreen*>(Screens(player)->CurrentScreen());
}

// The script line is dated one frame ahead and that frame is then run: at frame 5 it writes "6 key
// q", and frame 6 has been played on return.
void PressQ(DragPlayer& player) {
    player.Play(std::to_string(player.Frame() + 1) + " key q\n");
    player.game.Frames(1);
}

// Clicks the field and types into it, as a developer would.
void Type(DragPlayer& player, const std::string& text) {
    DebugScreen* screen = Debug(player);
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_NE(screen, nullptr);
    player.Click(screen->levelNomber.Get());
    player.Play(std::to_string(player.Frame() + 1) + " text " + text + "\n");
    player.game.Frames(1);
}

ChangeColor& Palette(DragPlayer& player) {
    return *player.game.Find<ChangeColor>("/Managers/Palette");
}

// Reads the second argument of the newest OnLevelStarted, which counts levels from 1. At least one
// level must have started, since back() needs a non-empty list.
int LevelOfLastStart(DragPlayer& player) {
    return player.game.Raises("OnLevelStarted").back()[1].get<int>();
}

TEST(DebugKey, WithoutTheDeveloperSwitchQDoesNothing) {
    DragPlayer player("");
    player.game.Frames(5);
    ScreenType before = OnDisplay(player);
    PressQ(player);
    player.game.Frames(2);
    EXPECT_EQ(OnDisplay(player), before);
    EXPECT_TRUE(player.game.Raises("OnDebug").empty());
}

TEST(DebugKey, OpensTheDebugScreenOnceAndCloseGoesBackToPlay) {
    DragPlayer player("", WithDebugKey);
    player.game.Frames(5);
    PressQ(player);
    ASSERT_EQ(OnDisplay(player), ScreenType::Debug);
    DebugScreen* opened = Debug(player);
    // A second Q changes nothing: the same screen stays, not a new copy.
    PressQ(player);
    EXPECT_EQ(Debug(player), opened);
    // The event is raised for both presses, so it is the unchanged pointer above, not the event
    // count, that shows the screen was not opened anew.
    EXPECT_EQ(player.game.Raises("OnDebug").size(), 2u);
    player.Click(Debug(player)->closeBtn.Get());
    EXPECT_EQ(OnDisplay(player), ScreenType::Game);
    EXPECT_EQ(player.game.Raises("OnClose").size(), 1u);
}

TEST(DebugScreenLevel, TwentyFiveTypedAndAppliedStartsLevelTwentyFiveWithItsPalette) {
    DragPlayer player("", WithDebugKey);
    player.game.Frames(5);
    PressQ(player);
    Type(player, "25");
    EXPECT_EQ(Debug(player)->levelNomber->text, "25");
    player.Click(Debug(player)->setLevelBtn.Get());
    // The event carries the last completed level, one less than the number typed: 25 goes out as
    // 24, and level 25 starts.
    EXPECT_EQ(player.game.Raises("OnSetLevel").back(), nlohmann::ordered_json::array({24}));
    EXPECT_EQ(player.Manager().LastCompletedLevelNumber(), 24);
    EXPECT_EQ(LevelOfLastStart(player), 25);
    EXPECT_EQ(OnDisplay(player), ScreenType::Menu);
    ChangeColor& palette = Palette(player);
    // The palette index is the level counted from 0, wrapped at the number of palettes. With ten
    // palettes, level 25 would use 24 % 10 = 4.
    EXPECT_EQ(palette.CurrentPalette(), 24 % int(palette.colorPalet.size()));
    // Compares the material's own colour, so a palette index that moved without repainting the
    // table would fail here.
    EXPECT_EQ(palette.planeMat->color,
              palette.colorPalet[size_t(palette.CurrentPalette())].planeColor);
    // And it plays: the new level's ball arms the cue.
    EXPECT_TRUE(player.WaitUntilArmed());
}

TEST(DebugScreenLevel, BadTextInTheFieldChangesNothing) {
    // 2147483648 is one above the largest int. -2147483648 fits an int but is refused as well: the
    // level is sent on less one, which would overflow.
    for (const char* text : {"", "   ", "abc", "2.5", "0x10", "12 3", "2147483648", "99999999999",
                             "-2147483648", "--4", "+-4"}) {
        // A new game for each text, so that no case starts from what an earlier one left behind.
        DragPlayer player("", WithDebugKey);
        player.game.Frames(5);
        PressQ(player);
        Debug(player)->levelNomber->SetText(text);
        // Counted before the press, so that starts raised during launch do not matter.
        size_t starts = player.game.Raises("OnLevelStarted").size();
        int palette = Palette(player).CurrentPalette();
        player.Click(Debug(player)->setLevelBtn.Get());
        EXPECT_TRUE(player.game.Raises("OnSetLevel").empty()) << "'" << text << "'";
        EXPECT_EQ(player.game.Raises("OnLevelStarted").size(), starts) << "'" << text << "'";
        EXPECT_EQ(player.Manager().LastCompletedLevelNumber(), 0) << "'" << text << "'";
        EXPECT_EQ(Palette(player).CurrentPalette(), palette) << "'" << text << "'";
        EXPECT_EQ(OnDisplay(player), ScreenType::Debug) << "'" << text << "'";
    }
}

TEST(DebugScreenLevel, ResetWipesTheStoreAndStartsLevelOneWithVibrationOnAgain) {
    DragPlayer player("", WithDebugKey);
    player.game.Frames(5);
    player.game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 8);
    player.game.store().SetInt(MenuScreen::VIBRO_ON_KEY, 0);
    player.game.store().SetInt("8_current_last_stage_number_0", 3);
    // The live service is switched off along with the stored setting, so finding it on at the end
    // shows that the reset brought it back.
    player.game.engine().haptics.SetEnabled(false);
    PressQ(player);
    player.Click(Debug(player)->resetBtn.Get());
    // Reset sends 0, the same value a typed 1 would send, so level 1 starts.
    EXPECT_EQ(player.game.Raises("OnSetLevel").back(), nlohmann::ordered_json::array({0}));
    EXPECT_FALSE(player.game.store().HasKey("8_current_last_stage_number_0"));
    EXPECT_FALSE(player.game.store().HasKey(MenuScreen::VIBRO_ON_KEY));
    EXPECT_EQ(player.Manager().LastCompletedLevelNumber(), 0);
    EXPECT_EQ(LevelOfLastStart(player), 1);
    EXPECT_EQ(Palette(player).CurrentPalette(), 0);
    ASSERT_EQ(OnDisplay(player), ScreenType::Menu);
    // The new menu gets one frame before the haptics are read; with its key wiped, the setting
    // counts as on.
    player.game.Frames(1);
    EXPECT_TRUE(player.game.engine().haptics.Enabled());
}

TEST(DebugScreenLevel, ReadsSignedDecimalNumbersWithBlanksAround) {
    struct Case {
        const char* text;
        Optional level;
    };
    // Zero and negative numbers parse too, and leading zeros do not mean octal. The lowest
    // accepted value is INT_MIN + 1, which can still lose one without overflow.
    for (const Case& c :
         {Case{"25", 25}, Case{" 25\t", 25}, Case{"1", 1}, Case{"0", 0}, Case{"-3", -3},
          Case{"+7", 7}, Case{"007", 7}, Case{"2147483647", INT_MAX},
          Case{"-2147483647", INT_MIN + 1}, Case{"", std::nullopt}, Case{"+", std::nullopt},
          Case{"-", std::nullopt}, Case{"1e3", std::nullopt}, Case{"-2147483648", std::nullopt}}) {
        EXPECT_EQ(DebugScreen::ParseLevel(c.text), c.level) << "'" << c.text << "'";
    }
}

// ---------------------------------------------------------------------------------------
// The frame-rate counter.

TEST(FrameRateCounter, StartsHighSettlesOnTheRateFromAboveAndHoldsWhileTimeStandsStill) {
    DragPlayer player("", WithDebugKey);
    player.game.Frames(5);
    PressQ(player);
    showFPS* counter = Debug(player)->Object().GetComponentInChildren<showFPS>();
    ASSERT_NE(counter, nullptr);
    Text* text = counter->fpsText.Get();
    ASSERT_NE(text, nullptr);
    player.game.Frames(1);
    // Ten times the 60 steps a second, which is how a frame time of 1/600 s reads.
    EXPECT_EQ(text->text, "600");
    // One above the first reading, so the first comparison in the loop has room; after that no
    // reading may exceed the one before it.
    int last = 601;
    for (int f = 0; f < 120; ++f) {
        player.game.Frames(1);
        int shown = std::stoi(text->text);
        EXPECT_LE(shown, last);
        EXPECT_GE(shown, 60);
        last = shown;
    }
    EXPECT_EQ(text->text, "60");
    // A rewarded video stops game time: the counter keeps its last value, no 1/0.
    player.game.engine().clock.timeScale = 0;
    player.game.Frames(200);
    EXPECT_EQ(text->text, "60");
    player.game.engine().clock.timeScale = 1;
    // The first frame after the stop must read 60 at once, so the standstill has left no trace in
    // the measured time.
    player.game.Frames(1);
    EXPECT_EQ(text->text, "60");
}

// Takes a frame time in seconds. Zero and negative times give an empty text, and a tiny one is
// capped: 1e-30 s would be a rate of 1e30, far beyond an int.
TEST(FrameRateCounter, RateTextRoundsUpAndHasNoneForNoTime) {
    EXPECT_EQ(showFPS::RateText(1.0f / 60.0f), "60");
    EXPECT_EQ(showFPS::RateText(1.0f / 600.0f), "600");
    EXPECT_EQ(showFPS::RateText(0.021f), "48"); // 47.6
    EXPECT_EQ(showFPS::RateText(0), "");
    EXPECT_EQ(showFPS::RateText(-1), "");
    EXPECT_EQ(showFPS::RateText(1e-30f), "1000000000");
}

TEST(FrameRateCounter, TheGameScreensCornerShowsOnlyWithTheSwitch) {
    for (bool asked : {false, true}) {
        DragPlayer player("", [&](GameHarness& game) { game.engine().developer.showFps = asked; });
        ASSERT_TRUE(player.WaitUntilArmed());
        // The shot takes the game from the menu to the game screen, where this counter sits.
        player.DragAtHole();
        ASSERT_TRUE(player.WaitFor([&] { return OnDisplay(player) == ScreenType::Game; }));
        player.game.Frames(3);
        BaseScreen* screen = Screens(player)->CurrentScreen();
        ASSERT_NE(screen, nullptr);
        // The true argument includes inactive children; with the switch off the counter must still
        // be found in order to be seen inactive.
        showFPS* counter = screen->Object().GetComponentInChildren<showFPS>(true);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->Object().ActiveInHierarchy(), asked);
        if (asked) {
            EXPECT_FALSE(counter->fpsText->text.empty());
        }
    }
}

} // namespace
} // namespace rv::test

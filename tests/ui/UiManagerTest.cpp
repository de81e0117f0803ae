// The screen manager in the real game scene: which screen follows which event, the end
// screen's delay on game time, the skip button's visibility and the tablet test.
#include "ui/UiManager.h"
#include "flow/LevelManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "support/GameHarness.h"
#include "ui/BaseScreen.h"
#include "ui/DeadScreen.h"
#include "ui/EndScreen.h"
#include "ui/MenuScreen.h"
#include "ui/RestartScreen.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

// Loads the shipped game scene in a harness and drives its screen manager, partly by direct calls
// and partly by raising the static events of the level manager and the screens. The fixture starts
// the scene, runs two frames and then keeps a pointer to the manager, through which the tests read
// the current screen, the skip button and the canvas. Tests that depend on a stage number or a
// saved level count set it before raising the event. Delays are counted in frames, at sixty to a
// second of game time.
std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

struct ScreenManager : ::testing::Test {
    // The window size goes in through the constructor so that it is already set when SetUp starts
    // the scene; LandscapeStart relies on this.
    explicit ScreenManager(Screen screen = {})
        : game(GameScenePath(), "", 1, {2026, 12, 22, 10, 0, 0}, {}, screen) {
        EXPECT_TRUE(game.loaded) << game.ErrorText();
    }
    void SetUp() override {
        game.Start();
        game.Frames(2);
        ui = game.Find<UiManager>("/ShotInput/Surface/GameUi");
        ASSERT_NE(ui, nullptr);
    }
    // An empty display reads as None, so tests can compare kinds without checking for null first.
    ScreenType Shown() const {
        BaseScreen* screen = ui->CurrentScreen();
        return screen ? screen->GetScreenType() : ScreenType::None;
    }
    bool SkipShown() const { return ui->skipButton->Object().ActiveSelf(); }
    LevelManager& Levels() { return *LevelManager::Instance(); }

    GameHarness game;
    UiManager* ui = nullptr;
};

TEST_F(ScreenManager, TheKindOnDisplayIsNotRebuilt) {
    auto* menu = dynamic_cast<MenuScreen*>(ui->CurrentScreen());
    ASSERT_NE(menu, nullptr);
    // The pointer alone would not show a needless second announcement, so the logged screen lines
    // are counted before and after as well.
    size_t lines = game.Lines("screen", "Menu").size();
    ui->HideCurrentAndShow(ScreenType::Menu);
    EXPECT_EQ(ui->CurrentScreen(), menu);
    EXPECT_EQ(game.Lines("screen", "Menu").size(), lines);
}

TEST_F(ScreenManager, AKindWithoutATemplateLeavesTheDisplayEmptyUntilTheNextRequest) {
    // The shipped list provides every kind; without its last entry, the debug screen has none.
    ASSERT_EQ(ui->allScreenTemplates.back().Name(), "DebugScreen");
    ui->allScreenTemplates.pop_back();
    // The handle, unlike a raw pointer, can be tested after the menu is destroyed, which the check
    // below depends on.
    Handle<BaseScreen> menu = ui->CurrentScreen();
    ui->HideCurrentAndShow(ScreenType::Debug);
    EXPECT_EQ(ui->CurrentScreen(), nullptr);
    EXPECT_FALSE(menu) << "the menu was destroyed";
    EXPECT_EQ(game.Lines("screen", "None").size(), 1u);
    ui->HideCurrentAndShow(ScreenType::Menu);
    ASSERT_NE(ui->CurrentScreen(), nullptr);
    EXPECT_NE(ui->CurrentScreen(), menu.Get()) << "a fresh copy";
    EXPECT_EQ(Shown(), ScreenType::Menu);
}

TEST_F(ScreenManager, ALossShowsTheRestartScreenOnTheFirstTwoStagesAndTheDeadScreenLater) {
    const std::pair<int, ScreenType> cases[] = {{1, ScreenType::Restart},
                                                {2, ScreenType::Restart},
                                                {3, ScreenType::Dead},
                                                {5, ScreenType::Dead}};
    for (auto [stage, expected] : cases) {
        // Each case starts from the play screen; otherwise stage 2 would find the restart screen
        // of stage 1 still up and pass without any change.
        ui->HideCurrentAndShow(ScreenType::Game);
        Levels().currentStageNumber = stage;
        LevelManager::OnLevelEnded.Raise(false);
        EXPECT_EQ(Shown(), expected) << "stage " << stage;
    }
}

TEST_F(ScreenManager, TheSkipButtonComesBackAfterARestartOnlyOnceThreeLevelsAreWon) {
    // Odd counts go through the restart screen and even ones through the dead screen. The button
    // is due from 3 on, so 3 proves it for the first path and 4 for the second, while 0 to 2 cover
    // both paths without it.
    for (int won = 0; won <= 4; ++won) {
        game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, won);
        Levels().currentStageNumber = 1;
        LevelManager::OnLevelEnded.Raise(false);
        EXPECT_FALSE(SkipShown()) << won;
        // Either restart does it: the restart screen's and the dead screen's.
        if (won % 2) {
            RestartScreen::OnRestartNew.Raise();
        } else {
            DeadScreen::OnRestart.Raise();
        }
        EXPECT_EQ(Shown(), ScreenType::Menu);
        EXPECT_EQ(SkipShown(), won > 2) << won;
        // It stays through the next attempt's play.
        ui->CueOnGameStart();
        EXPECT_EQ(SkipShown(), won > 2) << won;
    }
}

TEST_F(ScreenManager, WinningLosingAndTheNextLevelHideTheSkipButton) {
    // Five won levels are above the limit of two, so a restart brings the button up and each case
    // has something to hide.
    game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 5);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {{"win", [] { LevelManager::OnLevelEnded.Raise(true); }},
                          {"loss", [] { LevelManager::OnLevelEnded.Raise(false); }},
                          {"next level", [] { EndScreen::OnNextLevel.Raise(); }}};
    for (const Case& c : cases) {
        // The case before has hidden the button, so it is brought back before the next event.
        RestartScreen::OnRestartNew.Raise();
        ASSERT_TRUE(SkipShown()) << c.what;
        c.act();
        EXPECT_FALSE(SkipShown()) << c.what;
    }
}

TEST_F(ScreenManager, TheEndScreenWaitsOnGameTimeAndAContinueReturnsToPlay) {
    ui->HideCurrentAndShow(ScreenType::Game);
    LevelManager::OnLevelEnded.Raise(true);
    // Seconds become frames, rounded to the nearest: a delay of 1.5 would give 90.
    int delay = int(ui->timeToShowEnd * 60 + 0.5f);
    game.Frames(delay / 2);
    // A rewarded video holds the time scale at 0: the delay stands still.
    game.engine().clock.timeScale = 0;
    game.Frames(600);
    EXPECT_EQ(Shown(), ScreenType::Game);
    game.engine().clock.timeScale = 1;
    // Subtracting the first half, rather than halving again, keeps the odd frame. With a delay of
    // 90, 45 frames ran before the pause and 43 run here, so the check falls two frames early; the
    // three frames after it end one frame past the delay.
    game.Frames(delay - delay / 2 - 2);
    EXPECT_EQ(Shown(), ScreenType::Game);
    game.Frames(3);
    EXPECT_EQ(Shown(), ScreenType::End);

    DeadScreen::OnReborn.Raise();
    EXPECT_EQ(Shown(), ScreenType::Game);
}

TEST_F(ScreenManager, DestroyedDuringTheEndScreensDelayItShowsNothing) {
    // The win starts the delay, so the manager is destroyed while the end screen is still pending.
    LevelManager::OnLevelEnded.Raise(true);
    game.scene().Destroy(&ui->Object());
    game.Frames(int(ui->timeToShowEnd * 60) + 30);
    EXPECT_TRUE(game.Lines("screen", "End").empty());
}

TEST(TabletShape, HeightOverWidthUpToOnePointFour) {
    // The limit itself counts as a tablet: 1400 / 1000 is 1.4 and passes, 1410 / 1000 is 1.41 and
    // does not. Landscape windows fall well below it, as 720 / 1280 is about 0.56. An empty window
    // is no tablet.
    const std::tuple<int, int, bool> cases[] = {
        {1000, 1400, true}, {1000, 1410, false}, {1536, 2048, true}, {540, 960, false},
        {1280, 720, true},  {1080, 2400, false}, {0, 0, false}};
    for (auto [w, h, tablet] : cases) {
        EXPECT_EQ(UiManager::IsTabletShaped(w, h), tablet) << w << "x" << h;
    }
}

TEST_F(ScreenManager, TheTabletTestRunsAgainWheneverTheWindowChangesSize) {
    Canvas* canvas = ui->scaler.Get();
    ASSERT_NE(canvas, nullptr);
    // Must be read before the first size change, while the fixture's default window still has the
    // phone reference in place.
    Vec2 phone = canvas->referenceResolution;
    // The shapes alternate, so a reference left over from the step before fails the next check.
    const std::pair<Screen, bool> sizes[] = {{{1280, 720, 1}, true},
                                             {{540, 960, 1}, false},
                                             {{1536, 2048, 1}, true},
                                             {{1080, 1920, 1}, false}};
    for (auto [screen, tablet] : sizes) {
        game.engine().screen = screen;
        game.Frames(1);
        Vec2 want = tablet ? ui->ipadReferenceResolution : phone;
        EXPECT_EQ(canvas->referenceResolution.x, want.x) << screen.width << "x" << screen.height;
        EXPECT_EQ(canvas->referenceResolution.y, want.y) << screen.width << "x" << screen.height;
    }
}

// Starts the same fixture in a landscape window, to test the reference chosen at startup rather
// than after a resize.
struct LandscapeStart : ScreenManager {
    LandscapeStart() : ScreenManager({1280, 720, 1}) {}
};

TEST_F(LandscapeStart, ALandscapeWindowStartsWithTheTabletReference) {
    EXPECT_EQ(ui->scaler->referenceResolution.y, ui->ipadReferenceResolution.y);
}

} // namespace
} // namespace rv::test

// The rewarded videos of the screens, on the real game scene against the local ad network,
// played through the pointer only: the dead screen's continue, watched or left early, and the
// skip button after a restart. The sessions replay in the real executable with --input.
#include "flow/LevelManager.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "support/DragPlayer.h"
#include "support/SessionReplay.h"
#include "table/ChangeColor.h"
#include "ui/BaseScreen.h"
#include "ui/DeadScreen.h"
#include "ui/RestartScreen.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// As the executable runs with these options.
constexpr float VIDEO_SECONDS = 2;
// Must agree with the settings built in Play: ads that always fill and videos of VIDEO_SECONDS. If
// the two drift apart, the replayed session meets a video of another length and its story no
// longer matches.
constexpr const char* ADS_OPTIONS = "--ads always --ad-seconds 2";
// A pull this short still counts as a shot, but the ball stops before any hole, so the stage is
// lost.
constexpr float LOSING_ANGLE = 75;
constexpr float LOSING_COEFFICIENT = 0.2f;

struct Rewarded : ::testing::Test {
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files; the
        // removal clears what an earlier process with the same id may have left.
        base = fs::temp_directory_path() / ("rolvane-rewarded-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // Starts a game whose store already holds `won` completed levels, so play begins on level won
    // + 1: Play(3) opens level 4. The ad service is made by the fixture's own factory, which
    // leaves `ads` pointing at it.
    std::unique_ptr<DragPlayer> Play(int won) {
        auto factory = [this](Engine& engine) {
            LocalAdSettings settings;
            settings.fillRate = 1;
            settings.rewardedVideoSeconds = VIDEO_SECONDS;
            settings.interstitialCountdownSeconds = VIDEO_SECONDS;
            auto service = std::make_unique<LocalAdMediation>(engine.GetScene(), settings, 1,
                                                              std::make_unique<JsonLinesMemory>());
            // Taken before ownership leaves with the return. The pointer is borrowed: it may be
            // used only while the player from this Play is alive.
            ads = service.get();
            return service;
        };
        auto player = std::make_unique<DragPlayer>(
            "",
            [won](GameHarness& game) {
                game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, won);
            },
            Screen{}, factory);
        return player;
    }
    static UiManager& Ui(DragPlayer& player) {
        return *player.game.Find<UiManager>("/ShotInput/Surface/GameUi");
    }
    static ScreenType Shown(DragPlayer& player) {
        BaseScreen* screen = Ui(player).CurrentScreen();
        return screen ? screen->GetScreenType() : ScreenType::None;
    }
    // Sinks the stages before `stage`, then loses on it.
    static void LoseOnStage(DragPlayer& player, int stage) {
        // For stage 3 this sinks stages 1 and 2; for stage 1 it does not run. A failed ASSERT
        // leaves just this helper, not the test, which is why each test checks the screen it
        // landed on straight after the call.
        for (int s = 1; s < stage; ++s) {
            ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << s;
            player.DragAtHole();
            ASSERT_TRUE(player.PlayOut()) << "stage " << s;
            ASSERT_EQ(player.Manager().currentStageNumber, s + 1) << "stage " << s;
        }
        ASSERT_TRUE(player.WaitUntilArmed());
        player.Drag(LOSING_ANGLE, LOSING_COEFFICIENT);
        ASSERT_TRUE(player.PlayOut());
        // These two frames count towards the dead screen's countdown, which the continue test
        // works out to the frame.
        player.game.Frames(2);
    }
    // Watches the video for `seconds` of real time, presses the card's close button, then
    // waits out the service's verdict (a closing alone answers no 0.1 s later).
    void WatchThenClose(DragPlayer& player, float seconds) {
        // Rounded to whole frames at 60 a second: 2.5 s gives 150 frames, 30 more than the 2 s
        // video needs, and 0 gives none, so the card is closed at once.
        player.game.Frames(int(seconds * 60 + 0.5f));
        Button* close = ads->Cards().CloseButton();
        ASSERT_NE(close, nullptr);
        player.Click(close);
        // Ten frames are about 0.17 s, enough to pass the 0.1 s verdict.
        player.game.Frames(10);
    }
    // Boils a trace down to its order of screens, chosen events and ad logs. Frame numbers are
    // dropped, so a match between game and replay proves the same order, not the same timing.
    static std::vector<std::string> Story(const std::vector<json>& lines) {
        std::vector<std::string> story;
        for (const json& line : lines) {
            std::string name = line["name"];
            if (line["kind"] == "screen") {
                story.push_back("screen " + name);
            } else if (line["kind"] == "event" &&
                       (name == "OnLevelStarted" || name == "OnLevelEnded" ||
                        name == "OnRestartNew" || name == "OnRestart" || name == "OnReborn" ||
                        name == "OnSkip" || name == "OnBallCreated")) {
                // The second argument is the level number, so level 4 reads "OnLevelStarted 4".
                story.push_back(name == "OnLevelStarted" ? name + " " + line["args"][1].dump()
                                                         : name);
            } else if (line["kind"] == "log" && line["params"].contains("placement")) {
                story.push_back(name + " " + std::string(line["params"]["placement"]));
            } else if (line["kind"] == "log" && name == "LEVEL_SKIP") {
                story.push_back(name);
            }
        }
        return story;
    }
    fs::path base;
    LocalAdMediation* ads = nullptr;
};

TEST_F(Rewarded, AWatchedContinuePutsANewBallOnTheSameStage) {
    auto player = Play(3);
    LoseOnStage(*player, 3);
    ASSERT_EQ(Shown(*player), ScreenType::Dead);
    auto* dead = dynamic_cast<DeadScreen*>(Ui(*player).CurrentScreen());
    ASSERT_TRUE(player->WaitFor([&] { return dead->continueButton->enabled; }));
    Rgba c = dead->continueButtonImage->color;
    EXPECT_EQ(c.r, dead->normalContinueButtonColor.r);
    player->game.Frames(20);
    float left = dead->SecondsLeft();

    player->Click(dead->continueButton.Get());
    EXPECT_EQ(player->game.engine().clock.timeScale, 0);
    // The game stands still under the video: the countdown too.
    WatchThenClose(*player, VIDEO_SECONDS + 0.5f);
    EXPECT_EQ(player->game.engine().clock.timeScale, 1);
    EXPECT_EQ(Shown(*player), ScreenType::Game);
    EXPECT_EQ(player->Manager().currentStageNumber, 3);
    ASSERT_NE(player->Manager().CurrentBall(), nullptr);
    // Five seconds less 22 frames, about 4.63: two frames from LoseOnStage and the twenty above.
    // The tolerance is little more than one frame, so a slow wait for the button would show here.
    EXPECT_NEAR(left, 5 - 22 / 60.0f, 0.02f);

    // Play goes on from the third stage with the new ball.
    ASSERT_TRUE(player->WaitUntilArmed());
    player->DragAtHole();
    ASSERT_TRUE(player->PlayOut());
    // The level has three stages, so 4 means that the last one was sunk and the level is over.
    EXPECT_EQ(player->Manager().currentStageNumber, 4);

    // One ball serves the first three stages; the second OnBallCreated belongs to the continue.
    // REWARDED_TRY_SHOW comes with the press, REWARDED_SHOW after the reward has been given.
    std::vector<std::string> story{
        "screen Menu",  "OnBallCreated", "OnLevelStarted 4",         "screen Game",
        "OnLevelEnded", "screen Dead",   "REWARDED_TRY_SHOW reborn", "OnReborn",
        "screen Game",  "OnBallCreated", "REWARDED_SHOW reborn",     "OnLevelEnded"};
    EXPECT_EQ(Story(player->game.Trace()), story);
    EXPECT_EQ(Story(ReplaySession(*player, base, "continue", "540x960", 3, ADS_OPTIONS)), story);
}

TEST_F(Rewarded, AVideoLeftEarlyLeavesTheDeadScreenAndItsCountdownAsTheyWere) {
    auto player = Play(3);
    LoseOnStage(*player, 3);
    auto* dead = dynamic_cast<DeadScreen*>(Ui(*player).CurrentScreen());
    ASSERT_NE(dead, nullptr);
    ASSERT_TRUE(player->WaitFor([&] { return dead->continueButton->enabled; }));
    player->Click(dead->continueCircleButton.Get());
    // Read after the press, with game time already stopped, so the check below can ask for exact
    // equality.
    float left = dead->SecondsLeft();
    player->game.Frames(30);
    EXPECT_EQ(dead->SecondsLeft(), left) << "held while the card is up";
    // The card has been up for the 30 frames above, half a second of a 2 s video, so closing it
    // now earns no reward.
    WatchThenClose(*player, 0);
    EXPECT_EQ(Ui(*player).CurrentScreen(), dead);
    EXPECT_TRUE(player->game.Raises("OnReborn").empty());
    EXPECT_EQ(player->game.Logs("REWARDED_TRY_SHOW").size(), 1u);
    EXPECT_TRUE(player->game.Logs("REWARDED_SHOW").empty());
    // The countdown goes on from where it stood, and runs out.
    EXPECT_LT(dead->SecondsLeft(), left);
    // The ten frames after the closing take about 0.17 s off the countdown, just inside this
    // bound.
    EXPECT_GT(dead->SecondsLeft(), left - 0.2f);
    // 400 frames are about 6.7 s, more than the whole five-second countdown.
    EXPECT_TRUE(player->WaitFor([&] { return Shown(*player) == ScreenType::Menu; }, 400));
    EXPECT_EQ(player->game.Raises("OnRestart").size(), 1u);
}

TEST_F(Rewarded, TheSkipButtonAfterARestartSkipsTheLevelForAWatchedVideo) {
    auto player = Play(3);
    UiManager& ui = Ui(*player);
    // A loss on the first stage leads to the restart screen; the dead screen with its continue
    // came from the third.
    LoseOnStage(*player, 1);
    ASSERT_EQ(Shown(*player), ScreenType::Restart);
    auto* restart = dynamic_cast<RestartScreen*>(ui.CurrentScreen());
    player->game.Frames(20);
    player->Click(restart->restartButton.Get());
    ASSERT_EQ(Shown(*player), ScreenType::Menu);
    // Being shown and being enabled are separate states, so both are checked before the press.
    ASSERT_TRUE(ui.skipButton->Object().ActiveSelf());
    ASSERT_TRUE(player->WaitFor([&] { return ui.skipButton->enabled; }));
    player->game.Frames(20);

    player->Click(ui.skipButton.Get());
    WatchThenClose(*player, VIDEO_SECONDS + 0.5f);
    // Level 4 was lost, yet the skip records it as completed, and level 5 starts.
    EXPECT_EQ(player->Manager().LastCompletedLevelNumber(), 4);
    EXPECT_EQ(player->game.Raises("OnLevelStarted").back()[1], 5);
    EXPECT_EQ(Shown(*player), ScreenType::Menu);
    EXPECT_FALSE(ui.skipButton->Object().ActiveSelf());
    // The palette of the level the skip starts.
    auto* palette = player->game.Find<ChangeColor>("/Managers/Palette");
    ASSERT_NE(palette, nullptr);
    // The index is the number of completed levels, wrapped round the list: with three palettes, 4
    // would give 1.
    EXPECT_EQ(palette->CurrentPalette(), 4 % int(palette->colorPalet.size()));

    // The skip raises no second OnLevelEnded and no new "screen Menu": the level changes beneath
    // the menu already shown.
    std::vector<std::string> story{
        "screen Menu",   "OnBallCreated",    "OnLevelStarted 4",       "screen Game",
        "OnLevelEnded",  "screen Restart",   "OnRestartNew",           "screen Menu",
        "OnBallCreated", "OnLevelStarted 4", "REWARDED_TRY_SHOW skip", "OnSkip",
        "LEVEL_SKIP",    "OnBallCreated",    "OnLevelStarted 5",       "REWARDED_SHOW skip"};
    EXPECT_EQ(Story(player->game.Trace()), story);
    EXPECT_EQ(Story(ReplaySession(*player, base, "skip", "540x960", 3, ADS_OPTIONS)), story);
}

} // namespace
} // namespace rv::test

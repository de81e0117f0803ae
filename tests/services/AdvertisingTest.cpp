// The advertising manager against a recording ad service: start-up calls, the rewarded-video
// verdicts and when they are answered, the time scale, interstitials and the banner; and the
// ad pacer's rules on the flow fixture (tests/fixtures/flow/services.json: interstitials from 2
// completed levels, 10 s in start mode, then 20 s and 3 level starts; the banner from 3).
#include "flow/LevelManager.h"
#include "services/AdsChecker.h"
#include "services/AdsRecorder.h"
#include "services/AdvertisingManager.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <optional>

namespace rv::test {
namespace {

std::string AdsFixture() {
    return FlowFixture("services.json");
}

// A started game with the recorder as its ad service, and short ways to what the tests read. The
// constructor argument is the number of the last level completed before this run, which decides
// what the ad pacer allows.
struct AdsGame {
    explicit AdsGame(int lastCompleted = 0) {
        game = std::make_unique<GameHarness>(AdsFixture(), "", 1, DateTime{2026, 12, 22, 10, 0, 0},
                                             [this](Engine&) {
                                                 auto recorder = std::make_unique<AdsRecorder>();
                                                 // Ownership passes to the game with the return, and
                                                 // this pointer only watches, so it must not be used
                                                 // once the game has been reset.
                                                 ads = recorder.get();
                                                 return recorder;
                                             });
        EXPECT_TRUE(game->loaded) << game->ErrorText();
        // Stored before the start, because the pacer already acts on it at the first level start.
        game->store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, lastCompleted);
        game->Start();
    }
    AdvertisingManager& Manager() { return *AdvertisingManager::Instance(); }
    AdsChecker& Checker() { return *game->Find<AdsChecker>("/Managers/AdsChecker"); }
    float TimeScale() { return game->engine().clock.timeScale; }
    // A try is logged whether or not an ad is ready, a show only when one is put up. The
    // difference between the two counts is the ads that were not ready.
    size_t Tries() { return game->Logs("INTERSTITIAL_TRY_SHOW").size(); }
    size_t Shows() { return game->Logs("INTERSTITIAL_SHOW").size(); }
    // Rounds to the nearest whole frame at 60 a second. Without the added half, a product just
    // below a whole number would lose a frame.
    void Seconds(float seconds) { game->Frames(int(seconds * 60 + 0.5f)); }
    void NewLevelStart() { LevelManager::Instance()->DeadScreenOnRestart(); }

    std::unique_ptr<GameHarness> game;
    AdsRecorder* ads = nullptr;
};

TEST(AdvertisingManagerTest, StartsTheServiceInOrderWithTheKeyAndTheThreeAdUnits) {
    AdsGame game;
    EXPECT_EQ(AdvertisingManager::Instance(),
              game.game->Find<AdvertisingManager>("/Managers/Advertising"));
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(game.ads->calls.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(game.ads->calls.begin(), game.ads->calls.begin() + 4),
        (std::vector<std::string>{"init 8 rewardedVideo banner interstitial", "validateIntegration",
                                  "shouldTrackNetworkState true", "loadInterstitial"}));
    // Rewarded videos load by themselves: no load call is made for them.
    EXPECT_EQ(game.ads->calls.size(), 4u);
}

// Service events raised between frames, as the service's main-thread dispatch does, at frames
// counted from the request.
struct VerdictCase {
    const char* name;
    // Frame and event name. Any name other than "rewarded" and "closed" raises the failure event.
    std::vector<std::pair<int, const char*>> events;
    bool answer;
    // Equal to the event's own frame when the answer comes in the frame run right after the event.
    int answeredAtFrame;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedVerdict : public ::testing::TestWithParam<VerdictCase> {};

// Plays the listed events into one request over 60 frames. Events with number n are raised just
// before frame n runs, so a verdict set by an event at 20 and answered by the next update is
// recorded as frame 20. The long run past the last event shows that later events bring no second
// answer.
TEST_P(RewardedVerdict, FirstVerdictWinsAndIsAnsweredOnceOnTheNextFrame) {
    const VerdictCase& c = GetParam();
    AdsGame game;
    std::vector<std::pair<bool, int>> answers;
    float scaleInCallback = -1;
    // Declared outside the loop so that the callback can record it. An answer given inside the
    // request itself would show as frame 0.
    int frame = 0;
    size_t shows = game.game->Raises("OnAdsShow").size();
    game.Manager().ShowRewardedVideo([&](bool success) {
        answers.push_back({success, frame});
        scaleInCallback = game.TimeScale();
    });
    EXPECT_EQ(game.ads->Count("showRewardedVideo"), 1u);
    EXPECT_EQ(game.game->Raises("OnAdsShow").size(), shows + 1);
    for (frame = 1; frame <= 60; ++frame) {
        for (const auto& [at, event] : c.events) {
            if (at != frame) {
                continue;
            }
            std::string e = event;
            size_t before = answers.size();
            e == "rewarded" ? game.ads->Rewarded()
            : e == "closed" ? game.ads->Closed()
                            : game.ads->ShowFailed();
            // The event may only set the verdict; the callback has to wait for the game's own
            // frame.
            EXPECT_EQ(answers.size(), before) << "answered from inside the " << e << " event";
        }
        // Until the answer is given, the game has to stand still on each frame, also between a
        // closing and the end of its wait.
        if (answers.empty()) {
            EXPECT_EQ(game.TimeScale(), 0) << "frame " << frame;
        }
        game.game->Frames(1);
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, c.answer);
    EXPECT_EQ(answers[0].second, c.answeredAtFrame);
    // The caller still sees the game stand still; the time scale returns after its callback.
    EXPECT_EQ(scaleInCallback, 0);
    EXPECT_EQ(game.TimeScale(), 1);
}

// ClosedThenRewardedSoonAfter shows that a closing is no verdict yet: the reward at 23 arrives
// while it still waits and wins. With the reward at 28 the wait has already ended in a "no" at 26,
// and the reward changes nothing. A failed show doesn't wait at all and overtakes a pending
// closing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedVerdict,
    ::testing::Values(
        VerdictCase{"RewardedThenClosed", {{20, "rewarded"}, {21, "closed"}}, true, 20},
        // 0.05 s later: three frames, well inside the 0.1 s the closing waits.
        VerdictCase{"ClosedThenRewardedSoonAfter", {{20, "closed"}, {23, "rewarded"}}, true, 23},
        // The closing answers no 0.1 s (six frames) after it came, on the frame after that.
        VerdictCase{"ClosedAlone", {{20, "closed"}}, false, 26},
        VerdictCase{"ClosedThenRewardedTooLate", {{20, "closed"}, {28, "rewarded"}}, false, 26},
        VerdictCase{"ShowFailedAfterClosed", {{20, "closed"}, {21, "showFailed"}}, false, 21},
        VerdictCase{"ShowFailedAlone", {{5, "showFailed"}}, false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdvertisingManagerTest, WithNoVideoTheAnswerIsNoAtOnceAndTheGameGoesOn) {
    AdsGame game;
    game.ads->rewardedAvailable = false;
    EXPECT_FALSE(game.Manager().IsRewardedAvailable());
    size_t shows = game.game->Raises("OnAdsShow").size();
    std::vector<bool> answers;
    // Here the callback runs inside the request, before it returns. Nothing is shown, so neither
    // the time scale nor OnAdsShow is touched.
    game.Manager().ShowRewardedVideo([&](bool success) { answers.push_back(success); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(game.TimeScale(), 1);
    EXPECT_EQ(game.ads->Count("showRewardedVideo"), 0u);
    EXPECT_EQ(game.game->Raises("OnAdsShow").size(), shows);
    // Gives a second, delayed answer the chance to turn up.
    game.game->Frames(10);
    EXPECT_EQ(answers.size(), 1u);
}

TEST(AdvertisingManagerTest, ALateClosingAfterAnAnswerIsDroppedByTheNextRequest) {
    AdsGame game;
    std::vector<bool> answers;
    auto record = [&](bool success) { answers.push_back(success); };
    game.Manager().ShowRewardedVideo(record);
    game.ads->Rewarded();
    game.game->Frames(1);
    game.ads->Closed(); // its timer sets a stray verdict with nobody waiting
    // Twenty frames are about 0.33 s, well past the 0.1 s wait of the closing.
    game.game->Frames(20);
    EXPECT_EQ(answers, std::vector<bool>{true});

    game.Manager().ShowRewardedVideo(record);
    game.game->Frames(20);
    EXPECT_EQ(answers.size(), 1u) << "the stray verdict answered the new request";
    // Still standing still, so the second request is waiting for a verdict of its own.
    EXPECT_EQ(game.TimeScale(), 0);
    game.ads->Rewarded();
    game.game->Frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

TEST(AdvertisingManagerTest, ANewRequestKillsThePendingClosedTimer) {
    AdsGame game;
    std::vector<bool> answers;
    auto record = [&](bool success) { answers.push_back(success); };
    game.Manager().ShowRewardedVideo(record);
    game.ads->Rewarded();
    game.ads->Closed();
    // Answers the first request, with only one of the closing's six frames used up.
    game.game->Frames(1);
    // Asked again before the first closing's 0.1 s are up: that timer must not answer this one.
    game.Manager().ShowRewardedVideo(record);
    // Half a second, in which the old timer would have run out if it were still going.
    game.game->Frames(30);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST(AdvertisingManagerTest, InterstitialsAreTriedAlwaysAndShownWhenReady) {
    AdsGame game;
    // Drops the four start-up calls, so the list holds just what the test causes.
    game.ads->calls.clear();
    game.ads->interstitialReady = false;
    size_t shows = game.game->Raises("OnAdsShow").size();
    game.Manager().ShowInterstitial();
    EXPECT_EQ(game.Tries(), 1u);
    EXPECT_EQ(game.Shows(), 0u);
    EXPECT_TRUE(game.ads->calls.empty());

    game.ads->interstitialReady = true;
    game.Manager().ShowInterstitial();
    EXPECT_EQ(game.Tries(), 2u);
    EXPECT_EQ(game.Shows(), 1u);
    // The next interstitial is loaded as soon as this one is shown.
    EXPECT_EQ(game.ads->calls, (std::vector<std::string>{"showInterstitial", "loadInterstitial"}));
    EXPECT_EQ(game.game->Raises("OnAdsShow").size(), shows + 1);
    // Unlike a rewarded video, an interstitial leaves the time scale alone.
    EXPECT_EQ(game.TimeScale(), 1);
}

TEST(AdvertisingManagerTest, TheBannerIsLoadedOnceAndDisplayedOnEveryRefresh) {
    AdsGame game;
    game.ads->calls.clear();
    // Loaded before anyone asked for it: kept hidden.
    game.ads->BannerLoaded();
    EXPECT_EQ(game.ads->calls, std::vector<std::string>{"hideBanner"});
    EXPECT_TRUE(game.game->Logs("BANNER_SHOW").empty());

    game.ads->calls.clear();
    game.Manager().ShowBanner();
    game.Manager().ShowBanner();
    // The second request finds the banner already asked for and makes no further call.
    EXPECT_EQ(game.ads->calls, std::vector<std::string>{"loadBanner bottom"});
    // Each loaded event stands for a refresh of the same banner, and each one displays and logs it
    // again.
    for (int refresh = 0; refresh < 3; ++refresh) {
        game.ads->BannerLoaded();
    }
    EXPECT_EQ(game.ads->Count("displayBanner"), 3u);
    EXPECT_EQ(game.game->Logs("BANNER_SHOW").size(), 3u);
}

TEST(AdvertisingManagerTest, GoingToTheBackgroundAndBackIsPassedOn) {
    AdsGame game;
    game.ads->calls.clear();
    game.game->engine().SetPaused(true);
    game.game->engine().SetPaused(false);
    EXPECT_EQ(game.ads->calls,
              (std::vector<std::string>{"onApplicationPause true", "onApplicationPause false"}));
}

TEST(AdsCheckerTest, NoInterstitialBeforeEnoughLevelsHoweverLongThePlay) {
    // One completed level, where the fixture asks for two.
    AdsGame game(1);
    for (int start = 0; start < 4; ++start) {
        game.Seconds(15);
        game.NewLevelStart();
    }
    EXPECT_EQ(game.Tries(), 0u);
    // Starts are counted even while no ad is allowed: the first one of the run and the four made
    // here.
    EXPECT_GE(game.Checker().GameNumber(), 5);
}

TEST(AdsCheckerTest, StartModeTriesOnTimeAloneAndResetsOnlyTheTime) {
    AdsGame game(2);
    // The first start came at once, with no time played.
    EXPECT_EQ(game.Tries(), 0u);
    EXPECT_EQ(game.Checker().GameNumber(), 1);
    // Just short of the 10 s of start mode. The start that follows tries nothing and leaves the
    // time running, so 0.2 s more is enough.
    game.Seconds(9.9f);
    game.NewLevelStart();
    EXPECT_EQ(game.Tries(), 0u);
    game.Seconds(0.2f);
    game.NewLevelStart();
    EXPECT_EQ(game.Tries(), 1u);
    EXPECT_EQ(game.Shows(), 1u);
    // The interstitial's own OnAdsShow does not end start mode.
    EXPECT_TRUE(game.Checker().IsStartTime());
    EXPECT_EQ(game.Checker().CurrentTime(), 0);
    // The first start of the run plus the two made here: a try in start mode doesn't set the count
    // back.
    EXPECT_EQ(game.Checker().GameNumber(), 3);

    // Not ready: tried, not shown, and the time is reset all the same.
    game.ads->interstitialReady = false;
    game.Seconds(10);
    game.NewLevelStart();
    EXPECT_EQ(game.Tries(), 2u);
    EXPECT_EQ(game.Shows(), 1u);
    EXPECT_EQ(game.Checker().CurrentTime(), 0);
    // Five seconds after the last try, which proves that the failed one did restart the time.
    game.Seconds(5);
    game.NewLevelStart();
    EXPECT_EQ(game.Tries(), 2u);
}

// After the first rewarded video of the run: time and level starts since the last try.
struct PacingCase {
    const char* name;
    // Total play time, shared out evenly between the level starts.
    float seconds;
    int levelStarts;
    bool tried;
};

void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

class AfterStartMode : public ::testing::TestWithParam<PacingCase> {};

// The first start of the run counts too. TimeAndStarts plays 10.5 s before each of two starts, so
// the second is the third start at 21 s and both limits are met. TimeWithoutEnoughStarts gets to
// two starts only, and StartsWithoutEnoughTime has five but stops at 18 s of the 20 needed.
TEST_P(AfterStartMode, AnInterstitialNeedsTimeAndLevelStarts) {
    const PacingCase& c = GetParam();
    AdsGame game(2);
    game.Manager().ShowRewardedVideo([](bool) {});
    game.ads->Rewarded();
    // The video has to be answered before any time is played, because the clock stands still until
    // then.
    game.game->Frames(1);
    EXPECT_FALSE(game.Checker().IsStartTime());
    // The first start of the run was counted before the video.
    int startsBefore = game.Checker().GameNumber();
    for (int i = 0; i < c.levelStarts; ++i) {
        game.Seconds(c.seconds / c.levelStarts);
        game.NewLevelStart();
    }
    EXPECT_EQ(game.Tries(), c.tried ? 1u : 0u);
    if (c.tried) {
        // Outside start mode a try sets back both the count and the time.
        EXPECT_EQ(game.Checker().GameNumber(), 0);
        EXPECT_EQ(game.Checker().CurrentTime(), 0);
    } else {
        EXPECT_EQ(game.Checker().GameNumber(), startsBefore + c.levelStarts);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterStartMode,
                         ::testing::Values(PacingCase{"TimeAndStarts", 21, 2, true},
                                           PacingCase{"TimeWithoutEnoughStarts", 30, 1, false},
                                           PacingCase{"StartsWithoutEnoughTime", 18, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdsCheckerTest, ARewardedVideoInBetweenResetsOnlyTheTime) {
    AdsGame game(2);
    game.Manager().ShowRewardedVideo([](bool) {});
    game.ads->Rewarded();
    game.game->Frames(1);
    game.Seconds(25);
    game.NewLevelStart(); // two starts counted, 25 s: not yet
    EXPECT_EQ(game.Tries(), 0u);
    game.Manager().ShowRewardedVideo([](bool) {});
    game.ads->Rewarded();
    game.game->Frames(1);
    EXPECT_EQ(game.Checker().CurrentTime(), 0);
    EXPECT_EQ(game.Checker().GameNumber(), 2);
    // This start is the third, so the count is met and only the time, 15 s of 20, holds the ad
    // back. Six seconds more make 21.
    game.Seconds(15);
    game.NewLevelStart();
    EXPECT_EQ(game.Tries(), 0u) << "15 s since the video";
    game.Seconds(6);
    game.NewLevelStart();
    EXPECT_EQ(game.Tries(), 1u);
}

TEST(AdsCheckerTest, TheBannerIsAskedForOnceEnoughLevelsAreCompleted) {
    AdsGame before(2);
    before.NewLevelStart();
    EXPECT_EQ(before.ads->Count("loadBanner bottom"), 0u);
    // The helpers go through global instances, so the first game has to be gone before the second
    // is built.
    before.game.reset();

    AdsGame after(3);
    // Asked for when first active, then on every level start; loaded once.
    EXPECT_EQ(after.ads->Count("loadBanner bottom"), 1u);
    after.NewLevelStart();
    after.NewLevelStart();
    EXPECT_EQ(after.ads->Count("loadBanner bottom"), 1u);
    after.ads->BannerLoaded();
    after.ads->BannerLoaded();
    EXPECT_EQ(after.ads->Count("displayBanner"), 2u);
    EXPECT_EQ(after.game->Logs("BANNER_SHOW").size(), 2u);
}

TEST(AdsCheckerTest, GameTimeStandsStillWhileAVideoShows) {
    AdsGame game(2);
    game.Seconds(1);
    float before = game.Checker().CurrentTime();
    // The tolerance is a little more than one frame of 1/60 s.
    EXPECT_NEAR(before, 1, 0.02f);
    game.Manager().ShowRewardedVideo([](bool) {});
    // Read again after the request, since a rewarded video can reset this time and the earlier
    // value would then be the wrong one to compare with.
    float shown = game.Checker().CurrentTime();
    // No verdict is raised, so the video stays open through all 300 frames.
    game.Seconds(5);
    EXPECT_EQ(game.Checker().CurrentTime(), shown);
}

} // namespace
} // namespace rv::test

// The local ad network in the real game scene, headless: its cards are real UI, pressed
// through the pointer like a player would; what it writes to ads.jsonl; and the executable's
// --ads setting, which must never change the game's own draws.
#include "flow/LevelManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/ui/Button.h"
#include "play/Ball.h"
#include "services/AdsChecker.h"
#include "services/AdvertisingManager.h"
#include "support/GameHarness.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The game's full scene from the source tree, because the tests need its real managers, stages and
// ball.
std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

// The close button's middle on a 540 x 960 window, pixels from the bottom-left.
constexpr Vec2 CLOSE_BUTTON{445, 960 - 100};

// A harness whose ad service is a LocalAdMediation writing to memory. `ads` and `log` are
// borrowed: the service is handed to the harness and the log to the service, so use them only
// while `game` lives.
struct LocalAds {
    explicit LocalAds(int lastCompleted, double fill = 1, float videoSeconds = 2,
                      uint64_t seed = 7) {
        // Built in the body on purpose. `ads` and `log` are declared after `game`, so in an
        // initialiser list their nullptr defaults would run after the factory and wipe the
        // pointers it had set. The lambda also holds the constructor's parameters by reference, so
        // it must not be called after the constructor returns.
        game = std::make_unique<GameHarness>(
            GameScenePath(), "", 1, DateTime{2027, 1, 4, 17, 0, 0}, [&](Engine& engine) {
                LocalAdSettings settings;
                settings.fillRate = fill;
                settings.rewardedVideoSeconds = videoSeconds;
                settings.interstitialCountdownSeconds = 2;
                auto sink = std::make_unique<JsonLinesMemory>();
                // The raw pointer is taken before the sink is moved into the service; afterwards
                // `sink` is null.
                log = sink.get();
                auto service = std::make_unique<LocalAdMediation>(engine.GetScene(), settings, seed,
                                                                  std::move(sink));
                ads = service.get();
                return service;
            });
        EXPECT_TRUE(game->loaded) << game->ErrorText();
        // Stored after loading but before Start(), so the count is in place when the game starts.
        // Tests can adjust scene objects in the same gap.
        game->store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, lastCompleted);
    }
    void Start() { game->Start(); }
    // Sixty frames make a second. Adding 0.5 rounds to the nearest frame, so a product such as
    // 17.99 gives 18 frames and not 17.
    void Seconds(float seconds) { game->Frames(int(seconds * 60 + 0.5f)); }
    // Press and release go into separate frames, so the UI handles them one after the other. A
    // click therefore also moves time on by two frames, which counts towards running countdowns.
    void Click(Vec2 at) {
        game->engine().input.Push({InputKind::PointerDown, at, {}});
        game->Frames(1);
        game->engine().input.Push({InputKind::PointerUp, at, {}});
        game->Frames(1);
    }
    // The service's lines of one kind ("call", "event", "view"...), by their value.
    std::vector<std::string> Lines(const std::string& kind) {
        std::vector<std::string> out;
        for (const json& line : log->lines) {
            if (line.contains(kind)) {
                out.push_back(line[kind]);
            }
        }
        return out;
    }
    // Time of the first line with this event, or -1 if there is none. value() supplies a default
    // for lines without the key, such as plain calls.
    double TimeOf(const std::string& event) {
        for (const json& line : log->lines) {
            if (line.value("event", "") == event) {
                return line["t"];
            }
        }
        return -1;
    }

    std::unique_ptr<GameHarness> game;
    LocalAdMediation* ads = nullptr;
    JsonLinesMemory* log = nullptr;
};

TEST(LocalAdsTest, StartsInOrderAndAsksForTheBannerOnlyFromEnoughLevels) {
    for (int completed : {0, 1, 2, 3}) {
        LocalAds game(completed);
        game.Start();
        game.Seconds(5);
        std::vector<std::string> calls = game.Lines("call");
        ASSERT_GE(calls.size(), 4u);
        // Compares just the first four calls, because what follows depends on the number of
        // completed levels. The ASSERT above keeps begin() + 4 inside the vector.
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
                  (std::vector<std::string>{"init", "validateIntegration",
                                            "shouldTrackNetworkState", "loadInterstitial"}));
        const json& init = game.log->lines.front();
        EXPECT_EQ(init["appKeyWellFormed"], true);
        EXPECT_EQ(init["adUnits"], (json{"rewardedVideo", "banner", "interstitial"}));
        EXPECT_EQ(init.dump().find(AdvertisingManager::APP_KEY), std::string::npos);
        EXPECT_EQ(game.log->lines[2]["track"], true);
        // The threshold is read from the scene, so tuning it there does not break this test as
        // long as the counts 0 to 3 still cover both sides.
        int minLevelForBanner =
            game.game->Find<AdsChecker>("/Managers/AdsChecker")->minLevelForBanner;
        bool banner = completed >= minLevelForBanner;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "loadBanner"), banner ? 1 : 0)
            << completed << " completed";
        EXPECT_EQ(game.ads->Cards().BannerShowing(), banner);
        // A refresh would log another BANNER_SHOW, so the five seconds must end before the first
        // refresh is due.
        EXPECT_EQ(game.game->Logs("BANNER_SHOW").size(), banner ? 1u : 0u);
    }
}

TEST(LocalAdsTest, ARewardedVideoWatchedToTheEndAnswersYesAndTheGameStandsStillMeanwhile) {
    LocalAds game(0);
    game.Start();
    game.Seconds(4); // loaded after 3 s; the ball has come to rest on the first piece
    AdvertisingManager& manager = *AdvertisingManager::Instance();
    ASSERT_TRUE(manager.IsRewardedAvailable());
    Ball* ball = LevelManager::Instance()->CurrentBall();
    ASSERT_NE(ball, nullptr);
    // Sets the ball rolling so that there is motion to stop. With a resting ball, the unchanged
    // position below would prove nothing.
    ball->Object().GetComponent<Rigidbody>()->SetVelocity({0, 0, 3});
    game.game->Frames(2);

    std::vector<bool> answers;
    manager.ShowRewardedVideo([&](bool success) { answers.push_back(success); });
    ASSERT_TRUE(game.ads->Cards().CardShowing());
    Vec3 at = ball->GetTransform().Position();
    // Game time, which must stand still while the frames go on and the video plays.
    double gameTime = game.game->engine().clock.Time();
    game.Seconds(1);
    EXPECT_EQ(game.ads->Cards().CloseButton() != nullptr, true) << "closable at all times";
    // 1 + 1.5 = 2.5 s, past the 2 s video, so it counts as watched to the end. Even so, no answer
    // comes until the card is closed.
    game.Seconds(1.5f);
    EXPECT_EQ(ball->GetTransform().Position(), at) << "the ball rolled on under the video";
    EXPECT_EQ(game.game->engine().clock.Time(), gameTime);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(manager.IsRewardedAvailable()) << "one video at a time";

    game.Click(CLOSE_BUTTON);
    // Leaves room for a reward that comes up to 0.1 s after the closing.
    game.Seconds(0.2f);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(game.ads->Cards().CardShowing());
    EXPECT_EQ(game.game->engine().clock.timeScale, 1);
    std::vector<std::string> events = game.Lines("event");
    ASSERT_EQ(events.size(), 2u);
    // Either order; the reward never later than 0.1 s after the closing.
    EXPECT_LE(game.TimeOf("rewardedVideoRewarded") - game.TimeOf("rewardedVideoClosed"), 0.1);
    game.Seconds(0.5f);
    EXPECT_NE(ball->GetTransform().Position(), at) << "the game goes on after the answer";

    // A new video loads by itself.
    game.Seconds(3.1f);
    EXPECT_TRUE(manager.IsRewardedAvailable());
}

TEST(LocalAdsTest, ARewardedVideoClosedEarlyAnswersNo) {
    LocalAds game(0, 1, 10);
    game.Start();
    game.Seconds(4);
    std::vector<bool> answers;
    AdvertisingManager::Instance()->ShowRewardedVideo(
        [&](bool success) { answers.push_back(success); });
    // Three seconds into a ten-second video, so the closing comes well before the end.
    game.Seconds(3);
    game.Click(CLOSE_BUTTON);
    // Longer than the 0.1 s a late reward may take, so the single closing event shows that no
    // reward is on its way.
    game.Seconds(0.3f);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(game.Lines("event"), std::vector<std::string>{"rewardedVideoClosed"});
    EXPECT_EQ(game.game->engine().clock.timeScale, 1);
}

// Whichever event comes first, the game must give a single yes. Answering no as soon as the
// closing arrives would fail whenever the reward follows it. The fixed seed makes the twelve draws
// repeatable, and both orders must turn up among them.
TEST(LocalAdsTest, TheRewardComesBeforeOrJustAfterTheClosingDrawnPerVideo) {
    LocalAds game(0, 1, 0.5f, 11);
    game.Start();
    game.Seconds(3.5f);
    int rewardedFirst = 0, closedFirst = 0;
    for (int video = 0; video < 12; ++video) {
        // The log keeps growing over the videos, so the place where this one's lines begin is
        // remembered.
        size_t from = game.log->lines.size();
        std::vector<bool> answers;
        AdvertisingManager::Instance()->ShowRewardedVideo(
            [&](bool success) { answers.push_back(success); });
        // Just past the 0.5 s video, so each one is watched to the end.
        game.Seconds(0.6f);
        game.Click(CLOSE_BUTTON);
        game.Seconds(0.3f);
        ASSERT_EQ(answers, std::vector<bool>{true}) << "video " << video;
        std::vector<std::pair<std::string, double>> events;
        for (size_t i = from; i < game.log->lines.size(); ++i) {
            if (game.log->lines[i].contains("event")) {
                events.push_back({game.log->lines[i]["event"], game.log->lines[i]["t"]});
            }
        }
        ASSERT_EQ(events.size(), 2u);
        if (events[0].first == "rewardedVideoRewarded") {
            ++rewardedFirst;
        } else {
            ++closedFirst;
            EXPECT_LE(events[1].second - events[0].second, 0.1);
        }
        // With the 0.3 s above this makes 3.4 s, enough for the 3 s load. Without it the next
        // ShowRewardedVideo would have no video to show.
        game.Seconds(3.1f); // the next one loads
    }
    EXPECT_GT(rewardedFirst, 0);
    EXPECT_GT(closedFirst, 0);
}

TEST(LocalAdsTest, AnInterstitialShowsAtALevelStartCountsDownAndCloses) {
    LocalAds game(2);
    AdsChecker& checker = *game.game->Find<AdsChecker>("/Managers/AdsChecker");
    // Lowered before Start() so that the 4.5 s below are enough for an interstitial to be allowed.
    checker.minTimeInterstitialForStart = 4;
    game.Start();
    game.Seconds(4.5f);
    EXPECT_FALSE(game.ads->Cards().CardShowing());
    // Calls the restart handler directly, which starts the level again. The card must be up at
    // once, with no frame in between.
    LevelManager::Instance()->DeadScreenOnRestart();
    ASSERT_TRUE(game.ads->Cards().CardShowing());
    EXPECT_EQ(game.game->Logs("INTERSTITIAL_SHOW").size(), 1u);
    // The game is not held for an interstitial.
    EXPECT_EQ(game.game->engine().clock.timeScale, 1);
    // Halfway through the 2 s countdown set in LocalAds. The click below finds no button and must
    // leave the card up.
    game.Seconds(1);
    EXPECT_EQ(game.ads->Cards().CloseButton(), nullptr) << "no closing during the countdown";
    game.Click(CLOSE_BUTTON);
    EXPECT_TRUE(game.ads->Cards().CardShowing());
    // With the first second and the two frames of the failed click, this makes about 2.13 s, just
    // past the countdown.
    game.Seconds(1.1f);
    game.Click(CLOSE_BUTTON);
    EXPECT_FALSE(game.ads->Cards().CardShowing());
    std::vector<std::string> views = game.Lines("view");
    EXPECT_EQ(views, (std::vector<std::string>{"interstitialShown", "interstitialClosed"}));
    // The next one was asked for after the showing.
    std::vector<std::string> calls = game.Lines("call");
    // One load at start-up and one after the showing.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "loadInterstitial"), 2);
}

TEST(LocalAdsTest, NeverFillsWithNeverAndAnswersNoAtOnce) {
    // Three completed levels are enough for a banner, so its absence is down to the fill rate of 0
    // and not to the level count.
    LocalAds game(3, 0);
    game.Start();
    game.Seconds(40);
    EXPECT_FALSE(AdvertisingManager::Instance()->IsRewardedAvailable());
    EXPECT_FALSE(game.ads->Cards().BannerShowing());
    std::vector<bool> answers;
    AdvertisingManager::Instance()->ShowRewardedVideo(
        [&](bool success) { answers.push_back(success); });
    // No frame has run since the request: the answer comes inside the call, so a caller is not
    // left waiting.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(game.ads->Cards().CardShowing());
}

TEST(LocalAdsTest, TheBannerRefreshesAndEachRefreshIsDisplayedAgain) {
    LocalAds game(3);
    game.Start();
    game.Seconds(3.5f);
    EXPECT_TRUE(game.ads->Cards().BannerShowing());
    EXPECT_EQ(game.game->Logs("BANNER_SHOW").size(), 1u);
    // The first display plus two refreshes gives three BANNER_SHOW events. The game asks for the
    // banner once; the service repeats the display by itself, which is why loadBanner stays at 1
    // while displayBanner reaches 3.
    game.Seconds(game.ads->Settings().bannerRefreshSeconds * 2);
    EXPECT_EQ(game.game->Logs("BANNER_SHOW").size(), 3u);
    std::vector<std::string> calls = game.Lines("call");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "loadBanner"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "displayBanner"), 3);
}

TEST(LocalAdSettingsTest, FillModes) {
    struct Case {
        const char* text;
        bool ok;
        double fill;
    };
    // A probability must lie from 0 to 1, both ends included, and use up the whole text, so an
    // empty number and "0.5x" are refused. "nan" deserves its own case: comparisons with NaN are
    // false, so a check for below 0 or above 1 would let it pass.
    for (const Case& c :
         {Case{"always", true, 1}, Case{"never", true, 0}, Case{"fill=0.25", true, 0.25},
          Case{"fill=1", true, 1}, Case{"fill=0", true, 0}, Case{"fill=1.5", false, 0},
          Case{"fill=-0.1", false, 0}, Case{"fill=", false, 0}, Case{"fill=0.5x", false, 0},
          Case{"sometimes", false, 0}, Case{"fill=nan", false, 0}}) {
        double fill = -1;
        EXPECT_EQ(LocalAdSettings::ParseFill(c.text, fill), c.ok) << c.text;
        if (c.ok) {
            // Exact comparison works because 0, 0.25 and 1 have exact binary forms. The value is
            // checked only for accepted texts.
            EXPECT_EQ(fill, c.fill) << c.text;
        }
    }
}

// Runs the real executable on data folders under one temporary directory. The process id in its
// name keeps test processes running side by side apart, and clearing it first removes what an
// interrupted run with the same id left behind.
struct AdsRun : ::testing::Test {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-ads-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }
    // A data folder whose store holds `completed` completed levels.
    std::string DataDir(const std::string& name, int completed) {
        fs::path dir = base / name;
        fs::create_directories(dir);
        std::ostringstream messages;
        auto store = KeyValueStore::Open((dir / "store.db").string(), messages);
        store->SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, completed);
        // Written out before the path is returned, because the executable opens the same store
        // from another process.
        store->Save();
        return dir.string();
    }
    // Parses one JSON value per line. A file that cannot be opened gives an empty list, while a
    // broken or blank line makes json::parse throw.
    static std::vector<json> Read(const fs::path& file) {
        std::vector<json> lines;
        std::ifstream in(file);
        std::string text;
        while (std::getline(in, text)) {
            lines.push_back(json::parse(text));
        }
        return lines;
    }
    fs::path base;
};

TEST_F(AdsRun, AdsJsonlShowsTheStartUpInOrderThenTheBannerFromEnoughLevels) {
    for (int completed : {0, 2}) {
        std::string dir = DataDir("levels-" + std::to_string(completed), completed);
        RunResult run =
            RunRolvane("--headless --frames 300 --seed 4 --ads always --data-dir " + dir);
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<json> lines = Read(fs::path(dir) / "ads.jsonl");
        std::vector<std::string> calls;
        std::vector<bool> rewardedAnswers;
        for (const json& line : lines) {
            // The skip button asks for a rewarded video every frame; the service writes the
            // answer only when it changes.
            if (line.contains("call") && line["call"] == "isRewardedVideoAvailable") {
                // These lines are kept apart because their number depends on how availability
                // changes, which would upset the exact list of calls below.
                rewardedAnswers.push_back(line["answer"]);
            } else if (line.contains("call")) {
                calls.push_back(line["call"]);
            }
        }
        // Neighbouring answers must differ, as a repeat would mean the service wrote an unchanged
        // one. Starting at 1 also covers an empty list.
        for (size_t i = 1; i < rewardedAnswers.size(); ++i) {
            EXPECT_NE(rewardedAnswers[i], rewardedAnswers[i - 1]) << "answer " << i;
        }
        std::vector<std::string> expected{"init", "validateIntegration", "shouldTrackNetworkState",
                                          "loadInterstitial"};
        if (completed >= 2) {
            expected.push_back("loadBanner");
            expected.push_back("displayBanner");
        }
        // Compares the whole list, so a second load or a banner refresh within these frames would
        // fail too.
        EXPECT_EQ(calls, expected) << completed << " completed";
        EXPECT_EQ(lines[0]["adUnits"], (json{"rewardedVideo", "banner", "interstitial"}));
        EXPECT_EQ(lines[0]["appKeyWellFormed"], true);
        EXPECT_EQ(lines[2]["track"], true);
    }
}

TEST_F(AdsRun, HowAdsFillNeverChangesTheGamesDraws) {
    // Level 37 lies beyond the prebuilt table, so its pieces are drawn.
    std::vector<std::vector<json>> levels;
    // The three runs share seed, frames and level and differ in --ads alone. If deciding on a fill
    // used up numbers from the game's own random sequence, the drawn pieces would shift and the
    // level records would differ.
    for (const char* ads : {"always", "never", "fill=0.3"}) {
        std::string dir = DataDir(std::string("draws-") + ads, 36);
        fs::path trace = fs::path(dir) / "trace.jsonl";
        RunResult run = RunRolvane("--headless --frames 400 --seed 9 --ads " + std::string(ads) +
                                   " --data-dir " + dir + " --trace " + trace.string());
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<json> started;
        for (const json& line : Read(trace)) {
            // "name" is read only once the line is known to be an event, since a const json must
            // not be indexed with a missing key.
            if (line["kind"] == "event" && line["name"] == "OnLevelStarted") {
                started.push_back(line);
            }
        }
        // Three empty lists would also compare equal, so each run must have started a level.
        ASSERT_FALSE(started.empty());
        levels.push_back(started);
    }
    EXPECT_EQ(levels[0], levels[1]);
    EXPECT_EQ(levels[0], levels[2]);
}

TEST(AdsCommandLineTest, ABadAdsSettingSaysWhatIsExpected) {
    // A bad value must end the program with status 2 and name the accepted forms, not fall back to
    // a default. One frame keeps the run short should the value be accepted.
    RunResult run = RunRolvane("--headless --frames 1 --ads sometimes");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("always, never or fill=P"), std::string::npos) << run.output;
}

} // namespace
} // namespace rv::test

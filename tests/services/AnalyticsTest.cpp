/*
 * Loads scene fixtures into GameHarness and compares what four recorded services and the game's
 * own log received with exact expectations. Records are JSON lines in the order the calls were
 * made, so comparing a whole list catches a missing, extra or misplaced call. The analytics tests
 * work on the loaded scene and run single frames to let the social network become ready. The
 * statistics tests call Start() first, then move the clock or raise level and screen events, and
 * read the counts both from the singleton and from the logged reports.
 */
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "services/AnalyticsKeys.h"
#include "services/AnalyticsManager.h"
#include "services/StatisticsManager.h"
#include "support/GameHarness.h"
#include "ui/DeadScreen.h"
#include "ui/RestartScreen.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

using json = nlohmann::ordered_json;

// Reduces a record to the value of "call" in each line, keeping the order. Every line must have
// that key: the lines are const here, and operator[] on a const json must not be given a missing
// key.
std::vector<std::string> Calls(const JsonLinesMemory* records) {
    std::vector<std::string> calls;
    for (const auto& line : records->lines) {
        calls.push_back(line["call"]);
    }
    return calls;
}

TEST(AnalyticsManagerTest, StartsTheServicesInOrderAndNeverRecordsAKey) {
    GameHarness game(FlowFixture("analytics.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    AnalyticsRecords& r = game.records;
    // The test has called neither Start() nor Frames() yet, so these calls come from loading the
    // scene. The lines hold flags on whether a key is well formed, in place of the key itself.
    EXPECT_EQ(Calls(r.gameAnalytics), (std::vector<std::string>{"initialize"}));
    EXPECT_EQ(r.gameAnalytics->lines[0]["appIdWellFormed"], true);
    EXPECT_EQ(r.gameAnalytics->lines[0]["appSecretWellFormed"], true);
    EXPECT_EQ(Calls(r.attribution),
              (std::vector<std::string>{"setDevKey", "setAppId", "initialize"}));
    EXPECT_EQ(r.attribution->lines[0]["devKeyWellFormed"], true);
    EXPECT_EQ(r.attribution->lines[1]["appIdWellFormed"], true);
    EXPECT_EQ(r.attribution->lines[2]["callbackObject"], "Analytics");

    // The social network is ready on a later frame, and only then is the app activated.
    EXPECT_EQ(Calls(r.social), (std::vector<std::string>{"initialize"}));
    // An event logged while the social network is still starting. The exact list of three calls
    // below would grow by a logAppEvent if this one were sent or kept for later.
    AnalyticsManager::LogEvent(game.engine(), "EARLY", {{"n", 1.0}});
    game.Frames(1);
    EXPECT_EQ(Calls(r.social),
              (std::vector<std::string>{"initialize", "initComplete", "activateApp"}));

    for (const JsonLinesMemory* records : {r.gameAnalytics, r.social, r.engine, r.attribution}) {
        for (const auto& line : records->lines) {
            // Dumping the whole line finds a key in any field, nested ones included, without
            // knowing the field names.
            std::string text = line.dump();
            for (const char* secret :
                 {AnalyticsManager::AppId, AnalyticsManager::AppSecret,
                  AnalyticsManager::ATTRIBUTION_DEV_KEY, AnalyticsManager::PACKAGE_IDENTIFIER}) {
                EXPECT_EQ(text.find(secret), std::string::npos) << text;
            }
        }
    }
    // The trace never sees them either.
    for (const auto& line : game.Trace()) {
        EXPECT_EQ(line.dump().find(AnalyticsManager::AppSecret), std::string::npos);
    }
}

TEST(AnalyticsManagerTest, EventsReachEachServiceWithTypedParameters) {
    GameHarness game(FlowFixture("analytics.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    AnalyticsRecords& r = game.records;
    // Before the social network is ready: the other two only, and it is not kept for later.
    AnalyticsManager::LogEvent(game.engine(), "EARLY");
    game.Frames(1);
    AnalyticsManager::LogEvent(
        game.engine(), AnalyticsKeys::ParameterNames::REWARDED_START,
        {{AnalyticsKeys::KeyNames::PLACEMENT, AnalyticsKeys::Message::PLACEMENT_REBORN},
         {AnalyticsKeys::KeyNames::LEVEL_NUMBER, 3.0},
         {AnalyticsKeys::KeyNames::SECS_IN_GAME, 2.5}});

    // The members stand in the order in which the event passes them, because ordered_json compares
    // objects in order. An integer 3 equals a logged 3.0, since json numbers compare by value.
    json want = {{"placement", "reborn"}, {"level_number", 3}, {"secs_in_game", 2.5}};
    const auto& ga = r.gameAnalytics->lines;
    // The first line is the initialize call from loading, so the two events sit at indexes 1 and
    // 2. The engine's record below has no such line and starts with EARLY at index 0.
    ASSERT_EQ(ga.size(), 3u);
    EXPECT_EQ(ga[1]["name"], "EARLY");
    EXPECT_EQ(ga[1]["parameters"], json::object());
    EXPECT_EQ(ga[2]["name"], "REWARDED_TRY_SHOW");
    EXPECT_EQ(ga[2]["parameters"], want);
    EXPECT_TRUE(ga[2]["parameters"]["level_number"].is_number());
    EXPECT_TRUE(ga[2]["parameters"]["placement"].is_string());
    EXPECT_EQ(ga[2]["accepted"], true);

    const auto& engine = r.engine->lines;
    ASSERT_EQ(engine.size(), 2u);
    EXPECT_EQ(engine[0]["name"], "EARLY");
    EXPECT_EQ(engine[1]["parameters"], want);

    std::vector<json> social;
    for (const auto& line : r.social->lines) {
        // The start-up calls share this record, so they are filtered out. One event remains,
        // because EARLY came before the network was ready.
        if (line["call"] == "logAppEvent") {
            social.push_back(line);
        }
    }
    ASSERT_EQ(social.size(), 1u);
    EXPECT_EQ(social[0]["name"], "REWARDED_TRY_SHOW");
    EXPECT_EQ(social[0]["valueToSum"], nullptr);
    EXPECT_EQ(social[0]["parameters"], want);
    EXPECT_TRUE(r.attribution->lines.size() == 3) << "no game event goes to attribution";

    // Logs() gives the parameter objects logged under a name. The game's own log has EARLY too,
    // although the social network missed it.
    EXPECT_EQ(game.Logs("REWARDED_TRY_SHOW"), (std::vector<json>{want}));
    EXPECT_EQ(game.Logs("EARLY"), (std::vector<json>{json::object()}));
}

TEST(CustomParameterTest, NumberOrText) {
    CustomParameter number("k", 2.0);
    CustomParameter text("k", "two");
    EXPECT_EQ(number.doubleValue, 2.0);
    EXPECT_TRUE(number.stringValue.empty());
    // std::get throws when the variant holds the other alternative, so these checks cover the type
    // as well as the value.
    EXPECT_EQ(std::get<double>(number.Value()), 2.0);
    EXPECT_FALSE(text.doubleValue.has_value());
    EXPECT_EQ(std::get<std::string>(text.Value()), "two");
}

TEST(StatisticsManagerTest, SecondsPartOfTheSession) {
    GameHarness game(FlowFixture("analytics.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.Start();
    StatisticsManager* stats = StatisticsManager::Instance();
    ASSERT_NE(stats, nullptr);
    DateTime open = game.engine().Time().Now();
    // Pairs of elapsed seconds and the expected remainder by 60: 100 - 60 = 40, and 3605 = 60 * 60
    // + 5 gives 5. A clock set back keeps its sign, so -10 stays -10 and does not wrap to 50.
    const std::pair<int64_t, float> cases[] = {{0, 0}, {59, 59}, {100, 40}, {3605, 5}, {-10, -10}};
    for (auto [elapsed, seconds] : cases) {
        game.time().Set(DateTime::FromSeconds(open.ToSeconds() + elapsed));
        EXPECT_EQ(stats->SecInSession(), seconds) << elapsed;
    }
    // The stepped clock: 59.9 s of frames in is 59.
    game.time().Set(open);
    // 3594 steps of 1/60 s make 59.9 s. Stopping a tenth short of the minute keeps accumulated
    // rounding from reaching 60, which would read 0.
    for (int i = 0; i < 3594; ++i) {
        game.time().Advance(1.0 / 60.0);
    }
    EXPECT_EQ(stats->SecInSession(), 59);
    // Back from the background: a new session clock.
    game.engine().SetPaused(true);
    game.engine().SetPaused(false);
    EXPECT_EQ(stats->SecInSession(), 0);
    // A session that begins late in a second is measured from that moment, not from the
    // second's start: 59.3 s in reads 59, and 0.4 s in (past a whole second) reads 0.
    game.time().Advance(0.9);
    // Taking `open` as a whole second, the new session starts 60.8 s after it. Measured from 60
    // instead, 0.4 s in would be 1.2 and read 1, and 59.3 s in would be 60.1 and read 0.
    game.engine().SetPaused(true);
    game.engine().SetPaused(false);
    game.time().Advance(0.4);
    EXPECT_EQ(stats->SecInSession(), 0);
    game.time().Advance(58.9);
    EXPECT_EQ(stats->SecInSession(), 59);
    game.time().Advance(0.8);
    EXPECT_EQ(stats->SecInSession(), 0);
}

TEST(StatisticsManagerTest, LevelCountsReachTheCompletedReportThenReset) {
    GameHarness game(FlowFixture("flow.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.Start();
    LevelManager& lm = *LevelManager::Instance();
    StatisticsManager& stats = *StatisticsManager::Instance();
    // Looks the stage up on each call, so no stage pointer is held across the restarts.
    auto lose = [&] { lm.CurrentStages()[0]->LevelEnded(false); };
    // The dead screen's restart is heard by both.
    auto restart = [&] { DeadScreen::OnRestart.Raise(); };
    lose();
    restart();
    lose();
    restart();
    lose();
    RestartScreen::OnRestartNew.Raise(); // a restart from the restart screen is no revive
    lose();
    DeadScreen::OnReborn.Raise(); // nor is a continue
    // Four losses make four attempts, and the two OnRestart events make two revives. The other two
    // events add nothing to either count.
    EXPECT_EQ(stats.LevelAttemptsCount(), 4);
    EXPECT_EQ(stats.SessionAttemptsCount(), 4);
    EXPECT_EQ(stats.LevelRevivesCount(), 2);

    // Going to the background zeroes the session counts, after the controller reported them.
    game.engine().SetPaused(true);
    EXPECT_EQ(game.Logs("SESSION_END").at(0)["session_attempts_count"], 4);
    EXPECT_EQ(game.Logs("SESSION_END").at(0)["session_revives_count"], 2);
    // The first LEVEL_END already carries all four attempts, so the earlier losses did not log one
    // each.
    EXPECT_EQ(game.Logs("LEVEL_END").at(0), (json{{"level_number", 0},
                                                  {"stages_number", 1},
                                                  {"secs_in_game", 0},
                                                  {"attempts_count", 4},
                                                  {"revives_count", 2}}));
    EXPECT_EQ(stats.SessionAttemptsCount(), 0);
    // The level's counts outlive the background. Completing the level is what clears them, as
    // checked at the end.
    EXPECT_EQ(stats.LevelAttemptsCount(), 4);
    game.engine().SetPaused(false);

    for (int i = 0; i < 3; ++i) {
        // Stage numbers start at 1 and the vector at 0, so stage 1 is at index 0. For a later
        // stage the one to end is at index 1.
        size_t current = lm.currentStageNumber == 1 ? 0 : 1;
        lm.CurrentStages()[current]->LevelEnded(true);
    }
    json report = game.Logs("LEVEL_COMPLETED").at(0);
    // The session counts were zeroed by the pause, so 4 and 2 here can only come from the level's
    // counts, which must be reported before they are reset.
    EXPECT_EQ(report["attempts_count"], 4);
    EXPECT_EQ(report["revives_count"], 2);
    EXPECT_EQ(stats.LevelAttemptsCount(), 0);
    EXPECT_EQ(stats.LevelRevivesCount(), 0);
}

TEST(StatisticsManagerTest, TheSessionIsReportedBeforeItsCountsAreZeroedWhereverTheObjectsSit) {
    // The statistics object comes first in this scene file, the controller last.
    GameHarness game(FlowFixture("statistics-first.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.Start();
    LevelManager& lm = *LevelManager::Instance();
    lm.CurrentStages()[0]->LevelEnded(false);
    DeadScreen::OnRestart.Raise();
    lm.CurrentStages()[0]->LevelEnded(false);
    // If the pause zeroed the counts in scene order, the statistics object would clear them before
    // the controller reported, and the report would read 0 and 0. Two losses and one restart must
    // read 2 and 1.
    game.engine().SetPaused(true);
    json end = game.Logs("SESSION_END").at(0);
    EXPECT_EQ(end["session_attempts_count"], 2);
    EXPECT_EQ(end["session_revives_count"], 1);
    EXPECT_EQ(StatisticsManager::Instance()->SessionAttemptsCount(), 0);
}

} // namespace
} // namespace rv::test

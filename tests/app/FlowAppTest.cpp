// The flow's command-line surface through the real executable: the trace, the analytics
// files, the headless pause and generate-stages.
#include "flow/Generator.h"
#include "services/AnalyticsManager.h"
#include "support/GameHarness.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Binary mode keeps line endings as they are, which the byte-for-byte comparisons below depend on.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each line must be a complete JSON value; parse throws on a broken or blank one and so fails the
// test. A file that can't be opened gives an empty list.
std::vector<json> ReadLines(const fs::path& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// Leftovers of an earlier run are deleted first, since saved progress or old log lines would
// change what the tests expect.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(FlowAppTest, TraceAndAnalyticsFilesOfAHeadlessRunWithAPause) {
    fs::path dir = FreshDir("flow-app-trace");
    fs::path trace = dir / "trace.jsonl";
    // Seed, clock and frame count are fixed, so the run can be compared with exact values. The
    // pause at frame 10 is what the SESSION_END checks look for.
    RunResult r = RunRolvane("--headless --frames 30 --pause-at 10 --resume-at 20 --seed 3 "
                             "--clock 2026-12-22T10:00:00 --data-dir " +
                             dir.string() + " --trace " + trace.string() + " --scene " +
                             FlowFixture("flow.json"));
    ASSERT_EQ(r.status, 0) << r.output;

    std::vector<json> lines = ReadLines(trace);
    ASSERT_FALSE(lines.empty());
    // With a fresh data folder the first thing logged is the start of level 1.
    EXPECT_EQ(lines[0], (json{{"frame", 0},
                              {"kind", "log"},
                              {"name", "LEVEL_START"},
                              {"params", {{"level_number", 0}, {"secs_in_game", 0}}}}));
    // The JSON library treats 0 and 0.0 as equal, so the comparison above can't tell them apart
    // and the type is checked on its own.
    EXPECT_TRUE(lines[0]["params"]["level_number"].is_number_integer());
    std::vector<std::string> names;
    for (const json& line : lines) {
        names.push_back(line["name"]);
    }
    // The whole list is compared, so an extra line fails the test just as a missing or misplaced
    // one does.
    EXPECT_EQ(names, (std::vector<std::string>{"LEVEL_START", "OnLevelStarted", "SESSION_END",
                                               "LEVEL_END"}));
    // The event gives the level as 1 where the log line for the same start gives 0: the logged
    // number counts from zero.
    EXPECT_EQ(lines[1]["args"], json::array({{"Short", "Long", "Mid"}, 1}));
    EXPECT_EQ(lines[2]["frame"], 10);
    // 10 frames of 1/60 s: no whole second yet.
    EXPECT_EQ(lines[2]["params"], (json{{"level_number", 0},
                                        {"stages_number", 1},
                                        {"secs_in_game", 0},
                                        {"session_attempts_count", 0},
                                        {"session_revives_count", 0}}));

    // Each service has its own file; numbers stay numbers.
    std::vector<json> ga = ReadLines(dir / AnalyticsServices::GAME_ANALYTICS_FILE);
    // The checks below read up to index 3, so a shorter file must stop the test here.
    ASSERT_GE(ga.size(), 4u);
    EXPECT_EQ(ga[0]["call"], "initialize");
    EXPECT_EQ(ga[1]["name"], "LEVEL_START");
    EXPECT_TRUE(ga[1]["parameters"]["secs_in_game"].is_number());
    EXPECT_EQ(ga[3]["name"], "LEVEL_END");
    EXPECT_EQ(ga[3]["parameters"]["attempts_count"], 0);

    std::vector<std::string> social;
    for (const json& line : ReadLines(dir / AnalyticsServices::SOCIAL_FILE)) {
        // A line with a name becomes "call:name", one without stays the bare call, so a single
        // list can check both kinds in order.
        social.push_back(line["call"].get<std::string>() +
                         (line.contains("name") ? ":" + line["name"].get<std::string>() : ""));
    }
    // LEVEL_START came before the service was ready and is not sent to it.
    EXPECT_EQ(social,
              (std::vector<std::string>{"initialize", "initComplete", "activateApp",
                                        "logAppEvent:SESSION_END", "logAppEvent:LEVEL_END"}));
    EXPECT_EQ(ReadLines(dir / AnalyticsServices::ENGINE_FILE).size(), 3u);
    EXPECT_EQ(ReadLines(dir / AnalyticsServices::ATTRIBUTION_FILE).size(), 3u);

    // No output file, the trace included, may contain the app's identifiers or keys. The console
    // output is checked for the app secret after the loop.
    for (const char* file :
         {AnalyticsServices::GAME_ANALYTICS_FILE, AnalyticsServices::SOCIAL_FILE,
          AnalyticsServices::ENGINE_FILE, AnalyticsServices::ATTRIBUTION_FILE, "trace.jsonl"}) {
        std::string text = ReadFile(dir / file);
        for (const char* secret :
             {AnalyticsManager::AppId, AnalyticsManager::AppSecret,
              AnalyticsManager::ATTRIBUTION_DEV_KEY, AnalyticsManager::PACKAGE_IDENTIFIER}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << file;
        }
    }
    EXPECT_EQ(r.output.find(AnalyticsManager::AppSecret), std::string::npos);
}

TEST(FlowAppTest, PauseNeedsAHeadlessRun) {
    // Without --headless the pause option is refused with status 2, and the message has to name
    // what is needed.
    RunResult r = RunRolvane("--pause-at 3 --scene " + FlowFixture("flow.json"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("headless"), std::string::npos) << r.output;
}

// The file as authored, with a comment and odd spacing that must survive.
fs::path CopyGeneratorScene(const fs::path& dir, bool withTable) {
    // The command rewrites its scene in place, so it is given copies and the fixtures stay
    // unchanged.
    fs::copy_file(FlowFixture("pieces.json"), dir / "pieces.json");
    std::string text = ReadFile(FlowFixture("generator.json"));
    text.insert(text.find("\"objects\""), "// the table below is generated\n  ");
    if (!withTable) {
        // Cuts from the comma that ends the line before the table to the end of the table's own
        // line, which must therefore be a single line. Starting the search at + 2 skips the
        // newline within the match; otherwise only the comma would go.
        size_t at = text.find(",\n          \"stages\"");
        size_t end = text.find('\n', at + 2);
        text.erase(at, end - at);
    }
    fs::path scene = dir / "generator.json";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(scene, std::ios::binary) << text;
    return scene;
}

TEST(FlowAppTest, GenerateStagesIsRepeatableAndRewritesOnlyTheTable) {
    // One pass replaces an existing table, the other adds one where the scene has none.
    for (bool withTable : {true, false}) {
        fs::path dir = FreshDir(withTable ? "flow-app-gen" : "flow-app-gen-new");
        fs::path scene = CopyGeneratorScene(dir, withTable);
        std::string before = ReadFile(scene);

        RunResult first = RunRolvane("generate-stages --scene " + scene.string() + " --seed 5");
        ASSERT_EQ(first.status, 0) << first.output;
        std::string once = ReadFile(scene);
        // The second run starts from a scene that already holds the generated table, so equal
        // files also show that the old table has no influence on the result.
        RunResult second = RunRolvane("generate-stages --scene " + scene.string() + " --seed 5");
        ASSERT_EQ(second.status, 0) << second.output;
        EXPECT_EQ(ReadFile(scene), once) << "the same seed gives the same file";

        // Everything but the table is byte for byte as it was.
        std::string key = "\"stages\": ";
        size_t start = once.find(key);
        ASSERT_NE(start, std::string::npos);
        // The generated table spans several lines and ends at the bracket indented by ten spaces;
        // end is then moved past that bracket so that the rest of the file can be compared.
        size_t end = once.find("\n          ]", start);
        ASSERT_NE(end, std::string::npos);
        end += std::string("\n          ]").size();
        if (withTable) {
            size_t oldStart = before.find(key);
            // The fixture's table sits on one line and is found by the text of its last entry, so
            // a change to that entry in generator.json must be made here too.
            std::string tail = "\"Short\"]}]";
            size_t oldEnd = before.find(tail, oldStart) + tail.size();
            EXPECT_EQ(once.substr(0, start), before.substr(0, oldStart));
            EXPECT_EQ(once.substr(end), before.substr(oldEnd));
        } else {
            // A new table brings its own comma, line break and indent. Taking out all of that
            // together must give back the original file exactly.
            std::string inserted = ",\n          " + once.substr(start, end - start);
            size_t at = once.find(inserted);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(once.substr(0, at) + once.substr(at + inserted.size()), before);
        }

        // Loading the rewritten scene shows that the table is not only in the right place but can
        // be read back as stages and levels.
        GameHarness game(scene.string());
        ASSERT_TRUE(game.loaded) << game.ErrorText();
        Generator* g = game.Find<Generator>("/Generator");
        // Stages 1 and 3 are indexed next, so a wrong count has to stop the test here.
        ASSERT_EQ(g->stages.size(), 4u);
        EXPECT_EQ(g->stages[1].levels.size(), 2u);
        EXPECT_EQ(g->stages[3].levels.size(), 3u);
    }
}

} // namespace
} // namespace rv::test

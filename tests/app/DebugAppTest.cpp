// The debug key through the real executable and an input script: Q, a click in the level
// field, 25 typed, a click on the button that applies it. Only a run started with --debug
// hears the key.
#include "support/RunRolvane.h"
#include "support/SessionReplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// At 540 x 960 the canvas is at its reference size: the field sits 130 units above the
// middle, the apply button 20 above it (pixels from the top-left in the script).
constexpr const char* SCRIPT = "5 key q\n"
                               "40 down 270 350\n"
                               "41 up 270 350\n"
                               "42 text 25\n"
                               "44 down 270 460\n"
                               "45 up 270 460\n";

struct DebugRun {
    std::vector<nlohmann::ordered_json> trace;
    RunResult run;

    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& line : trace) {
            n += line["kind"] == "event" && line["name"] == event ? 1 : 0;
        }
        return n;
    }
    nlohmann::ordered_json LastArgs(const std::string& event) const {
        nlohmann::ordered_json args;
        for (const auto& line : trace) {
            if (line["kind"] == "event" && line["name"] == event) {
                args = line["args"];
            }
        }
        return args;
    }
};

DebugRun RunWith(const std::string& options) {
    fs::path base = fs::temp_directory_path() / ("rolvane-debug-app-" + std::to_string(::getpid()) +
                                                 (options.empty() ? "-plain" : "-debug"));
    fs::remove_all(base);
    fs::create_directories(base / "data");
    std::ofstream(base / "keys.txt") << SCRIPT;
    DebugRun result;
    result.run =
        RunRolvane("--headless --size 540x960 --seed 1 --frames 90 " + options + " --data-dir " +
                   (base / "data").string() + " --input " + (base / "keys.txt").string() +
                   " --trace " + (base / "trace.jsonl").string());
    result.trace = ReadTraceFile(base / "trace.jsonl");
    fs::remove_all(base);
    return result;
}

TEST(DebugAppTest, WithDebugQOpensTheScreenAndTwentyFiveTypedStartsLevelTwentyFive) {
    DebugRun r = RunWith("--debug");
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(r.Count("OnDebug"), 1);
    EXPECT_EQ(r.LastArgs("OnSetLevel"), nlohmann::ordered_json::array({24}));
    EXPECT_EQ(r.LastArgs("OnLevelStarted")[1], 25);
}

TEST(DebugAppTest, WithoutDebugQDoesNothing) {
    DebugRun r = RunWith("");
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(r.Count("OnDebug"), 0);
    EXPECT_EQ(r.Count("OnSetLevel"), 0);
    EXPECT_EQ(r.LastArgs("OnLevelStarted")[1], 1);
}

} // namespace
} // namespace rv::test

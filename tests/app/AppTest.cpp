// Runs the real executable, as a player or a tool would.
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

// The data folder lies under the test's temporary directory, which keeps these runs away from a
// player's own progress. The runs of this suite share it, so no test should count on finding it
// empty.
RunResult RunCli(const std::string& args) {
    return RunRolvane("--data-dir " + ::testing::TempDir() + "/app-test-data " + args);
}

std::string Fixture(const std::string& name) {
    return FixturePath(name);
}

// Counts matches, not lines: two on one line count as two. The search resumes one character on, so
// overlapping matches count as well.
size_t CountLines(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

TEST(AppTest, HeadlessRunOfAFixtureSceneExitsCleanly) {
    RunResult r =
        RunCli("--headless --frames 120 --seed 7 --scene " + Fixture("core/minimal.json"));
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(AppTest, BadSceneReportsEachProblemAndExitsTwo) {
    std::string file = Fixture("core/bad-minimal.json");
    RunResult r = RunCli("--headless --frames 10 --scene " + file);
    EXPECT_EQ(r.status, 2);
    // Three reports from one run show that loading goes on past the first problem.
    EXPECT_EQ(CountLines(r.output, file + ": object "), 3u) << r.output;
    EXPECT_NE(r.output.find("unknown component type 'NoSuchThing'"), std::string::npos);
    // The spelling "rotaton" is the text the output must contain; correcting it here would break
    // the match.
    EXPECT_NE(r.output.find("field rotaton: unknown field"), std::string::npos);
    EXPECT_NE(r.output.find("missing template"), std::string::npos);
}

TEST(AppTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Each row pairs arguments with text the output must contain. For the clock that is a sample
    // time in the expected form, not the bad value.
    const Case cases[] = {
        {"--frames ten --headless", "--frames"},
        {"--headless --frames 5 --bogus", "--bogus"},
        {"--headless --frames 5 --clock yesterday", "2026-12-22T19:30:00"},
        {"--headless --frames 5 --scene /no/such/file.json", "/no/such/file.json"},
    };
    for (const Case& c : cases) {
        RunResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    RunResult help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

} // namespace
} // namespace rv::test

// The --input and --record options end to end: a script taps a button of a fixture scene
// through the real App path, and the button's click listener runs.
#include "app/App.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiKit.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rv::test {
namespace {

// Runs the app inside the test process, so that the listeners of the fixture types write to the
// UiLog this test can read; a child process would fill its own copy.
int RunInProcess(std::vector<std::string> args, std::string& output) {
    // The program name goes in before any pointer is taken: inserting later would move the strings
    // and leave argv dangling. args is taken by value, so the caller's list stays as it was and
    // its characters may be written to.
    args.insert(args.begin(), "rolvane");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream out, err;
    int status = RunApp(int(argv.size()), argv.data(), out, err, RegisterUiTestTypes);
    output = out.str() + err.str();
    return status;
}

TEST(UiInputAppTest, AScriptedTapClicksTheButtonAndTheRecordingReplaysIt) {
    const std::string data = ::testing::TempDir() + "/ui-input-app";
    std::filesystem::remove_all(data);
    // The recording lies beside the data folder, not in it, so it survives when that folder is
    // deleted before the replay.
    const std::string recorded = data + "-recorded.txt";
    // The log is shared by the whole process, so lines from an earlier test would otherwise count
    // here.
    UiLog::lines.clear();
    std::string output;
    int status = RunInProcess({"--headless", "--frames", "20", "--data-dir", data, "--scene",
                               UiFixture("routing.json"), "--input", UiFixture("click-play.txt"),
                               "--record", recorded},
                              output);
    ASSERT_EQ(status, 0) << output;
    // The comparison is exact, order included: the click on Play comes first, then the press on
    // Screen and the drag on Surface, which begins at 100,520 and not at the press position
    // 100,500.
    EXPECT_EQ(UiLog::lines,
              (std::vector<std::string>{"Play:listener", "Screen:down@100,500",
                                        "Surface:dragBegin@100,520", "Surface:drag@100,520",
                                        "Surface:drag@120,560", "Surface:dragEnd@120,560"}));
    std::ostringstream messages;
    auto store = KeyValueStore::Open(data + "/store.db", messages);
    // A missing key would read as the default 0, so 1 proves that the listener ran once and that
    // its value was saved.
    EXPECT_EQ(store->GetInt("clicks", 0), 1) << "the listener's write reached the store";

    // The recording holds the same events on the same frames; replayed, it does the same.
    std::vector<ScriptedInput> played, written;
    std::vector<std::string> errors;
    ASSERT_TRUE(InputScript::Read(UiFixture("click-play.txt"), played, errors));
    ASSERT_TRUE(InputScript::Read(recorded, written, errors)) << errors.front();
    // Stops the test on a mismatch, because the loop below indexes both lists by the length of
    // played.
    ASSERT_EQ(written.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(written[i].frame, played[i].frame);
        EXPECT_EQ(written[i].event.kind, played[i].event.kind);
        EXPECT_EQ(written[i].event.position, played[i].event.position);
    }
    // Copied before the log is cleared, to serve as the expected result of the replay.
    std::vector<std::string> first = UiLog::lines;
    UiLog::lines.clear();
    // Removes the stored click count too, so the replay starts from the same empty state as the
    // first run.
    std::filesystem::remove_all(data);
    ASSERT_EQ(RunInProcess({"--headless", "--frames", "20", "--data-dir", data, "--scene",
                            UiFixture("routing.json"), "--input", recorded},
                           output),
              0)
        << output;
    EXPECT_EQ(UiLog::lines, first);
}

TEST(UiInputAppTest, ABadScriptNamesFileLineAndProblemAndExitsTwo) {
    const std::string script = UiFixture("bad-script.txt");
    RunResult r = RunRolvane("--headless --frames 10 --data-dir " + ::testing::TempDir() +
                             "/ui-bad-script --scene " + FixturePath("core/minimal.json") +
                             " --input " + script);
    EXPECT_EQ(r.status, 2) << r.output;
    // The two bad lines, 2 and 3, must both be reported by one run, each with the script's path
    // and line number, and the total must agree.
    EXPECT_NE(r.output.find(script + ":2: 'down' takes two numbers, X and Y in pixels"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(script + ":3: unknown key 'jump'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("has 2 problems"), std::string::npos) << r.output;

    // A script that cannot be opened is refused with the same status, and the message has to name
    // its path.
    RunResult missing = RunRolvane("--headless --frames 10 --input /no/such/input.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("/no/such/input.txt"), std::string::npos) << missing.output;
}

} // namespace
} // namespace rv::test

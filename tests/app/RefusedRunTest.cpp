// Runs the real executable with bad scenes, scripts and command lines: each is refused with
// status 2 and a message that says what is wrong, before any file is touched.
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every file under dir with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // Keys are paths relative to dir, so two snapshots of one folder compare equal exactly when
    // the same entries hold the same bytes; file times play no part.
    std::map<std::string, std::string> files;
    // The recursive iterator throws on a folder that does not exist, so a missing folder is
    // answered with an empty map first.
    if (!fs::exists(dir)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Entries that are not regular files get a fixed marker instead of content, so even an
        // empty folder made by a run adds a key and shows up in the comparison.
        files[fs::relative(entry.path(), dir).string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
    }
    return files;
}

// Clears what an earlier run of the tests left under this name. Each caller needs a name of its
// own, since a second call with the same name deletes the first one's files.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The store, the service files and the trace were opened before the scene and the script
// were checked: a refused run created the folder, moved the store aside and emptied the trace.
TEST(RefusedRunTest, ARefusedRunLeavesEveryFileAsItWas) {
    fs::path dir = FreshDir("refused-run");
    fs::path data = dir / "data";
    fs::create_directories(data);
    // Each file that a run might open starts with content of its own, so moving, emptying or
    // appending to it changes the snapshot.
    std::ofstream(data / "store.db") << "not a store of ours, and not to be moved";
    std::ofstream(data / "game-analytics.jsonl") << "{\"call\": \"earlier\"}\n";
    std::ofstream(dir / "trace.jsonl") << "{\"an\": \"earlier trace\"}\n";
    std::ofstream(dir / "bad-script.txt") << "0 down 10 10\nlater up\n";
    // The trace exists already and the record file does not: the first would show a truncation,
    // the second would appear as a new key if the run created it.
    const std::string files =
        " --trace " + (dir / "trace.jsonl").string() + " --record " + (dir / "record.txt").string();
    // The script case uses a scene that loads, so the script is the only thing left to refuse.
    const std::string good = " --scene " + FixturePath("core/minimal.json");
    struct Case {
        const char* name;
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"bad scene", " --scene " + FixturePath("core/bad-minimal.json"), "has 3 problems"},
        {"bad script", good + " --input " + (dir / "bad-script.txt").string(), "the input script"},
        {"scene aborting the loader", " --scene " + FixturePath("core/number-overflow.json"),
         "number overflow"},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a change made by one case is not reported again by the
        // next. It covers the whole of dir: the data folder, the trace, the script and the place
        // where the record would go.
        auto before = Snapshot(dir);
        RunResult r =
            RunRolvane("--headless --frames 5 --data-dir " + data.string() + files + c.args);
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_EQ(Snapshot(dir), before) << c.name;
    }

    // A data folder that does not exist yet is not made for a refused run.
    fs::path missing = dir / "not-yet";
    // The data folder is the only output path passed here, and its parent exists, so nothing but
    // the run itself could create it.
    RunResult r = RunRolvane("--headless --frames 5 --data-dir " + missing.string() + " --scene " +
                             FixturePath("core/bad-minimal.json"));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_FALSE(fs::exists(missing));
}

TEST(RefusedRunTest, NumbersOnTheCommandLineHaveReadableRanges) {
    const std::string run = "--headless --data-dir " + ::testing::TempDir() +
                            "/refused-options --scene " + FixturePath("core/minimal.json") + " ";
    // 400 digits exceed every built-in integer type and even the largest double, about 1.8e308, so
    // the range check cannot rely on a plain conversion succeeding.
    const std::string huge(400, '9');
    struct Case {
        std::string args;
        const char* says;
    };
    // Limits are tried one step outside: 0 and 10000001 for frames, and for the seed
    // 18446744073709551616, which is 2^64 and so one more than a 64-bit unsigned number holds. The
    // pause cases cover a resume before its pause, on the same frame, and after two pauses in a
    // row.
    const Case cases[] = {
        {"--frames 0", "--frames: '0' is out of range: expected a whole number from 1 to 10000000"},
        {"--frames 10000001", "--frames: '10000001' is out of range"},
        {"--frames " + huge, "--frames: '999999999999999999999999...' is out of range"},
        {"--frames 5 --seed -1",
         "--seed: expected a whole number from 0 to 18446744073709551615 in decimal digits, got "
         "'-1'"},
        {"--frames 5 --seed 18446744073709551616",
         "--seed: '18446744073709551616' is out of range"},
        {"--frames 5 --seed 1e23", "in decimal digits, got '1e23'"},
        {"--frames 5 --seed 0x10", "in decimal digits, got '0x10'"},
        {"--frames 5 --seed +7", "in decimal digits, got '+7'"},
        {"--frames 30 --pause-at 20 --resume-at 10",
         "--resume-at 10 must come after a --pause-at of an earlier frame"},
        {"--frames 30 --pause-at 10 --resume-at 10", "--resume-at 10 must come after"},
        {"--frames 30 --pause-at 5 --pause-at 10 --resume-at 20", "--resume-at 20 must come after"},
        {"--frames 30 --pause-at 5 --pause-at 10", "each --pause-at but the last needs"},
        {"--frames 5 --pause-at 10000001", "--pause-at: '10000001' is out of range"},
    };
    // A bound or an echo of a page of digits is no message.
    const std::regex longNumber("[0-9]{25,}");
    // The pattern needs 25 digits in a row, so the 20-digit seed limit may appear in a message,
    // while the 400 nines must be cut short.
    for (const Case& c : cases) {
        RunResult r = RunRolvane(run + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_FALSE(std::regex_search(r.output, longNumber)) << c.args << "\n" << r.output;
    }
    // The accepted side of the same rules: both ends of the seed range, and a last pause at 20
    // that has no resume because the earlier pause at 5 was resumed at 10.
    for (const char* args : {"--frames 2 --seed 18446744073709551615", "--frames 2 --seed 0",
                             "--frames 30 --pause-at 5 --resume-at 10 --pause-at 20"}) {
        RunResult r = RunRolvane(run + args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
    }
}

// --input /dev/zero read until the memory ran out.
TEST(RefusedRunTest, InputScriptsAndScenesAboveTheirLimitsAreRefusedUnread) {
    fs::path dir = FreshDir("refused-large");
    // /dev/zero never reaches an end and reports no useful size, so the limit of 16777216 bytes
    // (16 MiB) has to be applied while reading.
    RunResult zero = RunRolvane("--headless --frames 5 --data-dir " + (dir / "data").string() +
                                " --input /dev/zero --scene " + FixturePath("core/minimal.json"));
    EXPECT_EQ(zero.status, 2) << zero.output;
    EXPECT_NE(zero.output.find("/dev/zero: the input script is larger than 16777216 bytes"),
              std::string::npos)
        << zero.output;

    fs::path big = dir / "big.json";
    {
        // The inner scope closes the stream, which flushes the file to disk before the executable
        // opens it.
        std::ofstream out(big);
        // The JSON takes 15 bytes and the padding 4 << 20 = 4194304, so the file is 15 bytes over
        // the limit. Trailing spaces are valid JSON, which leaves the size as the only reason to
        // refuse it.
        out << "{\"objects\": []}" << std::string((4u << 20), ' ');
    }
    RunResult scene = RunRolvane("--headless --frames 5 --data-dir " + (dir / "data").string() +
                                 " --scene " + big.string());
    EXPECT_EQ(scene.status, 2) << scene.output;
    EXPECT_NE(scene.output.find("a scene file may hold at most 4194304 bytes"), std::string::npos)
        << scene.output;
    // Both runs above were given this data folder, so one check at the end covers the two.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

// A ball whose trail is the ball, a cue whose guide's circle is the cue: each passed the check
// and then copied itself until the stack ran out.
TEST(RefusedRunTest, TemplatesThatCopyThemselvesAreRefusedWithTheirPath) {
    std::string file = FixturePath("play/self-copying.json");
    RunResult r = RunRolvane("--headless --frames 5 --data-dir " + ::testing::TempDir() +
                             "/refused-copies --scene " + file);
    EXPECT_EQ(r.status, 2) << r.output;
    // Both templates are expected in the output of the one run, so the check must go on after the
    // first cycle it finds.
    EXPECT_NE(r.output.find(file + ": object /Ball: field Ball.defaultTrailTemplate: template "
                                   "'Ball' would copy itself without end when created: Ball -> "
                                   "Ball"),
              std::string::npos)
        << r.output;
    // The problem is reported at the child object that holds the field, /Cue/Aim, while the chain
    // names the template that is copied, Cue.
    EXPECT_NE(r.output.find(file + ": object /Cue/Aim: field Aim.circleTemplate: template 'Cue' "
                                   "would copy itself without end when created: Cue -> Cue"),
              std::string::npos)
        << r.output;
}

} // namespace
} // namespace rv::test

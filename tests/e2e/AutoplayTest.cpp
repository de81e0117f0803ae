// The autoplay bot plays the real executable through the pointer: with no spread it wins the
// first ten levels of whatever table the scene ships, each at its first attempt, one drag per
// stage; what it pressed, recorded as an input script, replays to the same game without it.
#include "support/RunRolvane.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr int LEVELS = 10;

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<json> Lines(const fs::path& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// Frame, kind and name of the screens and game events, without the drags' aiming steps,
// which the replay takes through the same pointer path anyway.
std::vector<std::string> Story(const std::vector<json>& lines) {
    std::vector<std::string> story;
    for (const json& line : lines) {
        if (line["kind"] == "screen" ||
            (line["kind"] == "event" && line["name"] != "OnAimingUpdate")) {
            story.push_back(line["frame"].dump() + " " + line["kind"].get<std::string>() + " " +
                            line["name"].get<std::string>());
        }
    }
    return story;
}

// The level rows the run printed: level number, stages, attempts, result.
struct Row {
    int level, stages, attempts;
    std::string result;
};

std::vector<Row> Rows(const std::string& output) {
    std::vector<Row> rows;
    std::regex row(R"(^ *(\d+) +(\d+) +(\d+) +(.+)$)");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            rows.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), m[4]});
        }
    }
    return rows;
}

TEST(Autoplay, WinsTheFirstTenLevelsAtTheirFirstAttemptsAndItsDragsReplay) {
    fs::path dir = FreshDir("autoplay-ten");
    const std::string common = " --headless --seed 11 --ads always --ad-seconds 1";
    RunResult bot =
        RunRolvane(common + " --autoplay 0 --levels " + std::to_string(LEVELS) + " --data-dir " +
                   (dir / "bot").string() + " --trace " + (dir / "bot.jsonl").string() +
                   " --record " + (dir / "drags.txt").string());
    ASSERT_EQ(bot.status, 0) << bot.output;
    EXPECT_EQ(bot.output.find("was lost in the game"), std::string::npos) << bot.output;

    std::vector<Row> rows = Rows(bot.output);
    ASSERT_EQ(rows.size(), size_t(LEVELS)) << bot.output;
    std::vector<json> trace = Lines(dir / "bot.jsonl");
    // Each level has the pieces the game laid out for it, and one drag won each of them.
    std::vector<size_t> laidOut;
    size_t shots = 0;
    for (const json& line : trace) {
        if (line["kind"] == "event" && line["name"] == "OnLevelStarted") {
            laidOut.push_back(line["args"][0].size());
        }
        if (line["kind"] == "event" && line["name"] == "OnShot") {
            ++shots;
        }
    }
    ASSERT_EQ(laidOut.size(), size_t(LEVELS));
    size_t stages = 0;
    for (int i = 0; i < LEVELS; ++i) {
        EXPECT_EQ(rows[size_t(i)].level, i + 1);
        EXPECT_EQ(rows[size_t(i)].attempts, 1) << "level " << i + 1;
        EXPECT_EQ(rows[size_t(i)].result, "won at the first attempt") << "level " << i + 1;
        EXPECT_EQ(size_t(rows[size_t(i)].stages), laidOut[size_t(i)]) << "level " << i + 1;
        stages += laidOut[size_t(i)];
    }
    EXPECT_EQ(shots, stages);
    EXPECT_NE(bot.output.find("levels won: 10 of 10 played, 10 at the first attempt"),
              std::string::npos)
        << bot.output;

    // Everything the bot did went in as pointer events: played back without it, the script
    // it left makes the same game, frame for frame.
    std::ifstream recorded(dir / "drags.txt");
    std::string last, line;
    while (std::getline(recorded, line)) {
        last = line;
    }
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(last, frames, std::regex(R"((\d+))"))) << last;
    RunResult replay = RunRolvane(
        common + " --frames " + frames[1].str() + " --input " + (dir / "drags.txt").string() +
        " --data-dir " + (dir / "replay").string() + " --trace " + (dir / "replay.jsonl").string());
    ASSERT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(Story(Lines(dir / "replay.jsonl")), Story(trace));
}

TEST(Autoplay, BadValuesAreRefusedWithWhatIsWrong) {
    fs::path dir = FreshDir("autoplay-refused");
    std::ofstream(dir / "taps.txt") << "5 down 10 10\n6 up 10 10\n";
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --autoplay x --levels 3", "--autoplay: expected a spread from 0 to 1"},
        {"--headless --autoplay 1.5 --levels 3", "got '1.5'"},
        {"--headless --autoplay -0.1 --levels 3", "--autoplay"},
        {"--headless --autoplay nan --levels 3", "got 'nan'"},
        {"--headless --autoplay --levels 0", "--levels: '0' is out of range"},
        {"--headless --autoplay --levels many", "--levels: expected a whole number"},
        {"--headless --autoplay --levels 100001", "out of range"},
        {"--headless --levels 3", "a headless run needs --frames N (or --autoplay with --levels"},
        {"--headless --autoplay", "a headless run needs --frames N"},
        {"--headless --autoplay --levels 2 --input " + (dir / "taps.txt").string(),
         "--autoplay plays the pointer itself"},
    };
    for (const Case& c : cases) {
        RunResult run = RunRolvane(c.args + " --data-dir " + (dir / "data").string());
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "data")) << "a refused run touched the data folder";
}

} // namespace
} // namespace rv::test

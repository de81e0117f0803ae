// The shot book: keys that change with what a piece's shots depend on and with nothing else,
// entries that read back as written, and the chance of a spread of aim over a grid of wins.
#include "app/solve/ShotBook.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Checks the shot book from both ends: the keys worked out from scene files on disk, and the
// entries stored under those keys. The fixture gives each test its own copy of the scene folder,
// so a test can rewrite a piece or the settings and ask for the keys again without touching the
// source tree. Entries go through a file and must come back only for the same piece and key. The
// chance of a win is tested without files, on grids small enough to work out by hand.
struct ShotBookTest : ::testing::Test {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-book-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        fs::copy(fs::path(ROLVANE_SOURCE_DIR) / "assets/scene", base / "scene",
                 fs::copy_options::recursive);
        scene = (base / "scene/game.json").string();
    }
    void TearDown() override { fs::remove_all(base); }
    // Reads the scene afresh on each call, so the result reflects any Edit made before it. EXPECT
    // is used because ASSERT cannot return from a function with a value.
    std::map<std::string, std::string> Keys() {
        std::map<std::string, std::string> keys;
        std::string problem;
        EXPECT_TRUE(ShotBook::PieceKeys(scene, keys, problem)) << problem;
        return keys;
    }
    void Edit(const std::string& file, const std::function<void(json&)>& edit) {
        fs::path path = base / "scene" / file;
        json j = json::parse(std::ifstream(path));
        edit(j);
        // The temporary stream closes at the end of this statement, so the next Keys() finds the
        // whole file on disk.
        std::ofstream(path) << j.dump(2);
    }
    fs::path base;
    std::string scene;
};

TEST_F(ShotBookTest, APieceKeyFollowsThePieceAndWhatEveryShotGoesThrough) {
    std::map<std::string, std::string> before = Keys();
    // Without this check a missing piece could pass unnoticed: operator[] would add an empty key
    // on both sides, and the two would compare equal.
    ASSERT_TRUE(before.count("Easy_Straight") && before.count("Easy_Pair"));

    Edit("pieces/easy_straight.json", [](json& j) {
        j["templates"]["Easy_Straight"]["children"].push_back({{"name", "Marker"}});
    });
    std::map<std::string, std::string> piece = Keys();
    EXPECT_NE(piece["Easy_Straight"], before["Easy_Straight"]);
    EXPECT_EQ(piece["Easy_Pair"], before["Easy_Pair"]) << "another piece is not stale";

    // The physics of every shot.
    Edit("game.json", [](json& j) { j["settings"]["physics"]["sleepTime"] = 0.75; });
    std::map<std::string, std::string> physics = Keys();
    // Compared with the keys taken after the first edit, not with the original ones, so that only
    // the physics change can account for the difference.
    EXPECT_NE(physics["Easy_Pair"], piece["Easy_Pair"]);
    EXPECT_NE(physics["Easy_Straight"], piece["Easy_Straight"]);

    std::map<std::string, std::string> keys;
    std::string problem;
    EXPECT_FALSE(ShotBook::PieceKeys((base / "nothing.json").string(), keys, problem));
    EXPECT_NE(problem.find("nothing.json"), std::string::npos) << problem;
}

TEST_F(ShotBookTest, EntriesReadBackAsWrittenAndOnlyUnderTheirKey) {
    PieceShot shot;
    shot.solved = shot.found = true;
    // Long fractions on purpose: the values are compared exactly after reading, so a writer that
    // rounded them to a few digits would fail.
    shot.angle = -20.909088134765625f;
    shot.pull = 0.8640350699424744f;
    shot.moment = 1.25f;
    shot.period = 3.8f;
    shot.slideFrames = 8;
    shot.angleTolerance = 5.45f;
    shot.pullTolerance = 0.13f;
    shot.space = {-90, 90, 0.1388f, 3.8f};
    shot.gridAngles = 5;
    shot.gridPulls = 3;
    // One flag per cell, 5 angles x 3 pulls = 15.
    shot.wins = {0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    shot.angleIndex = 1;
    shot.pullIndex = 1;
    ShotBook book;
    book.Set("Hard_Shuttle", "00aa", shot);
    std::string path = (base / "shots.json").string(), problem;
    ASSERT_TRUE(book.Write(path, problem)) << problem;

    ShotBook read;
    ASSERT_TRUE(read.Read(path, problem)) << problem;
    EXPECT_EQ(read.Fresh("Hard_Shuttle", "00ab"), nullptr);
    EXPECT_EQ(read.Fresh("Easy_Pair", "00aa"), nullptr);
    const PieceShot* back = read.Fresh("Hard_Shuttle", "00aa");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->angle, shot.angle);
    EXPECT_EQ(back->pull, shot.pull);
    EXPECT_EQ(back->moment, shot.moment);
    EXPECT_EQ(back->period, shot.period);
    EXPECT_EQ(back->slideFrames, shot.slideFrames);
    EXPECT_EQ(back->space.minPull, shot.space.minPull);
    EXPECT_EQ(back->wins, shot.wins);
    // Also brings in the grid's size and centre cell, which have no check of their own here.
    EXPECT_EQ(back->ChanceWithin(0.05f), shot.ChanceWithin(0.05f));

    // A missing book is empty; a broken one says so.
    ShotBook none;
    EXPECT_TRUE(none.Read((base / "absent.json").string(), problem));
    EXPECT_EQ(none.Size(), 0u);
    std::ofstream(path) << R"({"pieces": {"Hard_Shuttle": {"key": "00aa", "angle": "left"}}})";
    EXPECT_FALSE(read.Read(path, problem));
    EXPECT_NE(problem.find("Hard_Shuttle"), std::string::npos) << problem;
}

TEST(PieceShotChance, TheSpreadOfAimIsWeighedOverTheWinningCells) {
    // 101 angles, one pull: every angle from the centre up wins.
    PieceShot half;
    half.found = true;
    half.gridAngles = 101;
    half.gridPulls = 1;
    half.angleIndex = 50;
    half.wins.assign(101, 0);
    // Cells 50 to 100 win, the centre among them. With a single pull, a cell's index is simply its
    // angle's.
    for (int a = 50; a < 101; ++a) {
        half.wins[size_t(a)] = 1;
    }
    struct Case {
        float spread;
        double chance;
    };
    // One cell is a hundredth of the range: the error lands at or past the centre cell's
    // lower edge, half a cell down.
    const Case cases[] = {{0, 1.0},
                          {0.01f, 0.5 * std::erfc(-0.5 / std::sqrt(2.0))},
                          {0.05f, 0.5 * std::erfc(-0.1 / std::sqrt(2.0))},
                          {1, 0.5 * std::erfc(-0.005 / std::sqrt(2.0))}};
    for (const Case& c : cases) {
        EXPECT_NEAR(half.ChanceWithin(c.spread), c.chance, 1e-6) << c.spread;
    }
    PieceShot all = half;
    all.wins.assign(101, 1);
    // At 0.3 the deviation is 30 cells, so roughly 9% of the aim falls beyond the grid and must
    // still be counted for the sum to reach 1.
    EXPECT_NEAR(all.ChanceWithin(0.3f), 1.0, 1e-12) << "the tails land on the outer cells";
    PieceShot none = all;
    // Every cell still wins, so the zero can only come from this flag.
    none.found = false;
    EXPECT_EQ(none.ChanceWithin(0), 0);
}

} // namespace
} // namespace rv::test

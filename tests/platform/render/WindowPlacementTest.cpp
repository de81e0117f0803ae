/*
 * Checks that a window's place survives being written to a file and read back, and that a saved
 * place is fitted to the displays there are now. The first test works on real files in a folder of
 * its own, while the second only does sums on rectangles and opens no window. A read answers with
 * a bool, a placement and a problem text. A missing file and a damaged one both give false, and
 * the text tells them apart.
 */
#include "platform/render/WindowPlacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(WindowPlacement, WrittenThenReadGivesTheSamePlaceAndMissingOrDamagedFilesAreNotUsed) {
    // The process id keeps runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("rolvane-placement-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string path = (dir / WindowPlacement::FILE_NAME).string();

    WindowPlacement read;
    // Starts out filled, so the check below shows that the read clears it.
    std::string problem = "stale";
    EXPECT_FALSE(WindowPlacement::Read(path, read, problem));
    EXPECT_EQ(problem, "") << "a missing file is no problem";

    WindowPlacement left{-300, 40, 700, 500, true};
    ASSERT_TRUE(left.Write(path));
    ASSERT_TRUE(WindowPlacement::Read(path, read, problem)) << problem;
    EXPECT_EQ(read.x, -300);
    EXPECT_EQ(read.y, 40);
    EXPECT_EQ(read.width, 700);
    EXPECT_EQ(read.height, 500);
    EXPECT_TRUE(read.fullscreen);

    const char* damaged[] = {
        "\x01\x02junk",
        "[1, 2, 3]",
        R"({"x": 1, "y": 2, "width": 300})",
        R"({"x": 1, "y": 2, "width": "wide", "height": 300})",
        R"({"x": 1.5, "y": 2, "width": 300, "height": 300})",
        R"({"x": 1, "y": 2, "width": 10, "height": 300})",
        R"({"x": 1, "y": 2, "width": 300, "height": 300, "fullscreen": "yes"})",
        R"({"x": 1, "y": 2, "width": 300, "height": 99999999999})",
    };
    for (const char* text : damaged) {
        std::ofstream(path, std::ios::trunc) << text;
        // A fresh placement for each text shows that a failed read leaves the caller's values
        // alone, even where a good width comes before the bad field.
        WindowPlacement untouched;
        EXPECT_FALSE(WindowPlacement::Read(path, untouched, problem)) << text;
        EXPECT_NE(problem, "") << text;
        EXPECT_EQ(untouched.width, WindowPlacement{}.width) << text;
    }
    fs::remove_all(dir);
}

TEST(WindowPlacement, APlaceIsKeptOnTheDisplayItLiesOnAndOneOnAGoneMonitorOpensOnThePrimary) {
    const std::vector<WindowPlacement::Area> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlacement left;
        std::vector<WindowPlacement::Area> displays;
        WindowPlacement expected;
    };
    // The second display ends at 1920 + 1280 = 3200, so a 600 wide window is pulled back to 2600.
    // The window from the gone monitor is centred: (1920 - 600) / 2 = 660 and (1040 - 800) / 2 =
    // 120. The straddling one has 120 columns on the primary and 480 on the second, so it moves to
    // 1920.
    const Case cases[] = {
        {"inside the primary", {100, 50, 540, 960}, two, {100, 50, 540, 960}},
        {"on the second", {2000, 10, 600, 800}, two, {2000, 10, 600, 800}},
        {"hanging off the right edge", {3000, 10, 600, 800}, two, {2600, 10, 600, 800}},
        {"taller than the display", {100, 50, 540, 2000}, two, {100, 0, 540, 1040}},
        {"on a monitor that is gone",
         {3500, 100, 600, 800},
         {{0, 0, 1920, 1040}},
         {660, 120, 600, 800}},
        {"straddling, mostly on the second", {1800, 0, 600, 600}, two, {1920, 0, 600, 600}},
    };
    for (const Case& c : cases) {
        WindowPlacement placed = c.left.OnDisplays(c.displays);
        EXPECT_EQ(placed.x, c.expected.x) << c.what;
        EXPECT_EQ(placed.y, c.expected.y) << c.what;
        EXPECT_EQ(placed.width, c.expected.width) << c.what;
        EXPECT_EQ(placed.height, c.expected.height) << c.what;
    }
}

} // namespace
} // namespace rv

// The UI as the window draws it: an offscreen screenshot of tests/fixtures/ui/showcase.json
// (a row of stage dots, a title, a countdown ring filled 65 % clockwise from the top, a
// pointing hand, a sliced button) at two window sizes. The canvas follows the width of its
// 540 x 960 reference, so positions below are reference pixels from the top-left, scaled.
#include <algorithm>

#include "support/CaseName.h"
#include "support/RunRolvane.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rv::test {
namespace {

const Rgba CORAL{1.0f, 0x6F / 255.0f, 0x61 / 255.0f, 1};

class UiScreenshot : public ::testing::TestWithParam<int> {};

TEST_P(UiScreenshot, ShowsTheWidgetsWhereTheLayoutPutsThem) {
    const int width = GetParam(), height = width * 960 / 540;
    const float s = float(width) / 540;
    std::string runtime = ::testing::TempDir() + "/ui-shot-runtime";
    std::filesystem::create_directories(runtime);
    std::string png = ::testing::TempDir() + "/ui-shot-" + std::to_string(width) + ".png";
    std::filesystem::remove(png);
    RunResult run = RunRolvane(
        "--data-dir " + ::testing::TempDir() + "/ui-shot-data --scene " +
            FixturePath("ui/showcase.json") + " --size " + std::to_string(width) + "x" +
            std::to_string(height) + " --screenshot " + png + " --at-frame 2",
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=" + runtime);
    ASSERT_EQ(run.status, 0) << run.output;
    Picture shot = Picture::Load(png);
    ASSERT_EQ(shot.width, width);

    auto share = [&](float x0, float y0, float x1, float y1, auto test) {
        return shot.Share(int(x0 * s), int(y0 * s), int(x1 * s), int(y1 * s), test);
    };
    auto coral = [](Rgba c) { return LooksLike(c, CORAL); };
    auto white = [](Rgba c) { return LooksWhite(c); };
    auto around = [&](float x, float y, auto test) {
        return share(x - 2, y - 2, x + 3, y + 3, test);
    };

    // Stage dots: centred on the top, two coral then two white.
    EXPECT_GT(around(195, 50, coral), 0.9f);
    EXPECT_GT(around(245, 50, coral), 0.9f);
    EXPECT_GT(around(295, 50, white), 0.9f);
    EXPECT_GT(around(345, 50, white), 0.9f);
    EXPECT_LT(around(150, 50, coral) + around(390, 50, white), 0.1f);

    // The ring, centred at (270, 440), 81 from the centre: filled from the top clockwise
    // through 234 degrees.
    EXPECT_GT(around(327, 383, coral), 0.9f) << "45 degrees";
    EXPECT_GT(around(270, 521, coral), 0.9f) << "180 degrees";
    EXPECT_LT(around(194, 468, coral), 0.1f) << "250 degrees";
    EXPECT_LT(around(213, 383, coral), 0.1f) << "315 degrees";

    // The hand points up: its top third (the finger) holds far less white than its bottom
    // third (the palm).
    float finger = share(377, 514, 473, 546, white), palm = share(377, 578, 473, 610, white);
    EXPECT_GT(palm, 2 * finger) << finger << " " << palm;

    // The button: coral beside its label, white letters in the middle, rounded corners.
    EXPECT_GT(share(125, 700, 190, 760, coral), 0.95f);
    EXPECT_GT(share(200, 705, 340, 755, white), 0.15f);
    EXPECT_LT(around(112, 677, coral), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UiScreenshot, ::testing::Values(540, 1080),
                         [](const auto& info) { return "width_" + std::to_string(info.param); });

} // namespace
} // namespace rv::test

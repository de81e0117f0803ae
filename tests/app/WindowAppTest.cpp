// The window app as CI sees it: offscreen screenshots that must show a table, and the plain
// answers it gives when it cannot open a window or is asked for something impossible.
#include "support/GameScene.h"
#include "support/RunRolvane.h"
#include "support/Screenshot.h"

#include "platform/Camera.h"
#include "platform/Material.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rv::test {
namespace {

std::string Offscreen() {
    std::string runtime = ::testing::TempDir() + "/window-app-runtime";
    std::filesystem::create_directories(runtime);
    return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=" + runtime;
}

std::string DataDir() {
    return " --data-dir " + ::testing::TempDir() + "/window-app-data ";
}

struct ShotCase {
    int width, height;
};

class WindowScreenshot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(WindowScreenshot, FrameSixtyOfTheFixtureShowsTheTableAndTheBall) {
    const ShotCase& c = GetParam();
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::string png = ::testing::TempDir() + "/window-shot-" + size + ".png";
    std::filesystem::remove(png);
    RunResult run = RunRolvane(DataDir() + "--scene " + FixturePath("render/table.json") +
                                   " --size " + size + " --screenshot " + png + " --at-frame 60",
                               Offscreen());
    ASSERT_EQ(run.status, 0) << run.output;
    Picture shot = Picture::Load(png);
    ASSERT_EQ(shot.width, c.width);
    ASSERT_EQ(shot.height, c.height);

    // Where the camera puts the ball, from the same scene loaded here.
    GameScene game("render/table.json");
    game.GetEngine().screen = {c.width, c.height, 1};
    Camera* camera = game.Find("/Camera")->GetComponent<Camera>();
    Vec3 ball = game.Find("/Ball")->transform.Position();
    Vec3 centre = camera->WorldToScreenPoint(ball);
    float radius = Vec3::Distance(camera->WorldToScreenPoint(ball + Vec3{0.25f, 0, 0}), centre);
    ASSERT_GT(radius, 4.0f);
    int x = int(centre.x), y = c.height - int(centre.y); // image rows run from the top
    int r = int(radius * 0.5f);
    EXPECT_GT(shot.Share(x - r, y - r, x + r, y + r, LooksWhite), 0.6f)
        << "no white ball around pixel " << x << ", " << y;

    Rgba plane = game.GetScene().GetResources().Find<Material>("plane")->color;
    float felt =
        shot.Share(0, c.height / 2, c.width, c.height, [&](Rgba p) { return LooksLike(p, plane); });
    EXPECT_GT(felt, 0.35f) << "the felt covers too little of the lower half";
    // The next piece is in view beyond the first: felt in the upper half too.
    EXPECT_GT(shot.Share(0, c.height / 8, c.width, c.height / 3,
                         [&](Rgba p) { return LooksLike(p, plane); }),
              0.1f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowScreenshot,
                         ::testing::Values(ShotCase{540, 960}, ShotCase{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(WindowApp, WithoutADisplayItNamesTheHeadlessRunAndTheOffscreenDriver) {
    std::string runtime = ::testing::TempDir() + "/window-app-runtime";
    std::filesystem::create_directories(runtime);
    RunResult run = RunRolvane(DataDir() + "--scene " + FixturePath("render/table.json"),
                               "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                               "XDG_RUNTIME_DIR=" +
                                   runtime);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST(WindowApp, ImpossibleWindowRequestsAreRefused) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--size 540", "--size"},
        {"--size 0x960", "--size"},
        {"--size 540x", "--size"},
        {"--size -540x960", "--size"},
        {"--size 540x96000", "--size"},
        {"--at-frame 5", "--screenshot"},
        {"--headless --frames 5 --screenshot x.png", "--headless"},
    };
    for (const Case& c : cases) {
        RunResult run = RunRolvane(
            DataDir() + "--scene " + FixturePath("render/table.json") + " " + c.args, Offscreen());
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    }
}

} // namespace
} // namespace rv::test

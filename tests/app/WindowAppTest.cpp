// The window app as CI sees it: offscreen screenshots that must show a table, and the plain
// answers it gives when it cannot open a window or is asked for something impossible.
#include "support/GameScene.h"
#include "support/RunRolvane.h"
#include "support/Screenshot.h"

#include "platform/render/Camera.h"
#include "platform/render/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace rv::test {
namespace {

// Every name under the shared temporary folder carries the process, since other builds may
// run the same tests at the same time.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "/" + name + "-" + std::to_string(::getpid());
}

std::string Offscreen() {
    std::string runtime = Temp("window-app-runtime");
    std::filesystem::create_directories(runtime);
    return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=" + runtime;
}

std::string DataDir() {
    return " --data-dir " + Temp("window-app-data") + " ";
}

struct ShotCase {
    const char* name;
    const char* scene; // under the source folder
    int width, height;
};

void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

// The ball named "Ball", wherever it is in the tree.
GameObject* FindBall(Scene& scene) {
    for (GameObject* object : scene.Objects()) {
        if (object->name == "Ball" && object->ActiveInHierarchy()) {
            return object;
        }
    }
    return nullptr;
}

class WindowScreenshot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(WindowScreenshot, FrameSixtyShowsTheTableAndTheBall) {
    const ShotCase& c = GetParam();
    std::string scene = std::string(ROLVANE_SOURCE_DIR) + "/" + c.scene;
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::string png = Temp(std::string("window-shot-") + c.name) + ".png";
    std::string data = Temp(std::string("window-shot-data-") + c.name);
    std::filesystem::remove(png);
    std::filesystem::remove_all(data);
    RunResult run = RunRolvane("--data-dir " + data + " --scene " + scene + " --size " + size +
                                   " --screenshot " + png + " --at-frame 60",
                               Offscreen());
    ASSERT_EQ(run.status, 0) << run.output;
    Picture shot = Picture::Load(png);
    ASSERT_EQ(shot.width, c.width);
    ASSERT_EQ(shot.height, c.height);

    // Where the camera puts the ball at frame 60, from the same scene run headless here.
    TypeRegistry registry;
    RegisterGameTypes(registry);
    Engine engine(registry);
    engine.screen = {c.width, c.height, 1};
    LoadErrors errors;
    ASSERT_TRUE(engine.LoadScene(scene, errors));
    engine.Start();
    for (int i = 0; i < 60; ++i) {
        engine.Frame(FRAME_SECONDS);
    }
    Camera* camera = engine.render.MainCamera();
    GameObject* ballObject = FindBall(engine.GetScene());
    ASSERT_TRUE(camera && ballObject);
    Vec3 ball = ballObject->transform.Position();
    Vec3 centre = camera->WorldToScreenPoint(ball);
    float radius = Vec3::Distance(camera->WorldToScreenPoint(ball + Vec3{0.25f, 0, 0}), centre);
    ASSERT_GT(radius, 4.0f);
    int x = int(centre.x), y = c.height - int(centre.y); // image rows run from the top
    int r = int(radius * 0.5f);
    EXPECT_GT(shot.Share(x - r, y - r, x + r, y + r, LooksWhite), 0.6f)
        << "no white ball around pixel " << x << ", " << y;

    Rgba plane = engine.GetScene().GetResources().Find<Material>("plane")->color;
    auto felt = [&](Rgba p) { return LooksLike(p, plane); };
    EXPECT_GT(shot.Share(0, c.height / 2, c.width, c.height, felt), 0.35f)
        << "the felt covers too little of the lower half";
    // The course runs on up the screen.
    EXPECT_GT(shot.Share(0, c.height / 8, c.width, c.height / 3, felt), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, WindowScreenshot,
    ::testing::Values(ShotCase{"fixture_540x960", "tests/fixtures/render/table.json", 540, 960},
                      ShotCase{"fixture_1080x1920", "tests/fixtures/render/table.json", 1080, 1920},
                      ShotCase{"first_level_540x960", "assets/scene/game.json", 540, 960}),
    [](const auto& info) { return std::string(info.param.name); });

// At two pixels a point (a stand-in for a high-density display) the drawable sets the render
// resolution and the UI's scale: a 540 x 960 window draws the very picture of a 1080 x 1920
// one at a pixel a point, not the small window's picture stretched.
TEST(WindowApp, AtTwoPixelsAPointTheGameDrawsAsSharpAsAWindowOfTwiceTheSize) {
    std::string scene = std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
    auto shoot = [&](const std::string& name, const std::string& size, const std::string& env) {
        std::string png = Temp("density-" + name) + ".png";
        std::filesystem::remove(png);
        std::string data = Temp("density-data-" + name);
        std::filesystem::remove_all(data);
        RunResult run = RunRolvane("--data-dir " + data + " --scene " + scene + " --size " + size +
                                       " --screenshot " + png + " --at-frame 60",
                                   Offscreen() + env);
        EXPECT_EQ(run.status, 0) << run.output;
        return Picture::Load(png);
    };
    Picture dense = shoot("dense", "540x960", " ROLVANE_PIXELS_PER_POINT=2");
    Picture large = shoot("large", "1080x1920", "");
    Picture small = shoot("small", "540x960", "");
    ASSERT_EQ(dense.width, 1080);
    ASSERT_EQ(dense.height, 1920);
    ASSERT_EQ(large.width, 1080);
    ASSERT_EQ(small.width, 540);
    // The share of pixels of `a` unlike those of `b` at (x / k, y / k).
    auto unlike = [](const Picture& a, const Picture& b, int k) {
        long differ = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                Rgba p = a.At(x, y), q = b.At(x / k, y / k);
                differ +=
                    std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.05f;
            }
        }
        return float(differ) / float(a.width * a.height);
    };
    EXPECT_LT(unlike(dense, large, 1), 0.001f);
    // Stretching the small picture blurs every edge: text, the bar's circles, the table.
    EXPECT_GT(unlike(dense, small, 2), 0.01f);
}

TEST(WindowApp, WithoutADisplayItNamesTheHeadlessRunAndTheOffscreenDriver) {
    std::string runtime = Temp("window-app-runtime");
    std::filesystem::create_directories(runtime);
    // The scene is good and read meanwhile, but a run without a window touches no file.
    std::string data = Temp("window-app-no-display");
    std::filesystem::remove_all(data);
    RunResult run =
        RunRolvane("--data-dir " + data + " --scene " + FixturePath("render/table.json"),
                   "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                   "XDG_RUNTIME_DIR=" +
                       runtime);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_FALSE(std::filesystem::exists(data));
}

// The lines of --timings in the order they came, without their times.
std::vector<std::string> Timeline(const std::string& output) {
    std::vector<std::string> steps;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        size_t ms = line.find(" ms  ");
        if (line.starts_with("timings: ") && ms != std::string::npos) {
            steps.push_back(line.substr(ms + 5));
        }
    }
    return steps;
}

size_t StepAt(const std::vector<std::string>& steps, const std::string& step) {
    return size_t(std::find(steps.begin(), steps.end(), step) - steps.begin());
}

// The scene's objects are built (their hooks run) before the window is made, which is shown
// only after; the first frame is on screen after that, and the sound opens later still.
TEST(WindowApp, TheSceneIsBuiltBeforeTheWindowIsMadeAndShown) {
    RunResult run = RunRolvane(DataDir() + "--scene " + FixturePath("render/table.json") +
                                   " --size 270x480 --frames 3 --timings",
                               Offscreen());
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> steps = Timeline(run.output);
    const char* order[] = {
        "display open", "scene built",       "started",           "window and GL context made",
        "window shown", "first frame drawn", "first frame shown", "sound open (on a worker)"};
    for (size_t i = 0; i < std::size(order); ++i) {
        ASSERT_LT(StepAt(steps, order[i]), steps.size()) << order[i] << "\n" << run.output;
        if (i > 0) {
            EXPECT_LT(StepAt(steps, order[i - 1]), StepAt(steps, order[i]))
                << order[i - 1] << " before " << order[i] << "\n"
                << run.output;
        }
    }
    EXPECT_NE(run.output.find("timings: 3 frames; slowest "), std::string::npos) << run.output;
}

// Sound never stops a window from playing: with no usable device the game runs its frames
// silent and says why in one line; with a device, nothing is said.
TEST(WindowApp, WithoutASoundDeviceTheGamePlaysSilentAndSaysWhyOnce) {
    struct Case {
        const char* driver;
        bool silent;
    };
    for (const Case c : {Case{"no-such-driver", true}, Case{"dummy", false}}) {
        RunResult run = RunRolvane(DataDir() + "--scene " + FixturePath("render/table.json") +
                                       " --size 270x480 --frames 30",
                                   Offscreen() + " SDL_AUDIODRIVER=" + c.driver);
        ASSERT_EQ(run.status, 0) << c.driver << "\n" << run.output;
        const std::string line = "rolvane: playing without sound: ";
        const size_t at = run.output.find(line);
        EXPECT_EQ(at != std::string::npos, c.silent) << c.driver << "\n" << run.output;
        if (at != std::string::npos) {
            EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << run.output;
            EXPECT_GT(run.output.find('\n', at), at + line.size()) << "a reason follows";
        }
    }
}

// A bad scene in a window run is refused with its problems before any window is made and
// before any file is touched.
TEST(WindowApp, ABadSceneIsRefusedBeforeAnyWindowOrFile) {
    std::string data = Temp("window-app-refused");
    std::filesystem::remove_all(data);
    RunResult run = RunRolvane("--data-dir " + data + " --scene " +
                                   FixturePath("core/bad-minimal.json") + " --timings",
                               Offscreen());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("has 3 problems"), std::string::npos) << run.output;
    std::vector<std::string> steps = Timeline(run.output);
    EXPECT_LT(StepAt(steps, "display open"), steps.size()) << run.output;
    EXPECT_EQ(StepAt(steps, "window and GL context made"), steps.size()) << run.output;
    EXPECT_FALSE(std::filesystem::exists(data));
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

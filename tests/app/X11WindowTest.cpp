// The window on an X server (Xvfb): its context is made through GLX, and through EGL where the
// server has no GLX or the player asks for EGL; every way draws the frame the offscreen driver
// draws.
#include "support/RunRolvane.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

struct ContextCase {
    const char* name;
    const char* env;    // put before the game
    const char* server; // more of the X server's arguments
    bool throughEgl;    // the context the window reports
};

void PrintTo(const ContextCase& c, std::ostream* os) {
    *os << c.name;
}

class X11Window : public ::testing::TestWithParam<ContextCase> {};

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "/" + name + "-" + std::to_string(::getpid());
}

// Frame 30 of the table fixture at 270 x 480, with the start-up's timings; `unset` are the
// variables taken away, `env` what follows them (settings, then a command to run the game
// under).
RunResult Shot(const std::string& unset, const std::string& env, const std::string& png,
               const std::string& name) {
    std::string runtime = Temp("x11-window-runtime");
    fs::create_directories(runtime);
    std::string data = Temp("x11-window-data-" + name);
    fs::remove_all(data);
    fs::remove(png);
    return RunRolvane("--data-dir " + data + " --scene " + FixturePath("render/table.json") +
                          " --size 270x480 --screenshot " + png + " --at-frame 30 --timings",
                      "env -u WAYLAND_DISPLAY " + unset + " XDG_RUNTIME_DIR=" + runtime + " " +
                          env);
}

TEST_P(X11Window, TheContextIsMadeTheWayExpectedAndDrawsTheOffscreenFrame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    }
    const ContextCase& c = GetParam();
    std::string offscreenPng = Temp(std::string("x11-offscreen-") + c.name) + ".png";
    RunResult offscreen = Shot("-u DISPLAY", "SDL_VIDEODRIVER=offscreen", offscreenPng,
                               std::string("offscreen-") + c.name);
    ASSERT_EQ(offscreen.status, 0) << offscreen.output;

    std::string png = Temp(std::string("x11-") + c.name) + ".png";
    RunResult run =
        Shot("-u SDL_VIDEODRIVER -u SDL_VIDEO_X11_FORCE_EGL",
             std::string() + c.env + " xvfb-run -a -s '-screen 0 640x640x24" + c.server + "'", png,
             c.name);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the window draws with the x11 driver"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("through EGL") != std::string::npos, c.throughEgl) << run.output;

    Picture shot = Picture::Load(png), expected = Picture::Load(offscreenPng);
    ASSERT_EQ(shot.width, 270);
    ASSERT_EQ(shot.height, 480);
    ASSERT_EQ(expected.width, 270);
    size_t differing = 0;
    for (size_t i = 0; i < shot.rgb.size(); ++i) {
        differing += shot.rgb[i] != expected.rgb[i];
    }
    // An OpenGL 3.3 core context (where ES is not offered) rounds a few edge pixels otherwise.
    EXPECT_LE(differing, shot.rgb.size() / 1000) << "of " << shot.rgb.size() << " channel values";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, X11Window,
    ::testing::Values(ContextCase{"glx", "", "", false},
                      // A server without GLX: video starts again for EGL.
                      ContextCase{"no_glx", "", " -extension GLX", true},
                      // The player's own choice wins.
                      ContextCase{"egl_asked", "SDL_VIDEO_X11_FORCE_EGL=1", "", true}),
    [](const ::testing::TestParamInfo<ContextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rv::test

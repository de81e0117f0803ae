// A drag let go outside the window still ends as a release: the game runs in a real X window
// under Xvfb with a window manager, and xdotool presses on the table, pulls the pointer out
// past the window's left edge and lets go there. (The window captures the mouse while a button
// is down; on X11 the server's own grab of a press does the same, so this holds the behaviour
// a player sees, whichever of the two delivers the release.)
#include "support/RunRolvane.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(ReleaseOutsideWindow, ADragLetGoBeyondTheWindowsEdgeEndsTheDrag) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xprop"}) {
        if (!Installed(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        }
    }
    fs::path base = fs::temp_directory_path() / ("rolvane-outside-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "runtime");
    fs::path trace = base / "trace.jsonl";
    std::string script = std::string(ROLVANE_SOURCE_DIR) + "/tests/app/release_outside_window.sh";
    std::string command =
        "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + (base / "runtime").string() +
        " xvfb-run -a -s '-screen 0 1280x1024x24' sh " + script + " " + ROLVANE_EXE + " " +
        (base / "data").string() + " " + trace.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    ASSERT_EQ(pclose(pipe), 0) << output;

    std::vector<nlohmann::json> updates, ends;
    std::ifstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
        nlohmann::json line = nlohmann::json::parse(text);
        if (line["kind"] == "event" && line["name"] == "OnAimingUpdate") {
            updates.push_back(line["args"]);
        }
        if (line["kind"] == "event" && line["name"] == "OnAimingEnded") {
            ends.push_back(line["args"]);
        }
    }
    ASSERT_FALSE(updates.empty()) << "the pull aimed inside the window";
    ASSERT_EQ(ends.size(), 1u) << "one release, outside the window";
    // Let go far out on a pull down and to the left: full strength, aimed to the right.
    EXPECT_FLOAT_EQ(float(ends[0][1]), 1.0f);
    EXPECT_GT(float(ends[0][0]), 45.0f);
    EXPECT_EQ(ends[0][2], true);
    fs::remove_all(base);
}

} // namespace
} // namespace rv::test

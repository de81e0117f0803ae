#include "app/AppOptions.h"

#include "platform/LocalTime.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#ifndef ROLVANE_ASSETS_DIR
#define ROLVANE_ASSETS_DIR "assets"
#endif

namespace rv {

std::string AppOptions::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) {
        return std::string(xdg) + "/rolvane";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/rolvane";
}

std::optional<int> AppOptions::Parse(int argc, char** argv, AppOptions& options, std::ostream& out,
                                     std::ostream& err) {
    CLI::App app{"Rolvane: pool played as a course.", "rolvane"};
    options.scenePath = std::string(ROLVANE_ASSETS_DIR) + "/scene/game.json";
    options.dataDir = DefaultDataDir();
    app.add_flag("--headless", options.headless, "Run without a window (null renderer)");
    app.add_option("--frames", options.frames, "Run this many frames of 1/60 s, then quit")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "Seed of the random source");
    app.add_option("--data-dir", options.dataDir, "Folder of the store and the service logs")
        ->capture_default_str();
    app.add_option("--scene", options.scenePath, "Scene file to play")
        ->check(CLI::ExistingFile)
        ->capture_default_str();
    app.add_option("--clock", options.clock,
                   "Local time at launch for a headless run, YYYY-MM-DDTHH:MM:SS")
        ->check(
            [](const std::string& text) {
                DateTime t;
                return DateTime::Parse(text, t) ? std::string{}
                                                : "expected a time like 2026-12-22T19:30:00";
            },
            "TIME");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "rolvane: " << e.what() << "\n"
            << "Run with --help for the options.\n";
        return 2;
    }
    return std::nullopt;
}

} // namespace rv

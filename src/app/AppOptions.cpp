#include "app/AppOptions.h"

#include "app/AssetFolder.h"
#include "app/solve/ShotSweep.h"
#include "platform/core/LocalTime.h"
#include "platform/services/LocalAdMediation.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace rv {

bool AppOptions::ParseSize(const std::string& text, int& width, int& height) {
    constexpr int SMALLEST = 64, LARGEST = 8192;
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    int w = std::stoi(text.substr(0, x));
    int h = std::stoi(text.substr(x + 1));
    if (w < SMALLEST || h < SMALLEST || w > LARGEST || h > LARGEST) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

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
    std::string looked;
    options.assetDir = FindAssetFolder(looked);
    if (!options.assetDir.empty()) {
        options.scenePath = options.assetDir + "/scene/game.json";
    }
    options.dataDir = DefaultDataDir();
    app.add_flag("--headless", options.headless, "Run without a window (null renderer)");
    app.add_flag("--fullscreen", options.fullscreen,
                 "Start in a borderless fullscreen window (F11 or Alt+Enter toggles it)");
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
    std::string size;
    app.add_option("--size", size, "Window size in points, WxH (default 540x960)")
        ->check(
            [](const std::string& text) {
                int w = 0, h = 0;
                return ParseSize(text, w, h) ? std::string{}
                                             : "expected WxH from 64x64 to 8192x8192, like 540x960";
            },
            "WxH");
    app.add_option("--anti-aliasing", options.antiAliasing,
                   "How the window smooths edges: edges (default), multisample or none")
        ->check(CLI::IsMember({"edges", "multisample", "none"}));
    auto* screenshot = app.add_option("--screenshot", options.screenshotPath,
                                      "Write frame --at-frame as a PNG, then quit");
    app.add_option("--at-frame", options.screenshotFrame, "Frame of the screenshot (default 1)")
        ->check(CLI::PositiveNumber)
        ->needs(screenshot);
    app.add_option("--pause-at", options.pauseAt,
                   "Headless: go to the background before this frame (may repeat)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--resume-at", options.resumeAt,
                   "Headless: come back from the background before this frame (may repeat)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--trace", options.tracePath,
                   "Write analytics events and game events as JSON lines to this file");
    app.add_option("--input", options.inputPath,
                   "Play the pointer and key events of this script (docs/input-script.md)")
        ->check(CLI::ExistingFile);
    app.add_option("--record", options.recordPath,
                   "Write this session's pointer and key events to a script for --input");
    std::string ads = "fill=0.8";
    app.add_option("--ads", ads, "How often ads fill: always, never or fill=P (P from 0 to 1)")
        ->check(
            [](const std::string& text) {
                double fill = 0;
                return LocalAdSettings::ParseFill(text, fill)
                           ? std::string{}
                           : "expected always, never or fill=P with P from 0 to 1, like fill=0.8";
            },
            "MODE")
        ->capture_default_str();
    app.add_option("--ad-seconds", options.adSeconds,
                   "Length of rewarded videos and of the interstitial countdown, seconds (for "
                   "tests)")
        ->check(CLI::Range(0.0f, 600.0f));
    CLI::App* generate = app.add_subcommand(
        "generate-stages", "Fill the prebuilt stage table of a scene file from its plans");
    generate->add_option("--scene", options.scenePath, "Scene file to fill")
        ->required()
        ->check(CLI::ExistingFile);
    generate->add_option("--seed", options.seed, "Seed of the draws");
    CLI::App* solve = app.add_subcommand(
        "solve", "Shoot every angle and pull of a piece headless and tell how often it is won");
    SolveOptions& s = options.solveOptions;
    solve->add_option("--scene", options.scenePath, "Scene file of the pieces")
        ->check(CLI::ExistingFile)
        ->capture_default_str();
    auto* piece = solve->add_option("--piece", s.piece, "Piece template to solve");
    auto* all = solve->add_flag("--all", s.all, "Solve every piece of every pool, print a table");
    piece->excludes(all);
    solve->add_option("--angles", s.angles, "Angles over the drag's range")
        ->check(CLI::Range(1, 2000))
        ->capture_default_str();
    solve->add_option("--pulls", s.pulls, "Pulls from the shortest that shoots to a full one")
        ->check(CLI::Range(1, 2000))
        ->capture_default_str();
    solve
        ->add_option("--moments", s.moments,
                     "Strike moments over the movers' period, on pieces with movers")
        ->check(CLI::Range(1, SweepGrid::MAX_MOMENTS))
        ->capture_default_str();
    solve->add_option("--workers", s.workers, "Shot processes at once (default: one per core)")
        ->check(CLI::Range(1, 1024));
    solve->add_option("--png", s.png,
                      "Write the shot space as a picture (with --all: a folder of pictures)");
    CLI::App* reminders = app.add_subcommand(
        "reminders", "List the scheduled reminders, or show the ones that have come due");
    reminders->add_option("--data-dir", options.dataDir, "Folder of the reminder schedule")
        ->capture_default_str();
    reminders
        ->add_option("--clock", options.clock, "Local time to take as now, YYYY-MM-DDTHH:MM:SS")
        ->check(
            [](const std::string& text) {
                DateTime t;
                return DateTime::Parse(text, t) ? std::string{}
                                                : "expected a time like 2026-12-22T19:30:00";
            },
            "TIME");
    reminders->add_flag("--notify-due", options.notifyDue,
                        "Show each reminder that has come due since the last run, once, through "
                        "the desktop's notification service");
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
    options.generateStages = generate->parsed();
    options.reminders = reminders->parsed();
    // Only the game itself needs its assets; the tools read their own files.
    if (options.assetDir.empty() && !options.generateStages && !options.reminders) {
        err << "rolvane: the game's assets are missing: looked in " << looked << "\n";
        return 2;
    }
    LocalAdSettings::ParseFill(ads, options.adsFill);
    options.solve = solve->parsed();
    if (options.solve && s.piece.empty() && !s.all) {
        err << "rolvane solve: name a piece with --piece NAME, or solve them all with --all\n";
        return 2;
    }
    if (options.solve && size_t(s.angles) * size_t(s.pulls) * size_t(s.moments) > 4000000) {
        err << "rolvane solve: --angles x --pulls x --moments is more than 4000000 shots\n";
        return 2;
    }
    if (!options.headless && (!options.pauseAt.empty() || !options.resumeAt.empty())) {
        err << "rolvane: --pause-at and --resume-at drive a headless run; a window pauses when "
               "it is minimised\n";
        return 2;
    }
    if (!size.empty()) {
        ParseSize(size, options.width, options.height);
        options.sizeGiven = true;
    }
    if (options.headless && !options.screenshotPath.empty()) {
        err << "rolvane: --screenshot draws in a window; drop --headless (with no display, set "
               "SDL_VIDEODRIVER=offscreen)\n";
        return 2;
    }
    return std::nullopt;
}

} // namespace rv

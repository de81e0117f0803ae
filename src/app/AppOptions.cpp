/*
 * Turns the command line into an AppOptions and decides whether the run may go ahead. Parse sets
 * the defaults that depend on the machine, lets CLI11 write typed values straight into the fields
 * or into local texts, then reads those texts and checks the options against each other. Parse
 * stops at its first problem, so after an exit code the options may be half filled and should not
 * be used. ReadInputScript is a later, separate step, because it needs the path that Parse stored.
 */
#include "app/AppOptions.h"

#include "app/AssetFolder.h"
#include "app/solve/ShotBook.h"
#include "app/solve/ShotSweep.h"
#include "platform/core/LocalTime.h"
#include "platform/services/LocalAdMediation.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace rv {

// Splits at the first 'x' and writes width and height together at the very end, so a refused text
// leaves both as they were. For "540x960" the split is at index 3, which gives 540 and 960.
bool AppOptions::ParseSize(const std::string& text, int& width, int& height) {
    constexpr int SMALLEST = 64, LARGEST = 8192;
    size_t x = text.find('x');
    // Both sides must hold one to five characters. That keeps the std::stoi calls below from
    // throwing: neither gets an empty text, and 99999 still fits an int.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5) {
        return false;
    }
    // The split position is the one place where a non-digit may stand, so signs, spaces and a
    // second 'x', as in "64x64x64", are refused here.
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    int w = std::stoi(text.substr(0, x));
    int h = std::stoi(text.substr(x + 1));
    // The limits are tested on the numbers, not the text, so leading zeros do no harm: "00540x960"
    // is read as 540 by 960.
    if (w < SMALLEST || h < SMALLEST || w > LARGEST || h > LARGEST) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

namespace {

// What the player typed, cut short, so that a message never repeats a page of digits.
std::string Shown(const std::string& text) {
    constexpr size_t LONGEST = 24;
    return text.size() <= LONGEST ? text : text.substr(0, LONGEST) + "...";
}

} // namespace

// Reads the digits in one pass and leaves out untouched on failure, so callers can keep a default
// there. Both ends of the range are allowed, and problem is written only when the result is false.
bool AppOptions::ParseWhole(const std::string& text, uint64_t min, uint64_t max, uint64_t& out,
                            std::string& problem) {
    std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    uint64_t value = 0;
    // An empty text starts as a failure, because the loop below would have no character to refuse.
    bool digits = !text.empty();
    bool tooLarge = false;
    for (char c : text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. After
        // 1844674407370955161 a last digit 5 passes, as (UINT64_MAX - 5) / 10 is that same number;
        // with a 6 the quotient is one lower and the text is too large.
        if (value > (UINT64_MAX - digit) / 10) {
            // The scan goes on after an overflow, so a letter further along is still reported as a
            // wrong character rather than as a range error. The value is stale from here on, and
            // tooLarge keeps it from being used.
            tooLarge = true;
        } else {
            value = value * 10 + digit;
        }
    }
    if (!digits) {
        problem = "expected " + range + " in decimal digits, got '" + Shown(text) + "'";
        return false;
    }
    if (tooLarge || value < min || value > max) {
        problem = "'" + Shown(text) + "' is out of range: expected " + range;
        return false;
    }
    out = value;
    return true;
}

std::string AppOptions::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset; otherwise the folder would become
    // "/rolvane" at the root of the file system.
    if (xdg && *xdg) {
        return std::string(xdg) + "/rolvane";
    }
    const char* home = std::getenv("HOME");
    // With no usable HOME the path starts at ".", so the data folder then depends on the directory
    // the program is started from.
    return std::string(home && *home ? home : ".") + "/.local/share/rolvane";
}

// CLI11 keeps references to the variables bound below and fills them inside app.parse, so the
// local texts must live until then and hold nothing typed before it.
std::optional<int> AppOptions::Parse(int argc, char** argv, AppOptions& options, std::ostream& out,
                                     std::ostream& err) {
    CLI::App app{"Rolvane: pool played as a course.", "rolvane"};
    std::string looked;
    // The search runs before the options are declared because the scene path found here is the
    // default that --help prints. A failed search is not reported yet, so that --help still works
    // without the assets.
    options.assetDir = FindAssetFolder(looked);
    if (!options.assetDir.empty()) {
        options.scenePath = options.assetDir + "/scene/game.json";
    }
    options.dataDir = DefaultDataDir();
    app.add_flag("--headless", options.headless, "Run without a window (null renderer)");
    app.add_flag("--fullscreen", options.fullscreen,
                 "Start in a borderless fullscreen window (F11 or Alt+Enter toggles it)");
    app.add_flag("--debug", options.debug,
                 "Let the Q key open the debug screen (level jump, wipe of all progress)");
    app.add_flag("--show-fps", options.showFps,
                 "Show a frame-rate counter in a corner of the game screen");
    app.add_flag("--timings", options.timings,
                 "Print the start-up's steps and the slowest frames' CPU time on stderr");
    // Numbers are taken as text and read here, so that every one has the same plain rules
    // and messages that say the range.
    std::string frames, seed, atFrame;
    // Collected as text in the order typed; the numbers are read and their order checked after the
    // parse.
    std::vector<std::string> pauseAt, resumeAt;
    app.add_option("--frames", frames,
                   "Run this many frames of 1/60 s, then quit (1 to " + std::to_string(MAX_FRAMES) +
                       ")");
    app.add_option("--seed", seed, "Seed of the random source (0 to 18446744073709551615)");
    app.add_option("--data-dir", options.dataDir, "Folder of the store and the service logs")
        ->capture_default_str();
    // The file check applies to a path that was typed. The default is only shown in the help and
    // is not tested here.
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
    // Checked here but kept as text, so that later code can tell a typed size from the default
    // one.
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
    app.add_option("--at-frame", atFrame, "Frame of the screenshot (default 1)")->needs(screenshot);
    app.add_option("--pause-at", pauseAt,
                   "Headless: go to the background before this frame (may repeat)");
    app.add_option("--resume-at", resumeAt,
                   "Headless: come back from the background before this frame (may repeat, "
                   "each after its --pause-at)");
    app.add_option("--trace", options.tracePath,
                   "Write analytics events and game events as JSON lines to this file");
    app.add_option("--probe", options.probePath,
                   "Write the ball's position, velocity and spin on every frame as JSON lines to "
                   "this file");
    app.add_option("--input", options.inputPath,
                   "Play the pointer and key events of this script (docs/input-script.md)")
        ->check(CLI::ExistingFile);
    app.add_option("--record", options.recordPath,
                   "Write this session's pointer and key events to a script for --input");
    // The default is a text like a typed one, so it shows in the help and goes through the same
    // ParseFill call after the parse.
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
    std::string autoplay, levels;
    // The value is optional, so an empty text can mean either a bare --autoplay or no --autoplay
    // at all. The option's pointer is kept because its count tells the two apart.
    auto* autoplayOption =
        app.add_option("--autoplay", autoplay,
                       "Let the bot play through the pointer, aiming the solver's most forgiving "
                       "shot with an error of this spread (a share of the drag's angle and "
                       "strength ranges, 0 to 1; default 0)")
            ->expected(0, 1);
    app.add_option("--levels", levels,
                   "End the run after this many finished levels and print how they went (1 to " +
                       std::to_string(MAX_LEVELS) + ")");
    CLI::App* generate = app.add_subcommand(
        "generate-stages", "Fill the prebuilt stage table of a scene file from its plans");
    // Writes the same field as the main --scene, but is required here, so this command, which
    // fills the file, does not fall back on the default scene.
    generate->add_option("--scene", options.scenePath, "Scene file to fill")
        ->required()
        ->check(CLI::ExistingFile);
    std::string generateSeed;
    generate->add_option("--seed", generateSeed, "Seed of the draws (0 to 18446744073709551615)");
    CLI::App* solve = app.add_subcommand(
        "solve", "Shoot every angle and pull of a piece headless and tell how often it is won");
    SolveOptions& s = options.solveOptions;
    solve->add_option("--scene", options.scenePath, "Scene file of the pieces")
        ->check(CLI::ExistingFile)
        ->capture_default_str();
    auto* piece = solve->add_option("--piece", s.piece, "Piece template to solve");
    auto* all = solve->add_flag("--all", s.all, "Solve every piece of every pool, print a table");
    // Together with the two exclusions on --levels below, this lets at most one of the three ways
    // to solve be chosen. That at least one is chosen is checked after the parse.
    piece->excludes(all);
    // A flag of the solve command, stored in its own options. It is separate from the game's
    // --levels, which takes a number and is read from a text.
    auto* levelsFlag = solve->add_flag(
        "--levels", s.levels,
        "Print each level's chance to be won at its first attempt (pieces from the shot book, "
        "the others swept)");
    levelsFlag->excludes(piece)->excludes(all);
    solve
        ->add_option("--spread", s.spread,
                     "With --levels: the player's aim error, a share of the angle and pull "
                     "ranges (0 to 1)")
        ->check(CLI::Range(0.0f, 1.0f))
        ->needs(levelsFlag)
        ->capture_default_str();
    // These ranges bound each count alone; the product of angles, pulls and moments has its own
    // limit after the parse.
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
    solve->add_option("--book", s.book,
                      "Keep each solved piece's most forgiving shot in this shot book (the bot's "
                      "is " +
                          std::string(ShotBook::FILE_NAME) + " beside the scene)");
    solve->add_option("--png", s.png,
                      "Write the shot space as a picture (with --all: a folder of pictures)");
    CLI::App* preview = app.add_subcommand(
        "preview", "Play one table piece in a window from its start point; saving one of the "
                   "scene's files reloads it, O shows the solver's picture of it, R replays it");
    preview->add_option("--piece", options.previewPiece, "Piece template to play")->required();
    // The window's own options (--scene, --size, --screenshot, --input) come after it too.
    preview->fallthrough();
    CLI::App* reminders = app.add_subcommand(
        "reminders", "List the scheduled reminders, or show the ones that have come due");
    reminders->add_option("--data-dir", options.dataDir, "Folder of the reminder schedule")
        ->capture_default_str();
    // Shares the clock field with the game's --clock, so code that reads options.clock need not
    // know which of the two was typed.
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
    // The parsed() answers have a meaning only once app.parse has run, and the asset check below
    // depends on these two.
    options.generateStages = generate->parsed();
    options.reminders = reminders->parsed();
    // Only the game itself needs its assets; the tools read their own files.
    if (options.assetDir.empty() && !options.generateStages && !options.reminders) {
        // Only generate-stages and reminders get past an empty folder; solve and preview stop here
        // just as the game does.
        err << "rolvane: the game's assets are missing: looked in " << looked << "\n";
        return 2;
    }
    // The result can be ignored: the text is either the default or one that the option's check has
    // already accepted.
    LocalAdSettings::ParseFill(ads, options.adsFill);
    options.solve = solve->parsed();
    options.preview = preview->parsed();
    // The exclusions above refuse two choices at once; this refuses none at all.
    if (options.solve && s.piece.empty() && !s.all && !s.levels) {
        err << "rolvane solve: name a piece with --piece NAME, solve them all with --all, or "
               "rate the levels with --levels\n";
        return 2;
    }
    // Each count is widened to size_t before multiplying, so the product is not formed in int.
    // 2000 angles by 2000 pulls with one moment is exactly 4000000 and passes; a second moment is
    // too many.
    if (options.solve && size_t(s.angles) * size_t(s.pulls) * size_t(s.moments) > 4000000) {
        err << "rolvane solve: --angles x --pulls x --moments is more than 4000000 shots\n";
        return 2;
    }

    // Shared by the helpers and checks below: whoever finds a fault writes it here first, and
    // bad() then prints it behind the option's name.
    std::string problem;
    auto bad = [&](const char* option) {
        err << "rolvane: " << option << ": " << problem << "\n"
            << "Run with --help for the options.\n";
        return 2;
    };
    // The lower limit differs by caller: 1 for a run's length and the screenshot's frame, 0 for
    // pauses and resumes. The cast is exact because ParseWhole has already capped the value at
    // MAX_FRAMES.
    auto frameNumber = [&](const std::string& text, uint64_t min, long& out) {
        uint64_t value = 0;
        if (!ParseWhole(text, min, uint64_t(MAX_FRAMES), value, problem)) {
            return false;
        }
        out = long(value);
        return true;
    };
    // An empty text leaves the field at its default. For --frames that default is 0, a run without
    // an end, which cannot be typed because the range starts at 1.
    if (!frames.empty() && !frameNumber(frames, 1, options.frames)) {
        return bad("--frames");
    }
    if (!atFrame.empty() && !frameNumber(atFrame, 1, options.screenshotFrame)) {
        return bad("--at-frame");
    }
    // The two --seed options fill separate texts, and only the one belonging to the chosen mode is
    // read.
    const std::string& seedText = options.generateStages ? generateSeed : seed;
    // Without a seed the optional stays unset, which keeps "no seed" apart from a typed seed of 0.
    if (!seedText.empty()) {
        uint64_t value = 0;
        if (!ParseWhole(seedText, 0, UINT64_MAX, value, problem)) {
            return bad("--seed");
        }
        options.seed = value;
    }
    if (autoplayOption->count() > 0) {
        float spread = 0;
        if (!autoplay.empty()) {
            char* end = nullptr;
            // std::strtod sets errno on a range error but does not clear it on success, so an old
            // value would look like a failure.
            errno = 0;
            double value = std::strtod(autoplay.c_str(), &end);
            // Refuses a text with no number, characters left after it, and a range error. The form
            // !(value >= 0) also catches NaN, which value < 0 would let through; infinity falls to
            // value > 1.
            if (end == autoplay.c_str() || *end != '\0' || errno != 0 || !(value >= 0) ||
                value > 1) {
                problem = "expected a spread from 0 to 1 (a share of the drag's ranges, like "
                          "0.02), got '" +
                          Shown(autoplay) + "'";
                return bad("--autoplay");
            }
            spread = float(value);
        }
        // A bare --autoplay stores 0, a bot that aims without error, while an unset optional means
        // no bot.
        options.autoplay = spread;
    }
    if (!levels.empty()) {
        uint64_t value = 0;
        if (!ParseWhole(levels, 1, uint64_t(MAX_LEVELS), value, problem)) {
            return bad("--levels");
        }
        options.levels = long(value);
    }
    if (options.autoplay && !options.inputPath.empty()) {
        err << "rolvane: --autoplay plays the pointer itself; it cannot also play --input\n";
        return 2;
    }
    for (const std::string& text : pauseAt) {
        long frame = 0;
        if (!frameNumber(text, 0, frame)) {
            return bad("--pause-at");
        }
        options.pauseAt.push_back(frame);
    }
    for (const std::string& text : resumeAt) {
        long frame = 0;
        if (!frameNumber(text, 0, frame)) {
            return bad("--resume-at");
        }
        options.resumeAt.push_back(frame);
    }
    // In frame order, pauses and resumes take turns, a pause first; a last pause may stay.
    std::vector<long> pauses = options.pauseAt, resumes = options.resumeAt;
    // The copies are sorted, not the options, so pauseAt and resumeAt stay in the order typed and
    // code that reads them must not expect frame order.
    std::sort(pauses.begin(), pauses.end());
    std::sort(resumes.begin(), resumes.end());
    // Pairs the i-th resume with the i-th pause; the resume must fall strictly between that pause
    // and the next one. Pauses 10 and 50 with a resume at 20 pass, while pauses 10 and 15 with a
    // resume at 20 fail because 15 comes before the resume.
    for (size_t i = 0; i < resumes.size(); ++i) {
        if (i >= pauses.size() || resumes[i] <= pauses[i] ||
            (i + 1 < pauses.size() && pauses[i + 1] <= resumes[i])) {
            problem = "--resume-at " + std::to_string(resumes[i]) +
                      " must come after a --pause-at of an earlier frame, and before the next "
                      "--pause-at";
            return bad("--resume-at");
        }
    }
    // The loop has shown that there are no more resumes than pauses, so only surplus pauses are
    // left to refuse. Pauses 10, 50 and 90 with one resume at 20 get through the loop and stop
    // here, as 3 is more than 2.
    if (pauses.size() > resumes.size() + 1) {
        problem = "each --pause-at but the last needs a --resume-at after it";
        return bad("--pause-at");
    }
    if (!options.headless && (!options.pauseAt.empty() || !options.resumeAt.empty())) {
        err << "rolvane: --pause-at and --resume-at drive a headless run; a window pauses when "
               "it is minimised\n";
        return 2;
    }
    // This second reading cannot fail, since the option's check used the same ParseSize. sizeGiven
    // lets later code tell a typed 540x960 from the default.
    if (!size.empty()) {
        ParseSize(size, options.width, options.height);
        options.sizeGiven = true;
    }
    if (options.headless && !options.screenshotPath.empty()) {
        err << "rolvane: --screenshot draws in a window; drop --headless (with no display, set "
               "SDL_VIDEODRIVER=offscreen)\n";
        return 2;
    }
    // No exit code means that the caller should go on with the run.
    return std::nullopt;
}

// Having no script counts as success and leaves script alone. On failure all the collected
// problems are printed, one to a line, before the total, so that a script can be mended in one go.
bool AppOptions::ReadInputScript(std::vector<ScriptedInput>& script, std::ostream& err) const {
    if (inputPath.empty()) {
        return true;
    }
    std::vector<std::string> problems;
    if (InputScript::Read(inputPath, script, problems)) {
        return true;
    }
    for (const std::string& problem : problems) {
        err << problem << "\n";
    }
    err << "rolvane: the input script " << inputPath << " has " << problems.size()
        << (problems.size() == 1 ? " problem\n" : " problems\n");
    return false;
}

} // namespace rv

#pragma once
// The command line of the rolvane executable.

#include "app/solve/SolveCommand.h"
#include "platform/input/InputScript.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rv {

struct AppOptions {
    // The longest run --frames, --at-frame, --pause-at and --resume-at can name: about 46
    // hours at 60 frames a second.
    static constexpr long MAX_FRAMES = 10'000'000;
    static constexpr long MAX_LEVELS = 100'000;

    bool headless = false;
    long frames = 0; // 0: until the player quits
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string scenePath;
    // The game's assets (fonts, pictures, shaders, the scene), found beside the executable.
    std::string assetDir;
    std::optional<std::string> clock; // "YYYY-MM-DDTHH:MM:SS"
    // Window size in points, from --size WxH.
    int width = 540;
    int height = 960;
    bool sizeGiven = false;
    bool fullscreen = false;
    // Developer switches: the debug key (Q), and a frame-rate counter during play.
    bool debug = false;
    bool showFps = false;
    // The start-up timeline and the slowest frames on the error stream (--timings).
    bool timings = false;
    // How the window smooths edges: "edges", "multisample" or "none".
    std::string antiAliasing = "edges";
    std::string screenshotPath; // empty: none
    long screenshotFrame = 1;
    // Frames at which a headless run goes to the background and comes back.
    std::vector<long> pauseAt;
    std::vector<long> resumeAt;
    // One JSON line per logged analytics event and per game event raised; empty: none.
    std::string tracePath;
    // One JSON line per frame with the ball's position, velocity and spin; empty: none.
    std::string probePath;
    // A script of pointer and key events to play instead of live input; empty: none.
    std::string inputPath;
    // Where to write this session's input as such a script; empty: nowhere.
    std::string recordPath;
    // Chance that an ad load fills, from --ads always|never|fill=P.
    double adsFill = 0.8;
    // Length of rewarded videos and of the interstitial's countdown, from --ad-seconds; unset:
    // the service's own lengths.
    std::optional<float> adSeconds;
    // The autoplay bot's aim error (a share of the drag's ranges), from --autoplay [SPREAD];
    // unset: no bot.
    std::optional<float> autoplay;
    // Finished levels after which the run ends, from --levels N; 0: no such end.
    long levels = 0;
    // `rolvane reminders`: list the scheduled reminders (or, with notifyDue, show the ones that
    // have come due), then quit.
    bool reminders = false;
    bool notifyDue = false;
    // `rolvane generate-stages`: fill the scene's prebuilt stage table, then quit.
    bool generateStages = false;
    // `rolvane preview --piece NAME`: one piece in a window, reloaded when its file is saved.
    bool preview = false;
    std::string previewPiece;
    // `rolvane solve`: sweep the shot space of a piece, then quit.
    bool solve = false;
    SolveOptions solveOptions;

    // Fills the options from argv; on --help or a bad command line returns the exit code
    // (0 or 2) after printing to out/err.
    static std::optional<int> Parse(int argc, char** argv, AppOptions& options, std::ostream& out,
                                    std::ostream& err);
    // A whole number written in decimal digits only (no sign, no exponent) from min to max;
    // else false with what is wrong in problem.
    static bool ParseWhole(const std::string& text, uint64_t min, uint64_t max, uint64_t& out,
                           std::string& problem);
    // "WxH" with both sides from 64 to 8192 pixels.
    static bool ParseSize(const std::string& text, int& width, int& height);
    // $XDG_DATA_HOME/rolvane, else ~/.local/share/rolvane.
    static std::string DefaultDataDir();
    // The --input script, if one was given; false after saying what is wrong with it.
    bool ReadInputScript(std::vector<ScriptedInput>& script, std::ostream& err) const;
};

} // namespace rv

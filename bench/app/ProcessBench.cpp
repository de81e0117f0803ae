// The window figures as a player's machine sees them: whole processes of rolvane, timed and
// measured by the system (user + system time of every thread, peak resident memory), each
// against its goal and, where there is one, against the floor of an empty SDL window with a
// GL ES context on the same driver (rolvane_empty_window). Medians of RUNS runs.
//
// Runs on the display of the environment: under Xvfb (`xvfb-run -a make bench`) as the
// figures in docs/rendering.md were taken, or with SDL's offscreen driver when there is no
// display (its empty window's floor is some 5 MB lower).
//
// CPU per frame is the difference between a 300-frame and a 30-frame screenshot run divided
// by 270, so that start-up drops out and the rasteriser's threads count.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int RUNS = 5;
// Launches are short and vary more with the machine's load.
constexpr int LAUNCH_RUNS = 9;

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double firstSeconds = 0;
};

void UseDisplayOrOffscreen() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string runtime =
            (std::filesystem::temp_directory_path() / "rolvane-bench-runtime").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

// Runs a command to its end with its output thrown away; false when it fails. With
// `appears`, run.firstSeconds is when that file first exists.
bool RunProcess(std::vector<std::string> args, Run& run, const std::string& appears = "") {
    if (!appears.empty()) {
        std::filesystem::remove(appears);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    rusage usage{};
    if (!appears.empty()) {
        while (!std::filesystem::exists(appears) && waitpid(pid, &status, WNOHANG) == 0) {
            usleep(200);
        }
        run.firstSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a command to its end with its standard error read through a pipe; run.firstSeconds
// is when a line holding `line` first came. False when it fails or the line never came.
bool RunUntilLine(std::vector<std::string> args, const std::string& line, Run& run) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string text;
    bool seen = false;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(got));
        if (!seen && text.find(line) != std::string::npos) {
            seen = true;
            run.firstSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    return seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string DataDir() {
    auto dir = std::filesystem::temp_directory_path() / "rolvane-bench-data";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The game to measure: the one built beside the benchmarks, or ROLVANE_BENCH_EXE (to
// measure another build the same way).
std::string Exe() {
    const char* other = std::getenv("ROLVANE_BENCH_EXE");
    return other ? other : ROLVANE_EXE;
}

std::vector<std::string> Game(const std::string& size, std::vector<std::string> more) {
    std::vector<std::string> args = {Exe(),    "--size", size,      "--data-dir",         DataDir(),
                                     "--seed", "1",      "--clock", "2026-12-22T10:00:00"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> Screenshot(const std::string& size, const std::string& aa, int frame) {
    std::string png = (std::filesystem::temp_directory_path() / "rolvane-bench.png").string();
    return Game(size,
                {"--anti-aliasing", aa, "--screenshot", png, "--at-frame", std::to_string(frame)});
}

// Launch until the first frame is on screen (the game's --timings line after its first
// swap), against the goal of 0.15 s and an open-source golf game of the same kind (0.611 s on
// this machine), beside the empty window's first frame (its file appears after its first
// swap). Also launch until the first frame's screenshot is written, which adds reading the
// picture back and encoding it (the figure as first taken).
void BM_LaunchToFirstFrame(benchmark::State& state) {
    UseDisplayOrOffscreen();
    const std::string png =
        (std::filesystem::temp_directory_path() / "rolvane-bench-first.png").string();
    const std::string marker =
        (std::filesystem::temp_directory_path() / "rolvane-bench-first-empty").string();
    const auto shown = Game("540x960", {"--frames", "1", "--timings"});
    const auto screenshot = Game("540x960", {"--screenshot", png, "--at-frame", "1"});
    std::vector<double> game, floor, written;
    for (auto _ : state) {
        Run warm;
        RunUntilLine(shown, "first frame shown", warm);
        for (int i = 0; i < LAUNCH_RUNS; ++i) {
            Run a, b, c;
            if (!RunUntilLine(shown, "first frame shown", a) ||
                !RunProcess({ROLVANE_EMPTY_WINDOW_EXE, "540", "960", "1", marker}, b, marker) ||
                !RunProcess(screenshot, c, png)) {
                state.SkipWithError("a run failed");
                return;
            }
            game.push_back(a.firstSeconds);
            floor.push_back(b.firstSeconds);
            written.push_back(c.firstSeconds);
        }
    }
    double seconds = Median(game);
    state.counters["seconds"] = seconds;
    state.counters["empty_window_s"] = Median(floor);
    state.counters["screenshot_s"] = Median(written);
    state.counters["of_goal_0.15s"] = seconds / 0.15;
    state.counters["of_peer_0.611s"] = seconds / 0.611;
}
BENCHMARK(BM_LaunchToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak memory of a 300-frame run at 540 x 960 against the empty window's over as many
// frames; the goal is at most 15 MB above it (the peer: 38 MB above).
void BM_PeakMemory(benchmark::State& state) {
    UseDisplayOrOffscreen();
    std::vector<double> game, floor;
    for (auto _ : state) {
        for (int i = 0; i < RUNS; ++i) {
            Run a, b;
            if (!RunProcess(Screenshot("540x960", "edges", 300), a) ||
                !RunProcess({ROLVANE_EMPTY_WINDOW_EXE, "540", "960", "300"}, b)) {
                state.SkipWithError("a run failed");
                return;
            }
            game.push_back(a.peakMegabytes);
            floor.push_back(b.peakMegabytes);
        }
    }
    double over = Median(game) - Median(floor);
    state.counters["peak_MB"] = Median(game);
    state.counters["empty_window_MB"] = Median(floor);
    state.counters["over_floor_MB"] = over;
    state.counters["of_goal_15MB"] = over / 15;
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU per frame while the player aims (the first level at rest), with edge smoothing and
// without any, at 540 x 960 (goal 13 ms) and 1080 x 1920 (goal 50 ms, and 60 frames a
// second); the smoothing's goal is at most 1.5 times a frame without it.
void BM_WindowCpuPerFrame(benchmark::State& state) {
    UseDisplayOrOffscreen();
    const std::string size = state.range(0) == 0 ? "540x960" : "1080x1920";
    const double goalMs = state.range(0) == 0 ? 13 : 50;
    std::vector<double> smoothed, plain, wall;
    for (auto _ : state) {
        for (int i = 0; i < RUNS; ++i) {
            for (const char* aa : {"edges", "none"}) {
                Run longRun, shortRun;
                if (!RunProcess(Screenshot(size, aa, 300), longRun) ||
                    !RunProcess(Screenshot(size, aa, 30), shortRun)) {
                    state.SkipWithError("a run failed");
                    return;
                }
                double cpuMs = (longRun.cpuSeconds - shortRun.cpuSeconds) * 1000 / 270;
                (std::string(aa) == "edges" ? smoothed : plain).push_back(cpuMs);
                if (std::string(aa) == "edges") {
                    wall.push_back((longRun.wallSeconds - shortRun.wallSeconds) / 270);
                }
            }
        }
    }
    double cpu = Median(smoothed);
    state.counters["cpu_ms"] = cpu;
    state.counters["cpu_ms_no_aa"] = Median(plain);
    state.counters["aa_ratio_goal_1.5"] = cpu / Median(plain);
    state.counters["of_goal"] = cpu / goalMs;
    state.counters["fps_unpaced"] = 1 / Median(wall);
}
BENCHMARK(BM_WindowCpuPerFrame)
    ->ArgName("size")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

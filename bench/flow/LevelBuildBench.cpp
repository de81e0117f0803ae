// Cost of building a level of the game scene (the restart path: clear, then start), which
// runs inside one frame and must not make it stutter.
#include "app/GameTypes.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

void BM_RestartLevel(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    rv::Engine engine(registry);
    engine.SetRandom(std::make_unique<rv::SeededRandom>(1));
    rv::LoadErrors errors;
    if (!engine.LoadScene(std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json", errors)) {
        state.SkipWithError("the game scene does not load");
        return;
    }
    // Level 1 of the table, or a drawn level past it.
    engine.Store().SetInt(rv::LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, int(state.range(0)));
    engine.Start();
    rv::LevelManager* manager = rv::LevelManager::Instance();
    for (auto _ : state) {
        manager->DeadScreenOnRestart();
        engine.GetScene().ReleaseDestroyed();
    }
}
BENCHMARK(BM_RestartLevel)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A level start as the player meets it: the restart (4 pieces and 2 borders built) and the
// first frames of the new level, which play on with it. Goal: at most 1 ms in all, and no
// frame over 4 ms. Processor time of this thread, so that a busy machine does not count;
// medians over the restarts.
constexpr int RESTARTS = 21;
constexpr int FIRST_FRAMES = 10;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

void BM_LevelStart(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    rv::Engine engine(registry);
    engine.SetRandom(std::make_unique<rv::SeededRandom>(1));
    rv::LoadErrors errors;
    if (!engine.LoadScene(std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json", errors)) {
        state.SkipWithError("the game scene does not load");
        return;
    }
    engine.Start();
    for (int i = 0; i < FIRST_FRAMES; ++i) {
        engine.Frame(FRAME_SECONDS);
    }
    rv::LevelManager* manager = rv::LevelManager::Instance();
    std::vector<double> starts, worst;
    for (auto _ : state) {
        for (int r = 0; r < RESTARTS; ++r) {
            double t0 = ThreadSeconds();
            manager->DeadScreenOnRestart();
            engine.Frame(FRAME_SECONDS);
            double first = ThreadSeconds() - t0;
            double longest = first;
            for (int i = 1; i < FIRST_FRAMES; ++i) {
                double f0 = ThreadSeconds();
                engine.Frame(FRAME_SECONDS);
                longest = std::max(longest, ThreadSeconds() - f0);
            }
            starts.push_back(ThreadSeconds() - t0);
            worst.push_back(longest);
        }
    }
    state.counters["start_ms"] = Median(starts) * 1e3;
    state.counters["start_of_goal_1ms"] = Median(starts) * 1e3 / 1;
    state.counters["worst_frame_ms"] = Median(worst) * 1e3;
    state.counters["worst_frame_of_goal_4ms"] = Median(worst) * 1e3 / 4;
}
BENCHMARK(BM_LevelStart)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Shots the solver plays through the real game, on a medium piece: per second of wall time
// with the given number of shot processes, and per second of one core's time (processor time
// of the sweep and all its shot processes), which holds on any machine and under any load.
#include "app/solve/ShotSweep.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double ProcessorSeconds() {
    double seconds = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return seconds;
}

void BM_SolverSweep(benchmark::State& state) {
    rv::ShotSolver solver(std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json");
    std::string problem;
    if (!solver.Loaded() || !solver.SetPiece("Medium_Bumpers", problem)) {
        state.SkipWithError(("the medium piece cannot be solved: " + problem).c_str());
        return;
    }
    int workers = state.range(0) > 0 ? int(state.range(0)) : rv::ShotSweep::DefaultWorkers();
    const rv::SweepGrid grid{40, 10, 1};
    double shots = 0;
    double processor = ProcessorSeconds();
    for (auto _ : state) {
        rv::SweepResult result;
        if (!rv::ShotSweep::Run(solver, grid, workers, result, problem)) {
            state.SkipWithError(problem.c_str());
            return;
        }
        shots += double(result.shots.size());
    }
    processor = ProcessorSeconds() - processor;
    state.counters["workers"] = workers;
    state.counters["shots_per_second"] = benchmark::Counter(shots, benchmark::Counter::kIsRate);
    state.counters["shots_per_second_per_core"] = processor > 0 ? shots / processor : 0;
    // What 2000 shots take on this many workers, if each had a core to itself.
    state.counters["seconds_for_2000_shots"] =
        processor > 0 ? 2000 * processor / shots / workers : 0;
}
// 0: one worker per core.
BENCHMARK(BM_SolverSweep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

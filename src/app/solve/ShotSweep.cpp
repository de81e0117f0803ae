#include "app/solve/ShotSweep.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rv {

namespace {

// One shot's answer, written by its process into memory shared with the sweep.
struct Slot {
    ShotResult result;
    bool done = false;
};

float Step(float from, float to, int count, int i) {
    return count <= 1 ? from : from + (to - from) * float(i) / float(count - 1);
}

} // namespace

float SweepResult::AngleAt(int a) const {
    return Step(space.minAngle, space.maxAngle, grid.angles, a);
}

float SweepResult::PullAt(int p) const {
    return Step(space.minPull, 1, grid.pulls, p);
}

float SweepResult::MomentAt(int m) const {
    return grid.moments <= 1 ? 0 : space.period * float(m) / float(grid.moments);
}

const ShotResult& SweepResult::At(int moment, int pull, int angle) const {
    return shots[size_t((moment * grid.pulls + pull) * grid.angles + angle)];
}

std::array<double, SHOT_OUTCOME_COUNT> SweepResult::Shares() const {
    std::array<double, SHOT_OUTCOME_COUNT> shares{};
    for (const ShotResult& s : shots) {
        shares[size_t(s.outcome)] += 1;
    }
    for (double& share : shares) {
        share = shots.empty() ? 0 : share / double(shots.size());
    }
    return shares;
}

int ShotSweep::DefaultWorkers() {
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool ShotSweep::Run(ShotSolver& solver, const SweepGrid& grid, int workers, SweepResult& result,
                    std::string& problem) {
    auto started = std::chrono::steady_clock::now();
    result = {};
    result.grid = grid;
    result.space = solver.Space();
    if (result.space.period <= 0) {
        result.grid.moments = 1;
    }
    result.workers = workers > 0 ? workers : DefaultWorkers();
    const SweepGrid& g = result.grid;
    size_t perMoment = size_t(g.angles) * size_t(g.pulls);
    size_t count = perMoment * size_t(g.moments);

    void* memory = mmap(nullptr, count * sizeof(Slot), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        problem = "no memory to share with the shot processes";
        return false;
    }
    Slot* slots = new (memory) Slot[count];

    solver.Restart();
    if (!solver.WaitUntilReady()) {
        munmap(memory, count * sizeof(Slot));
        problem = "the cue never got ready to shoot";
        return false;
    }
    // The world runs forward only, so the moments go in the order of their release frames.
    std::vector<int> order(size_t(g.moments));
    std::iota(order.begin(), order.end(), 0);
    std::vector<long> release(order.size());
    for (int m = 0; m < g.moments; ++m) {
        release[size_t(m)] = solver.ReleaseFrameFor(result.MomentAt(m));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return release[size_t(a)] < release[size_t(b)]; });

    int running = 0;
    bool forkFailed = false;
    auto reapOne = [&] {
        int status = 0;
        if (wait(&status) > 0) {
            --running;
        }
    };
    for (int m : order) {
        solver.RunTo(release[size_t(m)]);
        for (size_t i = 0; i < perMoment && !forkFailed; ++i) {
            while (running >= result.workers) {
                reapOne();
            }
            int pull = int(i) / g.angles;
            int angle = int(i) % g.angles;
            Slot& slot = slots[size_t(m) * perMoment + i];
            pid_t pid = fork();
            if (pid == 0) {
                slot.result = solver.Release(result.AngleAt(angle), result.PullAt(pull));
                slot.done = true;
                // Straight out: no destructors, no flushing of the parent's buffers.
                _exit(0);
            }
            if (pid < 0) {
                forkFailed = true;
                break;
            }
            ++running;
        }
    }
    while (running > 0) {
        reapOne();
    }

    size_t missing = 0;
    result.shots.resize(count);
    for (size_t i = 0; i < count; ++i) {
        missing += slots[i].done ? 0 : 1;
        result.shots[i] = slots[i].result;
    }
    munmap(memory, count * sizeof(Slot));
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (forkFailed || missing > 0) {
        problem = forkFailed ? "could not start a shot process"
                             : std::to_string(missing) + " of " + std::to_string(count) +
                                   " shot processes died before answering";
        return false;
    }
    return true;
}

} // namespace rv

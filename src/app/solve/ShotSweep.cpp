#include "app/solve/ShotSweep.h"

#include <algorithm>
#include <atomic>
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

// How far the workers have got, in memory shared with them.
struct Shared {
    std::atomic<size_t> next[SweepGrid::MAX_MOMENTS] = {};
    std::atomic<bool> failed = false;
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
    if (g.angles < 1 || g.pulls < 1 || g.moments < 1 || g.moments > SweepGrid::MAX_MOMENTS) {
        problem = "a sweep needs at least one angle, pull and moment, and at most " +
                  std::to_string(SweepGrid::MAX_MOMENTS) + " moments";
        return false;
    }
    size_t perMoment = size_t(g.angles) * size_t(g.pulls);
    size_t count = perMoment * size_t(g.moments);

    // Shared with every process: the next shot of each moment to take, and the answers.
    size_t bytes = sizeof(Shared) + count * sizeof(Slot);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        problem = "no memory to share with the shot processes";
        return false;
    }
    Shared* shared = new (memory) Shared;
    Slot* slots = new (static_cast<char*>(memory) + sizeof(Shared)) Slot[count];

    // The world runs forward only, so the moments go in the order of their release frames,
    // on a level that has not run past the first of them.
    std::vector<int> order(size_t(g.moments));
    std::iota(order.begin(), order.end(), 0);
    std::vector<long> release(order.size());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!solver.IsUnplayed() || attempt > 0) {
            solver.Restart();
        }
        if (!solver.WaitUntilReady()) {
            munmap(memory, bytes);
            problem = "the cue never got ready to shoot";
            return false;
        }
        for (int m = 0; m < g.moments; ++m) {
            release[size_t(m)] = solver.ReleaseFrameFor(result.MomentAt(m));
        }
        if (*std::min_element(release.begin(), release.end()) >= solver.FramesSinceCreation()) {
            break;
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return release[size_t(a)] < release[size_t(b)]; });

    // Each worker plays the world on from moment to moment by itself and takes the next
    // shot of the moment until none is left; each shot runs in a copy of the worker.
    std::vector<pid_t> workerIds;
    for (int w = 0; w < result.workers; ++w) {
        pid_t worker = fork();
        if (worker < 0) {
            shared->failed = true;
            break;
        }
        if (worker > 0) {
            workerIds.push_back(worker);
            continue;
        }
        for (int m : order) {
            solver.RunTo(release[size_t(m)]);
            for (;;) {
                size_t i = shared->next[m].fetch_add(1);
                if (i >= perMoment || shared->failed) {
                    break;
                }
                Slot& slot = slots[size_t(m) * perMoment + i];
                pid_t shot = fork();
                if (shot == 0) {
                    slot.result = solver.Release(result.AngleAt(int(i) % g.angles),
                                                 result.PullAt(int(i) / g.angles));
                    slot.done = true;
                    // Straight out: no destructors, no flushing of the parent's buffers.
                    _exit(0);
                }
                if (shot < 0) {
                    shared->failed = true;
                    break;
                }
                int status = 0;
                waitpid(shot, &status, 0);
            }
        }
        _exit(0);
    }
    for (pid_t worker : workerIds) {
        int status = 0;
        waitpid(worker, &status, 0);
    }
    bool forkFailed = shared->failed;

    size_t missing = 0;
    result.shots.resize(count);
    for (size_t i = 0; i < count; ++i) {
        missing += slots[i].done ? 0 : 1;
        result.shots[i] = slots[i].result;
    }
    munmap(memory, bytes);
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

/*
 * Writes timing lines to a stream, and does nothing when that stream is null. Marks give wall time
 * since the start, while frames are measured in CPU time of the calling thread, between BeginFrame
 * and EndFrame. EndFrame keeps the running maxima that PrintFrames reports at the end.
 */
#include "app/RunTimings.h"

#include <cstdio>
#include <ctime>

namespace rv {

namespace {

constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;

} // namespace

RunTimings::RunTimings(std::ostream* out, Clock::time_point start) : out_(out), start_(start) {}

void RunTimings::Mark(const std::string& what) {
    Mark(what, Now());
}

// A moment 12.34 ms after the start prints as 12.3 ms, padded so the names line up.
void RunTimings::Mark(const std::string& what, Clock::time_point at) {
    if (!out_) {
        return;
    }
    char line[32];
    std::snprintf(line, sizeof line, "%8.1f ms  ",
                  std::chrono::duration<double, std::milli>(at - start_).count());
    *out_ << "timings: " << line << what << "\n" << std::flush;
}

void RunTimings::Note(const std::string& what) {
    if (out_) {
        *out_ << "timings: " << what << "\n" << std::flush;
    }
}

// Time spent asleep or blocked does not count, and two readings compare only when taken on the
// same thread.
double RunTimings::ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void RunTimings::BeginFrame() {
    if (out_) {
        frameStartCpu_ = ThreadCpuMilliseconds();
    }
}

void RunTimings::EndFrame(long frame) {
    if (!out_) {
        return;
    }
    double spent = ThreadCpuMilliseconds() - frameStartCpu_;
    ++frames_;
    if (frame > 1 && spent > FRAME_BUDGET_MS) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "timings: frame %ld took %.1f ms of main-thread CPU, over a 60 Hz frame\n",
                      frame, spent);
        *out_ << line << std::flush;
    }
    // The strict comparison keeps the earliest of equally slow frames.
    if (spent > worst_) {
        worst_ = spent;
        worstFrame_ = frame;
    }
    if (frame > 1 && spent > worstAfterFirst_) {
        worstAfterFirst_ = spent;
        worstAfterFirstFrame_ = frame;
    }
}

// After a single frame the second figure is still 0.0 ms (frame 0).
void RunTimings::PrintFrames() {
    if (!out_ || frames_ == 0) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "timings: %ld frames; slowest %.1f ms of main-thread CPU (frame %ld), after the "
                  "first %.1f ms (frame %ld)\n",
                  frames_, worst_, worstFrame_, worstAfterFirst_, worstAfterFirstFrame_);
    *out_ << line << std::flush;
}

} // namespace rv

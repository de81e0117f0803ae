#pragma once
// `--timings`: the start-up as a timeline on the error stream, each step in milliseconds
// since the run began (main); after the first, every frame that took the main thread more
// CPU time than a 60 Hz frame lasts; and when the run ends its slowest frames, so that work
// moved out of the way of the first frame can be seen not to come back as a hitch later.

#include <chrono>
#include <ostream>
#include <string>

namespace rv {

class RunTimings {
public:
    using Clock = std::chrono::steady_clock;

    // Writes to `out` with times since `start`; with nullptr it records nothing.
    RunTimings(std::ostream* out, Clock::time_point start);

    bool On() const { return out_ != nullptr; }
    static Clock::time_point Now() { return Clock::now(); }
    // One line of the timeline: now, or at a moment taken earlier (on another thread).
    void Mark(const std::string& what);
    void Mark(const std::string& what, Clock::time_point at);
    // A line of its own, with no time (what the steps ran on, say).
    void Note(const std::string& what);

    // Around each frame of the window's loop, on its thread.
    void BeginFrame();
    void EndFrame(long frame);
    // The slowest frame, and the slowest after the first.
    void PrintFrames();

    double WorstFrameMilliseconds() const { return worst_; }

private:
    static double ThreadCpuMilliseconds();

    std::ostream* out_;
    Clock::time_point start_;
    double frameStartCpu_ = 0;
    double worst_ = 0, worstAfterFirst_ = 0;
    long worstFrame_ = 0, worstAfterFirstFrame_ = 0, frames_ = 0;
};

} // namespace rv

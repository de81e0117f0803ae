#pragma once
// Reports every raise of the game's class-wide events to the trace. It is the one place that
// lists them: a new class-wide event gets a line in EventTrace.cpp.

namespace rv {

class TraceSink;

class EventTrace {
public:
    // Subscribes first, before the scene loads, so each event's line precedes what its
    // handlers log.
    explicit EventTrace(TraceSink& sink);
    ~EventTrace();
    EventTrace(const EventTrace&) = delete;
    EventTrace& operator=(const EventTrace&) = delete;

private:
    template <auto* E, class... A> void Record(A... args);
    void Hook(bool subscribe);

    TraceSink& sink_;
};

} // namespace rv

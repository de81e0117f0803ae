#pragma once
// The local date and time as the game sees it; replaceable in tests and headless runs.

#include <cstdint>
#include <string>

namespace rv {

struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    // Seconds since 1970-01-01 00:00:00 of this calendar time (no zone applied).
    int64_t ToSeconds() const;
    static DateTime FromSeconds(int64_t seconds);
    // "YYYY-MM-DDTHH:MM:SS"; false when the text is not such a time.
    static bool Parse(const std::string& text, DateTime& out);
    std::string ToString() const;
};

class LocalTime {
public:
    virtual ~LocalTime() = default;
    virtual DateTime Now() const = 0;
    // The same moment as seconds since 1970-01-01 00:00:00 of the local calendar, with the
    // fraction of the current second, for spans measured finer than whole seconds.
    virtual double NowSeconds() const { return double(Now().ToSeconds()); }
    // Called once per frame with the unscaled frame time.
    virtual void Advance(double /*seconds*/) {}
};

// The machine's local clock.
class SystemLocalTime : public LocalTime {
public:
    DateTime Now() const override;
    double NowSeconds() const override;
};

// Starts at a given time and moves only with the frames, so runs replay exactly.
class SteppedLocalTime : public LocalTime {
public:
    explicit SteppedLocalTime(DateTime start) : seconds_(double(start.ToSeconds())) {}
    DateTime Now() const override { return DateTime::FromSeconds(int64_t(seconds_)); }
    double NowSeconds() const override { return seconds_; }
    void Advance(double seconds) override { seconds_ += seconds; }
    void Set(DateTime t) { seconds_ = double(t.ToSeconds()); }

private:
    double seconds_;
};

} // namespace rv

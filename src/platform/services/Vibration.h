#pragma once
// The device's vibrator. Off until the game switches it on; while off a request does
// nothing at all. Every request made while on is recorded with its length, and handed to the
// output (a controller rumble in the window build; nothing headless).

#include <functional>
#include <vector>

namespace rv {

class Vibration {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    void Vibrate(int milliseconds);

    // Lengths in milliseconds of the vibrations made while enabled, oldest first.
    const std::vector<int>& Requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }
    void SetOutput(std::function<void(int)> output) { output_ = std::move(output); }

private:
    bool enabled_ = false;
    std::vector<int> requests_;
    std::function<void(int)> output_;
};

} // namespace rv

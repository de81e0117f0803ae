#pragma once
// The device's vibrator. Off until the game switches it on; while off a request does
// nothing at all. The latest requests made while on are recorded with their lengths, and handed to
// the output (a controller rumble in the window build; nothing headless).

#include "platform/core/RecentList.h"

#include <functional>
#include <vector>

namespace rv {

class Vibration {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    void Vibrate(int milliseconds);

    static constexpr std::size_t KEPT_REQUESTS = 256;
    // Lengths in milliseconds of the latest vibrations made while enabled, oldest first.
    const std::vector<int>& Requests() const { return requests_.Items(); }
    void ClearRequests() { requests_.Clear(); }
    void SetOutput(std::function<void(int)> output) { output_ = std::move(output); }

private:
    bool enabled_ = false;
    RecentList<int, KEPT_REQUESTS> requests_;
    std::function<void(int)> output_;
};

} // namespace rv

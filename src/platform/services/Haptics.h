#pragma once
// Haptic pulses for the device's haptic engine. Off until the game switches it on; while off
// a request does nothing at all. The latest requests made while on are recorded, so that tests read
// what the game asked for, and handed to the output (a controller rumble in the window
// build; nothing headless).

#include "platform/core/RecentList.h"

#include <functional>
#include <vector>

namespace rv {

enum class HapticPulse { Light, Heavy, Success, Selection };

class Haptics {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    void Play(HapticPulse pulse);
    void LightImpact() { Play(HapticPulse::Light); }
    void HeavyImpact() { Play(HapticPulse::Heavy); }
    void Success() { Play(HapticPulse::Success); }
    void Selection() { Play(HapticPulse::Selection); }

    static constexpr std::size_t KEPT_REQUESTS = 256;
    // The latest pulses played while enabled, oldest first.
    const std::vector<HapticPulse>& Requests() const { return requests_.Items(); }
    void ClearRequests() { requests_.Clear(); }
    void SetOutput(std::function<void(HapticPulse)> output) { output_ = std::move(output); }

private:
    bool enabled_ = false;
    RecentList<HapticPulse, KEPT_REQUESTS> requests_;
    std::function<void(HapticPulse)> output_;
};

} // namespace rv

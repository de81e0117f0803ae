#pragma once
// Haptic pulses for the device's haptic engine. Off until the game switches it on; while off
// a request does nothing at all. Every request made while on is recorded, so that tests read
// what the game asked for, and handed to the output (a controller rumble in the window
// build; nothing headless).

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

    // Pulses played while enabled, oldest first.
    const std::vector<HapticPulse>& Requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }
    void SetOutput(std::function<void(HapticPulse)> output) { output_ = std::move(output); }

private:
    bool enabled_ = false;
    std::vector<HapticPulse> requests_;
    std::function<void(HapticPulse)> output_;
};

} // namespace rv

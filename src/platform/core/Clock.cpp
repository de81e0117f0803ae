/*
 * Clips a frame's real time before scaling it: with the default maximum, a one-second stall at
 * scale 0.5 advances game time by 1/6 second.
 */
#include "platform/core/Clock.h"

#include <algorithm>

namespace rv {

void Clock::Advance(float unscaledSeconds) {
    unscaledDeltaTime_ = std::clamp(unscaledSeconds, 0.0f, maximumDeltaTime);
    deltaTime_ = held ? 0.0f : unscaledDeltaTime_ * std::max(timeScale, 0.0f);
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
}

} // namespace rv

#include "ui/showFPS.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// A steady 60 frames a second averages to a hair over 60 in floats; rounding that up must
// still read 60.
constexpr float ROUNDING_SLACK = 1e-3f;
// A frame time scaled down to almost nothing must not overflow the text.
constexpr double MAXIMUM_RATE = 1e9;

} // namespace

void showFPS::Load(FieldReader& reader) {
    reader.Read("fpsText", fpsText);
    reader.Read("onlyWithShowFps", onlyWithShowFps);
}

std::string showFPS::RateText(float smoothedSeconds) {
    if (!(smoothedSeconds > 0)) {
        return {};
    }
    double rate = std::min(std::ceil(1.0 / double(smoothedSeconds) - ROUNDING_SLACK), MAXIMUM_RATE);
    return std::to_string(static_cast<long long>(rate));
}

void showFPS::OnStart() {
    if (onlyWithShowFps && !GetEngine().developer.showFps) {
        Object().SetActive(false);
    }
}

void showFPS::OnUpdate() {
    float frame = GetEngine().clock.DeltaTime();
    if (!(frame > 0)) {
        return;
    }
    deltaTime += (frame - deltaTime) * SMOOTHING;
    if (Text* text = fpsText.Get()) {
        text->text = RateText(deltaTime);
    }
}

} // namespace rv

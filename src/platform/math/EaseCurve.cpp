/*
 * Evaluates a float curve through sorted key points. Presets and callers both build through the
 * sorting constructor, and Evaluate relies on that order to find the two keys around a time. It
 * then blends their values and slopes with a cubic Hermite; a slope the key doesn't give is
 * derived from neighbouring keys at each evaluation.
 */
#include "platform/math/EaseCurve.h"

#include <algorithm>

namespace rv {

EaseCurve::EaseCurve() : EaseCurve(EaseOut()) {}

EaseCurve::EaseCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order: the first ends the segment on the
    // left and the second starts the one on the right, which makes a step.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

EaseCurve EaseCurve::Linear() {
    return EaseCurve({{0, 0, 1.0f, 1.0f}, {1, 1, 1.0f, 1.0f}});
}
// Hermite with slopes 0 and 2 gives t^2 exactly; 2 and 0 gives t(2 - t).
EaseCurve EaseCurve::EaseIn() {
    return EaseCurve({{0, 0, 0.0f, 0.0f}, {1, 1, 2.0f, 2.0f}});
}
EaseCurve EaseCurve::EaseOut() {
    return EaseCurve({{0, 0, 2.0f, 2.0f}, {1, 1, 0.0f, 0.0f}});
}
EaseCurve EaseCurve::EaseInOut() {
    return EaseCurve({{0, 0, 0.0f, 0.0f}, {1, 1, 0.0f, 0.0f}});
}

std::optional<EaseCurve> EaseCurve::Preset(std::string_view name) {
    if (name == "linear") {
        return Linear();
    }
    if (name == "easeIn") {
        return EaseIn();
    }
    if (name == "easeOut") {
        return EaseOut();
    }
    if (name == "easeInOut") {
        return EaseInOut();
    }
    return std::nullopt;
}

float EaseCurve::AutoSlope(size_t i) const {
    size_t n = keys_.size();
    auto slope = [&](size_t a, size_t b) {
        float dt = keys_[b].time - keys_[a].time;
        return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
    };
    if (n < 2) {
        return 0;
    }
    if (i == 0) {
        return slope(0, 1);
    }
    if (i == n - 1) {
        return slope(n - 2, n - 1);
    }
    // An unweighted mean of the slopes on both sides: keys (0,0), (1,1), (3,1) give the middle one
    // (1 + 0) / 2 = 0.5.
    return 0.5f * (slope(i - 1, i) + slope(i, i + 1));
}

float EaseCurve::OutSlope(size_t i) const {
    return keys_[i].outTangent ? *keys_[i].outTangent : AutoSlope(i);
}

float EaseCurve::InSlope(size_t i) const {
    return keys_[i].inTangent ? *keys_[i].inTangent : AutoSlope(i);
}

float EaseCurve::Evaluate(float t) const {
    if (keys_.empty()) {
        return 0;
    }
    if (t <= keys_.front().time) {
        return keys_.front().value;
    }
    if (t >= keys_.back().time) {
        return keys_.back().value;
    }
    size_t i = 1;
    while (keys_[i].time < t) {
        ++i;
    }
    const CurveKey& a = keys_[i - 1];
    const CurveKey& b = keys_[i];
    float dt = b.time - a.time;
    if (dt <= 0) {
        return b.value;
    }
    float s = (t - a.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Slopes are per unit of time while s runs 0 to 1, hence the factor dt. EaseOut at 0.5: 0.125
    // * 2 + 0.5 * 1 = 0.75.
    return h00 * a.value + h10 * dt * OutSlope(i - 1) + h01 * b.value + h11 * dt * InSlope(i);
}

} // namespace rv

#pragma once
// A float-to-float curve given by key points: Hermite between keys, clamped outside them.
// Used as the ease of tweens (normalised time to progress) and evaluated directly.

#include <optional>
#include <string_view>
#include <vector>

namespace rv {

struct CurveKey {
    float time = 0;
    float value = 0;
    // Slopes at the key; when absent they follow the neighbouring keys.
    std::optional<float> inTangent;
    std::optional<float> outTangent;
};

class EaseCurve {
public:
    // The library's default ease: quadratic ease-out.
    EaseCurve();
    explicit EaseCurve(std::vector<CurveKey> keys);

    static EaseCurve Linear();
    static EaseCurve EaseIn();
    static EaseCurve EaseOut();
    static EaseCurve EaseInOut();
    // "linear", "easeIn", "easeOut", "easeInOut"; nullopt for other names.
    static std::optional<EaseCurve> Preset(std::string_view name);

    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return keys_; }

private:
    float OutSlope(size_t i) const;
    float InSlope(size_t i) const;
    float AutoSlope(size_t i) const;

    std::vector<CurveKey> keys_;
};

// The authored timing of one animation.
struct AnimationInfo {
    float duration = 1; // seconds
    EaseCurve curve = EaseCurve::Linear();
};

} // namespace rv

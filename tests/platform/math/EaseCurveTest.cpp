/*
 * Compares curves, which join keys of time and value by cubic segments, with results worked out by
 * hand. A key can carry its own slopes or leave them empty, in which case the curve derives them
 * from the neighbouring keys. The tests cover the named presets, explicit slopes, times outside
 * the keys, and several keys given out of order.
 */
#include "platform/math/EaseCurve.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using rv::CurveKey;
using rv::EaseCurve;

// A key whose slopes follow its neighbours.
CurveKey Key(float time, float value) {
    return {time, value, std::nullopt, std::nullopt};
}

TEST(EaseCurve, PresetsFollowTheirFormulas) {
    struct Case {
        const char* name;
        EaseCurve curve;
        std::function<float(float)> formula;
    };
    const Case cases[] = {
        {"linear", EaseCurve::Linear(), [](float t) { return t; }},
        {"easeIn", EaseCurve::EaseIn(), [](float t) { return t * t; }},
        {"easeOut", EaseCurve::EaseOut(), [](float t) { return t * (2 - t); }},
        {"easeInOut", EaseCurve::EaseInOut(), [](float t) { return t * t * (3 - 2 * t); }},
        {"default", EaseCurve{}, [](float t) { return t * (2 - t); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
            EXPECT_NEAR(k.curve.Evaluate(t), k.formula(t), 1e-5f) << "t=" << t;
        }
        // Preset returns an optional, so a row whose name is not a preset skips this comparison.
        if (auto named = EaseCurve::Preset(k.name)) {
            EXPECT_NEAR(named->Evaluate(0.3f), k.formula(0.3f), 1e-5f);
        }
    }
    EXPECT_FALSE(EaseCurve::Preset("bounce").has_value());
}

TEST(EaseCurve, ExplicitTangentsSetTheSlopes) {
    // Steep start, flat arrival: the Hermite segment gives 4*0.125 + 0.5 at the middle.
    EaseCurve curve({{0, 0, std::nullopt, 4.0f}, {1, 1, 0.0f, std::nullopt}});
    EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f, 1e-5f);
    const float h = 1e-3f;
    // Slopes are measured as differences over a small step. This curve is 4t - 5t² + 2t³, so the
    // first quotient is about 3.995 and the last about -0.001, both within 0.02.
    EXPECT_NEAR(curve.Evaluate(h) / h, 4.0f, 0.02f);
    EXPECT_NEAR((curve.Evaluate(1) - curve.Evaluate(1 - h)) / h, 0.0f, 0.02f);
}

TEST(EaseCurve, HoldsItsEndValuesOutsideTheKeys) {
    EaseCurve curve({Key(0.2f, 0.5f), Key(0.8f, 2.0f)});
    EXPECT_FLOAT_EQ(curve.Evaluate(-3), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 2.0f);

    // With one key there is no segment to interpolate, and its value holds everywhere.
    EaseCurve single({Key(0.5f, 3.0f)});
    EXPECT_FLOAT_EQ(single.Evaluate(0), 3.0f);
    EXPECT_FLOAT_EQ(single.Evaluate(1), 3.0f);
}

// The value midway between two keys one unit apart is their mean plus an eighth of the difference
// of the slopes. From (0, 0) to (1, 1) with slopes 1 and 0 that is 0.5 + 0.125 = 0.625.
TEST(EaseCurve, MultiKeyCurvePassesThroughItsKeys) {
    // Given out of order on purpose: the curve sorts its keys.
    const std::vector<CurveKey> keys = {Key(2, 0), Key(0, 0), Key(1, 1), Key(3, 5)};
    EaseCurve curve(keys);
    for (const CurveKey& k : keys) {
        EXPECT_FLOAT_EQ(curve.Evaluate(k.time), k.value) << "t=" << k.time;
    }
    // Automatic slopes: 1 at the first key, 0 at the peak (mean of +1 and -1).
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.625f, 1e-5f);
}

} // namespace

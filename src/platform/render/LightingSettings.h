#pragma once
// The "settings.lighting" block: one directional light plus an ambient term.

#include "platform/math/Math.h"

namespace rv {

class FieldReader;

struct LightingSettings {
    // The way the light travels, world space; normalised on load.
    Vec3 direction = Vec3{-0.35f, -1.0f, 0.55f}.Normalized();
    Rgba color{1, 1, 1, 1};
    float intensity = 0.75f;
    Rgba ambient{0.55f, 0.57f, 0.62f, 1};
    // Soft shadows of the casting materials on the felt: their colour (alpha is how dark),
    // the height of the felt, the width of their soft edge, how high above the felt a caster
    // may rise before its shadow is gone, how far below it one may sink (into a pocket), and
    // how much of the light's slant pushes them aside (world units, 0..1).
    Rgba shadowColor{0.04f, 0.06f, 0.1f, 0.38f};
    float shadowPlaneHeight = 0;
    float shadowSoftness = 0.07f;
    float shadowFadeHeight = 2.5f;
    float shadowSinkDepth = 0.15f;
    float shadowLean = 1;

    void Load(FieldReader& reader);
};

} // namespace rv

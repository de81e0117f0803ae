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

    void Load(FieldReader& reader);
};

} // namespace rv

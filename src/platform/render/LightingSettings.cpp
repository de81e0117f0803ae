/*
 * Reads the lighting block into the struct's fields, then checks what the ranged reads leave open:
 * the light direction and the intensity. A bad value is reported through the reader and replaced
 * by a usable one, so loading carries on.
 */
#include "platform/render/LightingSettings.h"

#include "platform/core/FieldReader.h"

namespace rv {

void LightingSettings::Load(FieldReader& reader) {
    reader.Read("direction", direction);
    reader.Read("color", color);
    reader.Read("intensity", intensity);
    reader.Read("ambient", ambient);
    reader.Read("shadowColor", shadowColor);
    reader.Read("shadowPlaneHeight", shadowPlaneHeight);
    reader.ReadAtLeast("shadowSoftness", shadowSoftness, 0.0f);
    reader.ReadAbove("shadowFadeHeight", shadowFadeHeight, 0.0f);
    reader.ReadAbove("shadowSinkDepth", shadowSinkDepth, 0.0f);
    reader.ReadBetween("shadowLean", shadowLean, 0.0f, 1.0f);
    // Tested before normalising, which would divide by a length near zero. The limit is on the
    // squared length, so it stands for a length of 1e-6.
    if (direction.SqrLength() < 1e-12f) {
        reader.Error("direction", "must not be zero");
        direction = {0, -1, 0};
    }
    direction = direction.Normalized();
    if (intensity < 0) {
        reader.Error("intensity", "must be 0 or more");
        intensity = 0;
    }
}

} // namespace rv

#include "platform/render/LightingSettings.h"

#include "platform/core/FieldReader.h"

namespace rv {

void LightingSettings::Load(FieldReader& reader) {
    reader.Read("direction", direction);
    reader.Read("color", color);
    reader.Read("intensity", intensity);
    reader.Read("ambient", ambient);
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

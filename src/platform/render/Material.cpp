/*
 * Reads a material's fields, then reports specular below 0 or shininess below 1 and raises it to
 * that limit.
 */
#include "platform/render/Material.h"

#include "platform/core/FieldReader.h"

namespace rv {

void Material::Load(FieldReader& reader) {
    reader.Read("color", color);
    reader.Read("emission", emission);
    reader.Read("unlit", unlit);
    reader.Read("specular", specular);
    reader.Read("shininess", shininess);
    reader.Read("additive", additive);
    reader.Read("castShadow", castShadow);
    if (specular < 0) {
        reader.Error("specular", "must be 0 or more");
        specular = 0;
    }
    // Checked after every field is read, so one load can report both this and a bad specular.
    if (shininess < 1) {
        reader.Error("shininess", "must be at least 1");
        shininess = 1;
    }
}

} // namespace rv

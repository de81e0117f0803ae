#include "platform/physics/PhysicsMaterial.h"

#include "platform/core/FieldReader.h"

namespace rv {

void PhysicsMaterial::Load(FieldReader& reader) {
    reader.ReadAtLeast("friction", friction, 0.0f);
    reader.ReadBetween("bounce", bounce, 0.0f, 1.0f);
    reader.ReadAtLeast("rollingFriction", rollingFriction, 0.0f);
}

} // namespace rv

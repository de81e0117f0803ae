/*
 * Loads a surface's friction, bounce and rolling friction, reporting each out-of-range value and
 * replacing it with a fallback.
 */
#include "platform/PhysicsMaterial.h"

#include "platform/FieldReader.h"

namespace rv {

void PhysicsMaterial::Load(FieldReader& reader) {
    reader.Read("friction", friction);
    reader.Read("bounce", bounce);
    reader.Read("rollingFriction", rollingFriction);
    if (friction < 0) {
        reader.Error("friction", "must not be negative");
        friction = 0.5f;
    }
    // Both ends are allowed: 0 and 1 pass, while 1.2 is reported and becomes 0.
    if (bounce < 0 || bounce > 1) {
        reader.Error("bounce", "must lie between 0 and 1");
        bounce = 0;
    }
    if (rollingFriction < 0) {
        reader.Error("rollingFriction", "must not be negative");
        rollingFriction = 0;
    }
}

} // namespace rv

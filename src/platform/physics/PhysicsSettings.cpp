/*
 * Reads the scene's physics settings, which PhysicsWorld applies at the start of every step.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/core/FieldReader.h"

namespace rv {

void PhysicsSettings::Load(FieldReader& reader) {
    reader.Read("gravity", gravity);
    reader.ReadBetween("solverIterations", solverIterations, 1, 100);
    reader.ReadAtLeast("sleepLinearSpeed", sleepLinearSpeed, 0.0f);
    reader.ReadAtLeast("sleepAngularSpeed", sleepAngularSpeed, 0.0f);
    reader.ReadAtLeast("sleepTime", sleepTime, 0.0f);
    reader.ReadAtLeast("restContactDistance", restContactDistance, 0.0f);
    // When this differs from the world's copy, every collider is queued for a fresh sync.
    reader.Read("defaultMaterial", defaultMaterial);
}

} // namespace rv

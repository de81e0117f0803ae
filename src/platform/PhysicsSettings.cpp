/*
 * Loads the world-wide physics settings. Every field is read first; then the solver count, the
 * sleep thresholds and the rest distance are range-checked, and a bad value is reported and
 * replaced, so one load can report several problems. Gravity and the default material are taken as
 * read.
 */
#include "platform/PhysicsSettings.h"

#include "platform/FieldReader.h"

namespace rv {

void PhysicsSettings::Load(FieldReader& reader) {
    reader.Read("gravity", gravity);
    reader.Read("solverIterations", solverIterations);
    reader.Read("sleepLinearSpeed", sleepLinearSpeed);
    reader.Read("sleepAngularSpeed", sleepAngularSpeed);
    reader.Read("sleepTime", sleepTime);
    reader.Read("restContactDistance", restContactDistance);
    reader.Read("defaultMaterial", defaultMaterial);
    // 1 and 100 both pass; 0 or 101 is reported and becomes 10.
    if (solverIterations < 1 || solverIterations > 100) {
        reader.Error("solverIterations", "must lie between 1 and 100");
        solverIterations = 10;
    }
    if (sleepLinearSpeed < 0) {
        reader.Error("sleepLinearSpeed", "must not be negative");
        sleepLinearSpeed = 0.05f;
    }
    if (sleepAngularSpeed < 0) {
        reader.Error("sleepAngularSpeed", "must not be negative");
        sleepAngularSpeed = 0.1f;
    }
    if (sleepTime < 0) {
        reader.Error("sleepTime", "must not be negative");
        sleepTime = 0.5f;
    }
    if (restContactDistance < 0) {
        reader.Error("restContactDistance", "must not be negative");
        restContactDistance = 0.005f;
    }
}

} // namespace rv

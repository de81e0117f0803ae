#pragma once
// The "settings.physics" block of a scene file. The step length itself is
// settings.time.fixedTimeStep.

#include "platform/math/Math.h"
#include "platform/physics/PhysicsMaterial.h"

namespace rv {

class FieldReader;

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0}; // world units per second squared
    int solverIterations = 10;
    // A body below both speeds for sleepTime seconds falls asleep, and only then reads a
    // velocity of exactly 0.
    float sleepLinearSpeed = 0.05f; // world units per second
    float sleepAngularSpeed = 0.1f; // radians per second
    float sleepTime = 0.5f;         // seconds
    // A body placed with no velocity this close above a support sleeps at once (world units).
    float restContactDistance = 0.005f;
    // The surface of colliders that name no material.
    PhysicsMaterial defaultMaterial;

    void Load(FieldReader& reader);
};

} // namespace rv

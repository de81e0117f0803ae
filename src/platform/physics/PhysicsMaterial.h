#pragma once
// A surface of the table, authored in "resources.physicsMaterials" and named by colliders.
// Where two surfaces meet, Bullet multiplies their frictions and their bounces; the rolling
// friction of one is weighed by the friction of the other.

namespace rv {

class FieldReader;

struct PhysicsMaterial {
    float friction = 0.5f;
    float bounce = 0;          // 0 keeps nothing of the approach speed, 1 keeps it all
    float rollingFriction = 0; // brakes rolling; a ball needs it to come to rest

    void Load(FieldReader& reader);
};

} // namespace rv

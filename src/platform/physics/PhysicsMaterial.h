#pragma once
#include <optional>

// A surface of the table, authored in "resources.physicsMaterials" and named by colliders.
// Where two surfaces meet, their frictions combine by one rule and their bounces by another:
// each material names its rule, and of two different rules the later in the list below wins
// (average < minimum < multiply < maximum), as level designers know it from other engines.
// The rolling friction of one surface is weighed by the friction of the other.

namespace rv {

class FieldReader;

enum class PhysicsCombine { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float friction = 0.5f;
    float bounce = 0;          // 0 keeps nothing of the approach speed, 1 keeps it all
    float rollingFriction = 0; // brakes rolling; a ball needs it to come to rest
    PhysicsCombine frictionCombine = PhysicsCombine::Average;
    PhysicsCombine bounceCombine = PhysicsCombine::Average;
    // When set, a ball bounces off this surface with its whole horizontal motion: the part
    // into the surface returned at the pair's bounce, the part along it gripped (this share of
    // the speed the bounce turns around is taken from it, as friction would, never more than
    // there is) and its roll bounced the same way, so that it leaves rolling on its new line.
    std::optional<float> bounceFriction;

    void Load(FieldReader& reader);
    bool operator==(const PhysicsMaterial&) const = default;
};

// The rule that applies where surfaces of rules a and b meet.
PhysicsCombine Stronger(PhysicsCombine a, PhysicsCombine b);
// x and y combined by the rule.
float Combine(PhysicsCombine rule, float x, float y);

} // namespace rv

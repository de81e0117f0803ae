/*
 * Reads a surface's numbers and rules, and settles how two surfaces meet: Stronger picks one rule
 * for the pair, then Combine applies it to their values.
 */
#include "platform/physics/PhysicsMaterial.h"

#include "platform/core/FieldReader.h"

#include <algorithm>

namespace rv {

void PhysicsMaterial::Load(FieldReader& reader) {
    reader.ReadAtLeast("friction", friction, 0.0f);
    reader.ReadBetween("bounce", bounce, 0.0f, 1.0f);
    reader.ReadAtLeast("rollingFriction", rollingFriction, 0.0f);
    // Presence alone switches on the whole-ball bounce, so an authored 0 differs from an absent
    // field.
    if (reader.Has("bounceFriction")) {
        float grip = 0;
        reader.ReadAtLeast("bounceFriction", grip, 0.0f);
        bounceFriction = grip;
    }
    const std::initializer_list<std::pair<const char*, PhysicsCombine>> rules{
        {"average", PhysicsCombine::Average},
        {"minimum", PhysicsCombine::Minimum},
        {"multiply", PhysicsCombine::Multiply},
        {"maximum", PhysicsCombine::Maximum}};
    reader.ReadEnum("frictionCombine", frictionCombine, rules);
    reader.ReadEnum("bounceCombine", bounceCombine, rules);
}

PhysicsCombine Stronger(PhysicsCombine a, PhysicsCombine b) {
    // Relies on the enum's declaration order, which ranks the rules; reordering it changes which
    // one wins.
    return std::max(a, b);
}

float Combine(PhysicsCombine rule, float x, float y) {
    // For 0.4 and 0.5: minimum 0.4, multiply 0.2, maximum 0.5, average 0.45.
    switch (rule) {
    case PhysicsCombine::Minimum:
        return std::min(x, y);
    case PhysicsCombine::Multiply:
        return x * y;
    case PhysicsCombine::Maximum:
        return std::max(x, y);
    case PhysicsCombine::Average:
        break;
    }
    return (x + y) / 2;
}

} // namespace rv

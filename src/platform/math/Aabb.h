#pragma once
// An axis-aligned box, as world-space bounds of what is drawn.

#include "platform/math/Mat4.h"
#include "platform/math/Math.h"

#include <algorithm>
#include <limits>

namespace rv {

struct Aabb {
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
    Vec3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
             -std::numeric_limits<float>::max()};

    bool IsEmpty() const { return min.x > max.x; }
    Vec3 Center() const { return IsEmpty() ? Vec3{} : (min + max) * 0.5f; }
    // Half the size along each axis.
    Vec3 Extents() const { return IsEmpty() ? Vec3{} : (max - min) * 0.5f; }
    Vec3 Size() const { return IsEmpty() ? Vec3{} : max - min; }

    void Encapsulate(Vec3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    // The box around this one's eight corners after `m`.
    Aabb Transformed(const Mat4& m) const {
        Aabb out;
        if (IsEmpty()) {
            return out;
        }
        for (int i = 0; i < 8; ++i) {
            out.Encapsulate(m.TransformPoint(
                {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}));
        }
        return out;
    }
};

} // namespace rv

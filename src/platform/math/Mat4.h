#pragma once
// 4x4 float matrix, column-major as GL takes it. Only what drawing and projection need.

#include "platform/math/Math.h"

namespace rv {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;

    // Translation, then rotation, then per-axis scale: what Transform::TransformPoint does.
    static Mat4 FromTrs(Vec3 position, Quat rotation, Vec3 scale);
    // World to view for an eye at `position` turned by `rotation`; the view looks along +z.
    static Mat4 View(Vec3 position, Quat rotation);
    // View space (x right, y up, z forward) to GL clip space; depth -1 at near, +1 at far.
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane,
                            float farPlane);
    // Pixels from the bottom-left corner to GL clip space.
    static Mat4 Ortho(float width, float height);
};

} // namespace rv

/*
 * Builds and applies the matrices that take points from an object's own space through the view to
 * clip space. Vectors are columns, so in a product the right-hand matrix acts first: projection *
 * view * model. The builders start from the identity and write just the elements that differ from
 * it.
 */
#include "platform/math/Mat4.h"

namespace rv {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += At(row, k) * o.At(k, column);
            }
            r.At(row, column) = sum;
        }
    }
    return r;
}

// Takes w as 1 and drops the resulting w, so there is no perspective divide; a Perspective matrix
// needs its divide done elsewhere.
Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
    return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
            At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
            At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

Mat4 Mat4::FromTrs(Vec3 position, Quat rotation, Vec3 scale) {
    // Each scaled axis, once rotated, is a column of the result, so scale acts before rotation.
    Vec3 x = rotation * Vec3{scale.x, 0, 0};
    Vec3 y = rotation * Vec3{0, scale.y, 0};
    Vec3 z = rotation * Vec3{0, 0, scale.z};
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    r.m[12] = position.x, r.m[13] = position.y, r.m[14] = position.z;
    return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
    // The inverse of a rigid pose: transposed rotation, then the rotated, negated position.
    Quat inverse = rotation.Inverse();
    Vec3 x = inverse * Vec3{1, 0, 0};
    Vec3 y = inverse * Vec3{0, 1, 0};
    Vec3 z = inverse * Vec3{0, 0, 1};
    Vec3 t = inverse * -position;
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane) {
    float f = 1.0f / std::tan(verticalFovDegrees * DEG_TO_RAD * 0.5f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // Depth grows along +z, so w takes +z and no axis is mirrored.
    r.m[10] = (farPlane + nearPlane) / (farPlane - nearPlane);
    r.m[11] = 1;
    // With near 1 and far 3, m[10] is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 /
    // 3 = 1.
    r.m[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
    r.m[15] = 0;
    return r;
}

Mat4 Mat4::Ortho(float width, float height) {
    Mat4 r;
    r.m[0] = 2 / width;
    r.m[5] = 2 / height;
    // Scaling maps 0..width to 0..2, and this shift makes it -1..1: at width 200, x = 150 lands on
    // 0.5.
    r.m[12] = -1;
    r.m[13] = -1;
    return r;
}

} // namespace rv

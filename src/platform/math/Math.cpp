/*
 * Implements the vector, colour, quaternion and scalar helpers behind the maths types. Rotations
 * are built from angles or directions, combined by a product whose right-hand factor acts first,
 * and read back as Euler angles in the same yaw * pitch * roll order. Euler and EulerAngles must
 * therefore change together. Near-zero lengths and equal range ends get fixed results instead of a
 * division by zero.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace rv {

Vec2 Vec2::Normalized() const {
    float len = Length();
    return len > 1e-9f ? *this / len : Vec2{};
}

Vec3 Vec3::Normalized() const {
    float len = Length();
    return len > 1e-9f ? *this / len : Vec3{};
}

Vec3 Vec3::Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Rgba Rgba::Lerp(Rgba x, Rgba y, float t) {
    return {rv::Lerp(x.r, y.r, t), rv::Lerp(x.g, y.g, t), rv::Lerp(x.b, y.b, t),
            rv::Lerp(x.a, y.a, t)};
}

bool Rgba::FromHex(const char* text, Rgba& out) {
    if (text == nullptr || text[0] != '#') {
        return false;
    }
    size_t len = std::strlen(text + 1);
    if (len != 6 && len != 8) {
        return false;
    }
    // Alpha starts opaque for the six-digit form: "#FF8000" gives 255, 128, 0, 255. `out` is
    // written only after every digit has passed.
    unsigned channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < len / 2; ++i) {
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = unsigned(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = unsigned(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = unsigned(c - 'A' + 10);
            } else {
                return false;
            }
            value = value * 16 + digit;
        }
        channels[i] = value;
    }
    out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return true;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * DEG_TO_RAD * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 degrees) {
    Quat qx = AngleAxis(degrees.x, {1, 0, 0});
    Quat qy = AngleAxis(degrees.y, {0, 1, 0});
    Quat qz = AngleAxis(degrees.z, {0, 0, 1});
    return qy * qx * qz;
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) {
        return {};
    }
    Vec3 r = Vec3::Cross(up, f).Normalized();
    // Forward is parallel to `up`, so the cross product has no direction. World z stands in for
    // `up`, and if forward lies along z too, the x axis serves as right.
    if (r.SqrLength() < 1e-12f) {
        r = Vec3::Cross({0, 0, 1}, f).Normalized();
        if (r.SqrLength() < 1e-12f) {
            r = {1, 0, 0};
        }
    }
    Vec3 u = Vec3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch takes the root for a component that is large enough to divide by; s is four
    // times that component. Near a half turn w approaches 0, so the largest diagonal element picks
    // x, y or z instead.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Nearly equal rotations would divide by a sine close to 0, so they are blended linearly and
    // brought back to unit length.
    if (cosTheta > 0.9995f) {
        Quat q{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)};
        return q.Normalized();
    }
    float theta = std::acos(cosTheta);
    float sinTheta = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(Quat a, Quat b) {
    // atan2 keeps small angles precise where acos of a dot product near 1 does not.
    Quat d = a.Inverse() * b;
    float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The absolute value treats d and -d alike, keeping the result within 0 to 180: a turn of 270
    // degrees reads as 90.
    return 2.0f * std::atan2(v, std::fabs(d.w)) * RAD_TO_DEG;
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    // Expands q * v * inverse(q) into two cross products; this holds for unit quaternions only.
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    return len > 1e-12f ? Quat{x / len, y / len, z / len, w / len} : Quat{};
}

static float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) {
        d += 360.0f;
    }
    // Adding 360 to a tiny negative remainder can round to exactly 360, which would fall outside
    // [0, 360).
    return d >= 360.0f ? 0.0f : d;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    Quat q = Normalized();
    float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    sinPitch = Clamp(sinPitch, -1.0f, 1.0f);
    float pitch, yaw, roll;
    // Looking straight up or down, yaw and roll turn about the same line and can't be told apart;
    // roll is set to 0 and yaw carries the combined turn.
    if (std::fabs(sinPitch) > 0.99999f) {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        roll = 0;
    } else {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {Wrap360(pitch * RAD_TO_DEG), Wrap360(yaw * RAD_TO_DEG), Wrap360(roll * RAD_TO_DEG)};
}

float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    // `t` is not clamped, so values outside 0 to 1 extrapolate.
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float v) {
    // Works for descending ranges too: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float WrapDegrees(float degrees) {
    float d = Wrap360(degrees);
    // 270 becomes -90, while 180 stays 180.
    return d > 180.0f ? d - 360.0f : d;
}

bool Approximately(float a, float b) {
    const float smallest = std::numeric_limits<float>::denorm_min();
    // The comparison is strict, so the absolute floor is what lets two zeros count as equal.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * smallest);
}

} // namespace rv

// Vectors, rotations and rectangles for a game that plays in the x-y plane.
#pragma once

#include <algorithm>
#include <cmath>

namespace fw {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 57.29578f;

// The lower bound is tested first. A NaN fails both comparisons and comes back as it went in.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// t is not limited to [0, 1]: Lerp(10, 20, 1.5) gives 25, half the distance past b.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact, component by component, so values that differ only by rounding are unequal.
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    float SqrLength() const { return x * x + y * y; }
    // Unit vector, or zero when the length is 0.00001 or less.
    Vec2 Normalized() const {
        float l = Length();
        // The cut-off avoids dividing by zero and returning a direction made mostly of rounding.
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
};
inline Vec2 operator*(float s, Vec2 v) {
    return v * s;
}
inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected and lands at z 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    Vec2 XY() const { return {x, y}; }
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrLength() const { return x * x + y * y + z * z; }
    // Unit vector, or zero when the length is 0.00001 or less.
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
};
inline Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: +x cross +y is +z, and swapping the arguments flips the sign. Parallel or opposite
// vectors give zero, a case FromToRotation has to handle apart.
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
inline Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// Unsigned angle in degrees between two vectors; 0 when either is (nearly) zero.
inline float Angle(Vec3 a, Vec3 b) {
    // One root of the product of the squared lengths gives the product of both lengths.
    float d = std::sqrt(a.SqrLength() * b.SqrLength());
    if (d < 1e-15f) return 0.0f;
    // Rounding can take the cosine of parallel vectors just past 1, where acos returns NaN; the
    // clamp prevents that.
    return std::acos(Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    // From 0xRRGGBB.
    static constexpr Color Hex(unsigned rgb, float a = 1) {
        // Each channel is shifted down, masked to 8 bits and divided by 255: 0xFF8000 gives r = 1,
        // g = 128 / 255 = 0.502, b = 0. Bits above the lowest 24 are ignored.
        return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
    }
};
// Alpha is blended like the other channels, and a t outside [0, 1] can give channels outside that
// range too.
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// A rotation has unit length: Inverse and the product with a vector rely on that without checking
// it. The default value is no turn.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    static Quat AxisAngle(Vec3 axis, float degrees) {
        Vec3 n = axis.Normalized();
        // A quaternion holds the sine and cosine of half the angle: 90 degrees about z gives z = w
        // = 0.7071.
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    static Quat EulerZ(float degrees) { return AxisAngle({0, 0, 1}, degrees); }
    // Shortest rotation turning +x onto dir (dir in the x-y plane, or any 3D direction).
    static Quat FromToRotation(Vec3 from, Vec3 to);
    // a * b turns by b first and then by a, which is why a parent's rotation stands to the left of
    // its child's.
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        // Turns v with two cross products instead of building a matrix. For 90 degrees about z and
        // v = (1, 0, 0), t is (0, 1.414, 0); t * w adds (0, 1, 0) and Cross(u, t) adds (-1, 0, 0),
        // leaving (0, 1, 0).
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // Negating the vector part undoes the turn only at unit length; no division by the length is
    // made.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Rotation about z in degrees, in (-180, 180].
    float ZDegrees() const {
        // Measures where +x ends up in the plane, so whole turns are lost: EulerZ(270) reads back
        // as about -90.
        Vec3 r = (*this) * Vec3{1, 0, 0};
        return std::atan2(r.y, r.x) * kRad2Deg;
    }
    bool operator==(const Quat&) const = default;
};

inline Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    // A zero vector has no direction, so the answer is no turn.
    if (a.SqrLength() == 0 || b.SqrLength() == 0) return {};
    float d = Dot(a, b);
    if (d > 0.999999f) return {};
    // For opposite directions both the cross product and 1 + d below come out near zero and give
    // no axis, so one is chosen here.
    if (d < -0.999999f) {
        Vec3 axis = Cross({1, 0, 0}, a);
        // A cross product with +x vanishes when a lies along x itself; +y then serves instead.
        if (axis.SqrLength() < 1e-6f) axis = Cross({0, 1, 0}, a);
        // In-plane directions turn about z, so that the result stays in the plane: +x to -x is a
        // half turn about z, not a flip about another axis.
        if (std::fabs(a.z) < 1e-6f && std::fabs(b.z) < 1e-6f) axis = {0, 0, 1};
        return AxisAngle(axis, 180.0f);
    }
    Vec3 c = Cross(a, b);
    // Cross product and 1 + cosine are in the ratio of the half angle's sine and cosine, so
    // normalising is enough. From +x to +y: (0, 0, 1, 1) becomes (0, 0, 0.7071, 0.7071), a quarter
    // turn about z.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// An axis-aligned rectangle: left x, bottom y, width, height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    // Interiors intersect; rectangles that only touch do not overlap.
    bool Overlaps(const Rect& o) const { return o.XMax() > x && o.x < XMax() && o.YMax() > y && o.y < YMax(); }
    // Edges count as inside, unlike in Overlaps: a point on the border shared by two touching
    // rectangles is in both.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
};

}  // namespace fw

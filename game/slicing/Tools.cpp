#include "game/slicing/Tools.h"

#include <cmath>

using fw::Vec2;

namespace {
// Tolerance on both segments' parameters: a fraction of each segment's own length, so that a crossing at a vertex
// or along a side that the cut only grazes is found whatever the rounding of the cut's ends.
constexpr double kEnds = 1e-5;
// Below this sine of the angle between them the segments count as parallel: their crossing is not defined.
constexpr double kParallel = 1e-6;
}  // namespace

bool Tools::GetCrossPoint(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& result) {
    result = {0, 0};
    // a + t (b - a) = c + u (d - c), solved in double from the single-precision points.
    double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
    double sx = double(d.x) - c.x, sy = double(d.y) - c.y;
    double den = rx * sy - ry * sx;
    double lengths = std::sqrt((rx * rx + ry * ry) * (sx * sx + sy * sy));
    if (!(std::fabs(den) > kParallel * lengths)) return false;
    double qx = double(c.x) - a.x, qy = double(c.y) - a.y;
    double t = (qx * sy - qy * sx) / den;
    double u = (qx * ry - qy * rx) / den;
    if (t < -kEnds || t > 1 + kEnds || u < -kEnds || u > 1 + kEnds) return false;
    // The point lies on the edge; within the tolerance of a vertex it is that vertex, so a cut through a vertex
    // gives the same point on both edges that meet there.
    if (u <= kEnds)
        result = c;
    else if (u >= 1 - kEnds)
        result = d;
    else
        result = {float(c.x + u * sx), float(c.y + u * sy)};
    return true;
}

namespace {
float UnsignedAngle(Vec2 u, Vec2 v) {
    float d = std::sqrt(u.SqrLength() * v.SqrLength());
    if (d < 1e-15f) return 0;
    return std::acos(fw::Clamp(fw::Dot(u, v) / d, -1.0f, 1.0f)) * 57.29578f;
}
}  // namespace

bool Tools::InnerGraphByAngle(Vec2 point, const Vec2* polygon, size_t count) {
    if (count == 0) return false;
    float sum = 0;
    for (size_t i = 0; i + 1 < count; ++i) sum += UnsignedAngle(polygon[i] - point, polygon[i + 1] - point);
    sum += UnsignedAngle(polygon[0] - point, polygon[count - 1] - point);
    return sum > 359 && sum < 361;
}

bool Tools::LeftOfLine(Vec2 a, Vec2 b, Vec2 c) {
    return TwiceSignedArea(a, b, c) > 0;
}

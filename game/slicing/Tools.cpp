#include "game/slicing/Tools.h"

#include <cmath>

using fw::Vec2;

bool Tools::GetCrossPoint(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& result) {
    result = {0, 0};
    // Products and sums in single precision; the divisions and the range tests in double, so that a crossing
    // exactly at a segment's end is still accepted.
    float den = (b.y - a.y) * (d.x - c.x) - (a.x - b.x) * (c.y - d.y);
    if (den == 0) return false;
    float nx =
        (c.y - a.y) * (b.x - a.x) * (d.x - c.x) + a.x * (b.y - a.y) * (d.x - c.x) - c.x * (b.x - a.x) * (d.y - c.y);
    float ny =
        (c.x - a.x) * (b.y - a.y) * (d.y - c.y) + a.y * (b.x - a.x) * (d.y - c.y) - c.y * (b.y - a.y) * (d.x - c.x);
    double x = double(nx) / double(den);
    double y = -(double(ny) / double(den));
    if ((x - a.x) * (x - b.x) > 0) return false;
    if ((y - a.y) * (y - b.y) > 0) return false;
    if ((x - c.x) * (x - d.x) > 0) return false;
    if ((y - c.y) * (y - d.y) > 0) return false;
    result = {float(x), float(y)};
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
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
}

// The 2D geometry tests of the mesh cut.
#pragma once

#include <cstddef>

#include "engine/scene/Math.h"

class Tools {
  public:
    Tools() = delete;

    // True, with the crossing point in `result`, when segment a–b crosses segment c–d, ends included up to a
    // tiny fraction of each segment's length. The point lies on c–d, and is c or d itself when it is that close to
    // one of them. `result` is (0, 0) otherwise, also for parallel segments.
    static bool GetCrossPoint(fw::Vec2 a, fw::Vec2 b, fw::Vec2 c, fw::Vec2 d, fw::Vec2& result);
    // True when `point` lies inside the polygon or on one of its edges (not on a vertex): the angles it sees
    // between consecutive vertices add up to a full turn.
    static bool InnerGraphByAngle(fw::Vec2 point, const fw::Vec2* polygon, size_t count);
    template <size_t N>
    static bool InnerGraphByAngle(fw::Vec2 point, const fw::Vec2 (&polygon)[N]) {
        return InnerGraphByAngle(point, polygon, N);
    }
    // True when c lies strictly to the left of the directed line from a to b.
    static bool LeftOfLine(fw::Vec2 a, fw::Vec2 b, fw::Vec2 c);
    // Twice the area of the triangle abc, positive when it winds counter-clockwise.
    static float TwiceSignedArea(fw::Vec2 a, fw::Vec2 b, fw::Vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
};

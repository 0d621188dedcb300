/*
 * Samples AnimationCurve between, on and outside its keys and compares the results with
 * hand-computed cubic Hermite values. Curves come straight from keys or from the helpers for
 * linear, eased and smooth shapes. Adding a key keeps the times sorted and distinct, and a key
 * that cannot be used is refused with a log line. Stepped evaluation is checked beside the smooth
 * one on the same keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Log.h"

using namespace fw;

TEST(AnimationCurve, HermiteSegmentsUseTheirKeysAndTangents) {
    // Flat tangents give the smoothstep shape; steeper tangents bend the same segment.
    AnimationCurve flat{Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)};
    // With tangent m at both ends the unit segment is 3t² - 2t³ + m(2t³ - 3t² + t). At t = 0.25
    // that is 0.15625 + 2 * 0.09375 = 0.34375.
    AnimationCurve steep{Keyframe(0, 0, 2, 2), Keyframe(1, 1, 2, 2)};
    struct Case {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&flat, 0.25f, 0.15625f},  {&flat, 0.5f, 0.5f},  {&flat, 0.75f, 0.84375f},
        {&steep, 0.25f, 0.34375f}, {&steep, 0.5f, 0.5f}, {&steep, 0.75f, 0.65625f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;

    // A key's tangents act on their own side only; the key's time is scaled into each segment.
    AnimationCurve three{Keyframe(0, 0, 0, 0), Keyframe(2, 4, 0, 8), Keyframe(4, 4, 0, 0)};
    // The 8 belongs to the outgoing side of the middle key. Used on this segment as well, it would
    // pull the midpoint from 2 down to 0.
    EXPECT_FLOAT_EQ(three.Evaluate(1), 2.0f);                   // flat both ends: the midpoint
    EXPECT_NEAR(three.Evaluate(3), 4 + 0.125f * 8 * 2, 1e-5f);  // h10(0.5) * out tangent * segment length
    EXPECT_FLOAT_EQ(three.Evaluate(2), 4.0f);
}

TEST(AnimationCurve, ClampsOutsideItsKeysAndSortsThem) {
    AnimationCurve c{Keyframe(2, 7), Keyframe(1, 3)};  // given out of order
    ASSERT_EQ(c.KeyCount(), 2u);
    EXPECT_FLOAT_EQ(c.StartTime(), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(-100), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 7);
    EXPECT_FLOAT_EQ(c.Evaluate(50), 7);
    // NaN compares false with everything, so a plain search for the segment would not settle on
    // one; the result is the first key's value. A curve without keys gives 0.
    EXPECT_FLOAT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(AnimationCurve{Keyframe(1, 9)}.Evaluate(0), 9);

    // Two keys at one time would leave a segment of zero length between them, so the later one
    // takes the place of the earlier.
    c.AddKey(Keyframe(2, 5));  // same time: replaces
    EXPECT_EQ(c.KeyCount(), 2u);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 5);
}

TEST(AnimationCurve, LinearHelpersAreLinearAndEaseInOutIsFlatAtBothEnds) {
    AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 30);
    // The slopes are 2 and then -2, so the middle key needs different tangents on its two sides.
    // The sampling step of 0.125 is exact in binary and the loops do reach their last value.
    AnimationCurve poly = AnimationCurve::LinearThrough({{0, 0}, {1, 2}, {3, -2}});
    for (float t = 1; t <= 3; t += 0.125f) EXPECT_NEAR(line.Evaluate(t), 10 * t, 1e-4f) << t;
    for (float t = 0; t <= 1; t += 0.125f) EXPECT_NEAR(poly.Evaluate(t), 2 * t, 1e-4f) << t;
    for (float t = 1; t <= 3; t += 0.125f) EXPECT_NEAR(poly.Evaluate(t), 2 - 2 * (t - 1), 1e-4f) << t;

    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.Evaluate(0.01f), 0.01f);  // starts slower than linear
    EXPECT_GT(ease.Evaluate(0.99f), 0.99f);  // and arrives slower
    EXPECT_NEAR(ease.Evaluate(0.3f) + ease.Evaluate(0.7f), 1.0f, 1e-6f);
}

TEST(AnimationCurve, SmoothThroughPassesItsPointsWithoutOvershoot) {
    // The segment slopes are 4.5, about 0.33 and -2. The third point is the peak, so the curve has
    // to stay between 0 and 1 apart from rounding.
    std::vector<Vec2> pts{{0, 0}, {0.2f, 0.9f}, {0.5f, 1.0f}, {1, 0}};
    AnimationCurve c = AnimationCurve::SmoothThrough(pts);
    for (const Vec2& p : pts) EXPECT_FLOAT_EQ(c.Evaluate(p.x), p.y);
    // Rising steeply then slowly: a plain centred tangent would overshoot 1 between the second and third point.
    for (float t = 0; t <= 1; t += 0.01f) {
        EXPECT_GE(c.Evaluate(t), -1e-6f) << t;
        EXPECT_LE(c.Evaluate(t), 1.0f + 1e-6f) << t;
    }
}

TEST(AnimationCurve, InfiniteTangentHoldsAndSteppedEvaluationTakesTheLastKey) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent put into the Hermite formula would give infinity or NaN, so such a
    // segment is held at its left key until the next key's time.
    AnimationCurve c{Keyframe(0, 1, 0, inf), Keyframe(1, 0), Keyframe(2, 1)};
    EXPECT_FLOAT_EQ(c.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 0);
    EXPECT_FLOAT_EQ(c.EvaluateStepped(0.5f), 1);
    EXPECT_FLOAT_EQ(c.EvaluateStepped(1.0f), 0);
    EXPECT_FLOAT_EQ(c.EvaluateStepped(1.99f), 0);
    EXPECT_FLOAT_EQ(c.EvaluateStepped(5), 1);
    EXPECT_FLOAT_EQ(c.EvaluateStepped(-5), 1);
}

TEST(AnimationCurve, RejectsNonFiniteKeysWithAMessage) {
    Log::Clear();
    AnimationCurve c{Keyframe(0, 1)};
    EXPECT_EQ(c.AddKey(Keyframe(std::nanf(""), 2)), -1);
    EXPECT_EQ(c.AddKey(Keyframe(1, std::numeric_limits<float>::infinity())), -1);
    // A NaN tangent is refused although an infinite one is allowed. Each refusal returns -1 in
    // place of an index and leaves the existing key alone.
    EXPECT_EQ(c.AddKey(Keyframe(1, 2, std::nanf(""), 0)), -1);
    EXPECT_EQ(c.KeyCount(), 1u);
    EXPECT_EQ(Log::Lines().size(), 3u);
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
}

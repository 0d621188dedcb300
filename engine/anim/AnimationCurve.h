// Curves of keyframes with tangents, as authored for eases and animation clips.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Math.h"

namespace fw {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per second) arriving at and leaving the key. An infinite tangent holds the earlier key's
    // value until the next key (a stepped segment).
    float inTangent = 0;
    float outTangent = 0;
    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0, float out = 0)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

// A cubic Hermite curve through its keys, flat outside them (the first key's value before it, the last key's
// value after it). An empty curve is 0 everywhere.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(const std::vector<Keyframe>& keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1), leaving and arriving flat.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    // Straight segments through the points (x = time, y = value).
    static AnimationCurve LinearThrough(const std::vector<Vec2>& points);
    // A smooth curve through the points that never overshoots them: flat at both ends and at every turning
    // point, so authored poses are reached exactly and held for a moment.
    static AnimationCurve SmoothThrough(const std::vector<Vec2>& points);

    // Inserts a key in time order (replacing a key at the same time); returns its index, or -1 with an error
    // line when the key holds a non-finite time or value, or a tangent that is not a number.
    int AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return keys_; }
    size_t KeyCount() const { return keys_.size(); }
    bool Empty() const { return keys_.empty(); }
    float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    float Evaluate(float time) const;
    // The value of the last key at or before `time` (the first key's before it): for on/off properties.
    float EvaluateStepped(float time) const;

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace fw

/*
 * Stores keyframes sorted by time and evaluates the curve between them. The constructors and
 * factories put their keys in through AddKey, so unsorted input is sorted, a later key replaces
 * one at the same time, and bad keys are dropped. The through-point factories set tangents after
 * adding the points, because slopes depend on the sorted neighbours. The evaluators rely on the
 * strict time order for their binary search.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float dt = t1 - t0;
    // With t0 == t1 the slope falls back to 0 instead of dividing by zero, and the second key then
    // replaces the first.
    float slope = dt != 0 ? (v1 - v0) / dt : 0.0f;
    return AnimationCurve{Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{Keyframe(t0, value, 0, 0), Keyframe(t1, value, 0, 0)};
}

AnimationCurve AnimationCurve::LinearThrough(const std::vector<Vec2>& points) {
    AnimationCurve c;
    for (const Vec2& p : points) c.AddKey(Keyframe(p.x, p.y));
    auto& k = c.keys_;
    for (size_t i = 0; i < k.size(); ++i) {
        if (i > 0) {
            float dt = k[i].time - k[i - 1].time;
            k[i].inTangent = (k[i].value - k[i - 1].value) / dt;
        }
        if (i + 1 < k.size()) {
            float dt = k[i + 1].time - k[i].time;
            k[i].outTangent = (k[i + 1].value - k[i].value) / dt;
        }
    }
    return c;
}

AnimationCurve AnimationCurve::SmoothThrough(const std::vector<Vec2>& points) {
    AnimationCurve c;
    for (const Vec2& p : points) c.AddKey(Keyframe(p.x, p.y));
    auto& k = c.keys_;
    for (size_t i = 1; i + 1 < k.size(); ++i) {
        float before = (k[i].value - k[i - 1].value) / (k[i].time - k[i - 1].time);
        float after = (k[i + 1].value - k[i].value) / (k[i + 1].time - k[i].time);
        float m = 0;
        if (before * after > 0) {
            // Monotone through this key: the centred slope, limited so that neither neighbouring segment
            // overshoots (three times the smaller secant keeps a Hermite segment monotone).
            m = (k[i + 1].value - k[i - 1].value) / (k[i + 1].time - k[i - 1].time);
            // With values 0, 1, 10 at times 0, 1, 2 the secants are 1 and 9, the centred slope is
            // 5 and the limit 3, so the tangent becomes 3.
            float limit = 3.0f * std::min(std::fabs(before), std::fabs(after));
            if (std::fabs(m) > limit) m = m > 0 ? limit : -limit;
        }
        k[i].inTangent = k[i].outTangent = m;
    }
    return c;
}

int AnimationCurve::AddKey(Keyframe key) {
    // Infinite tangents pass, since Evaluate reads them as a stepped segment; a NaN tangent is
    // refused.
    if (!std::isfinite(key.time) || !std::isfinite(key.value) || std::isnan(key.inTangent) ||
        std::isnan(key.outTangent)) {
        Log::Error("AnimationCurve: key at time " + FormatFloat(key.time) + " with value " + FormatFloat(key.value) +
                   " rejected: time and value must be finite numbers and tangents numbers");
        return -1;
    }
    auto it =
        std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        *it = key;
        return int(it - keys_.begin());
    }
    it = keys_.insert(it, key);
    return int(it - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also for NaN
    if (time >= keys_.back().time) return keys_.back().value;
    // The checks above leave a time strictly between the first and last key, so both b and the key
    // before it exist.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float dt = b.time - a.time;
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per second while s runs from 0 to 1, hence the factor dt. Halfway, the
    // weights are 0.5, 0.125, 0.5 and -0.125, so flat tangents from 0 to 10 give 5.
    return h00 * a.value + h10 * a.outTangent * dt + h01 * b.value + h11 * b.inTangent * dt;
}

float AnimationCurve::EvaluateStepped(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;
    // At or past the last key this returns end(), and the key before that is the last one, so no
    // separate end check is needed.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    return (it - 1)->value;
}

}  // namespace fw

/*
 * Records where an object has been as timed points and draws them as a fading strip. Advance drops
 * points that are too old and adds one when the object has moved far enough; Draw leaves the
 * points alone and rebuilds scratch_ from them, newest first, for AddStrip. Width and colour are
 * not stored but worked out from each point's age.
 */
#include "engine/render/TrailRenderer.h"

#include <cmath>

#include "engine/scene/Log.h"
#include "engine/scene/World.h"

namespace fw {

namespace {
// A trail never holds more points than this (a long fade time at a high speed); the oldest go first.
constexpr size_t kMaxPoints = 4096;
}  // namespace

void TrailRenderer::SetTime(float seconds) {
    // Zero must stay out: Draw divides by time_.
    if (!std::isfinite(seconds) || seconds <= 0) {
        Log::Warning("Trail on " + Owner().Path() + ": its time must be a positive number of seconds");
        return;
    }
    time_ = seconds;
}

void TrailRenderer::SetMinVertexDistance(float d) {
    if (!std::isfinite(d) || d < 0) {
        Log::Warning("Trail on " + Owner().Path() + ": the distance between points must be 0 or more");
        return;
    }
    minDistance_ = d;
}

void TrailRenderer::SetWidth(float start, float end) {
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end < 0) {
        Log::Warning("Trail on " + Owner().Path() + ": widths must be finite numbers, 0 or more");
        return;
    }
    startWidth_ = start;
    endWidth_ = end;
}

// With a time of 0.5 and ages 0.8, 0.6 and 0.3, only the first point goes; 0.6 stays as the far
// end for Draw to cut.
void TrailRenderer::Expire(double now) {
    // The oldest point stays while the next one is still young enough, so the tail can shrink smoothly toward it.
    size_t drop = 0;
    while (drop + 1 < points_.size() && now - points_[drop + 1].born >= time_) ++drop;
    if (drop) points_.erase(points_.begin(), points_.begin() + long(drop));
    if (points_.size() == 1 && now - points_[0].born >= time_) points_.clear();
}

void TrailRenderer::Advance(float) {
    double now = GetWorld().GameTime();
    // Runs before the emitting check, so a trail that was switched off still fades.
    Expire(now);
    if (!emitting_) return;
    Vec3 p = GetTransform().DrawnPosition();
    if (!AllFinite(p)) return;
    // The floor of 1e-5 keeps a resting object from piling up points when the minimum distance is
    // 0.
    if (points_.empty() || Distance(points_.back().position, p) >= std::fmax(minDistance_, 1e-5f)) {
        points_.push_back({p, now});
        if (points_.size() > kMaxPoints) points_.erase(points_.begin());
    }
}

void TrailRenderer::Draw(DrawList& list, const DrawContext& ctx) {
    if (points_.empty() || tint_.a <= 0) return;
    double now = ctx.gameTime;
    auto sample = [&](Vec2 pos, double age) {
        float f = Clamp01(float(age / time_));
        scratch_.push_back({pos, Lerp(startWidth_, endWidth_, f), Multiply(Lerp(startColor_, endColor_, f), tint_)});
    };
    scratch_.clear();
    // Joins the strip to the object, which may have moved on since the last point.
    if (emitting_) sample(GetTransform().DrawnPosition().XY(), 0);
    for (size_t i = points_.size(); i-- > 0;) {
        double age = now - points_[i].born;
        if (age > time_ && i + 1 < points_.size()) {
            // The tail ends where a point would be exactly `time` old.
            double younger = now - points_[i + 1].born;
            // Ages 0.6 and 0.3 with a time of 0.5 give 0.2 / 0.3, two thirds of the way to the
            // older point. Equal ages would divide by zero, hence the test.
            float f = age > younger ? float((time_ - younger) / (age - younger)) : 1.0f;
            sample(points_[i + 1].position.XY() + (points_[i].position.XY() - points_[i + 1].position.XY()) * f, time_);
            break;
        }
        sample(points_[i].position.XY(), age);
    }
    StripStyle st;
    st.sprite = textured_ ? &sprite_ : nullptr;
    st.textureScale = textureScale_;
    st.roundJoins = roundJoins_;
    AddStrip(list, scratch_, st);
}

}  // namespace fw

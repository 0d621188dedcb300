/*
 * Builds animation clips from curves and timed events, and works out how long a clip lasts. Key
 * and AddEvent return the clip so that calls can be chained, and a rejected event leaves the clip
 * as it was. AddEvent keeps the events sorted by time, which Length relies on when it reads the
 * last one.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

std::string_view PropertyName(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::PositionX:
            return "position x";
        case AnimatedProperty::PositionY:
            return "position y";
        case AnimatedProperty::PositionZ:
            return "position z";
        case AnimatedProperty::RotationZ:
            return "rotation z";
        case AnimatedProperty::ScaleX:
            return "scale x";
        case AnimatedProperty::ScaleY:
            return "scale y";
        case AnimatedProperty::ScaleZ:
            return "scale z";
        case AnimatedProperty::Active:
            return "active";
        case AnimatedProperty::ColorR:
            return "colour r";
        case AnimatedProperty::ColorG:
            return "colour g";
        case AnimatedProperty::ColorB:
            return "colour b";
        case AnimatedProperty::ColorA:
            return "colour a";
    }
    return "?";
}

AnimationClip& AnimationClip::Key(std::string path, AnimatedProperty property, AnimationCurve curve) {
    for (Binding& b : bindings_)
        if (b.path == path && b.property == property) {
            // The replacement keeps the binding's place in the list, so an index into Bindings()
            // still names the same path and property.
            b.curve = std::move(curve);
            return *this;
        }
    bindings_.push_back({std::move(path), property, std::move(curve)});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string method) {
    if (!std::isfinite(time) || time < 0) {
        Log::Error("AnimationClip '" + name_ + "': event '" + method + "' at time " + FormatFloat(time) +
                   " rejected: the time must be a finite number of seconds, 0 or more");
        return *this;
    }
    // upper_bound puts an event after those already at the same time, so they stay in the order
    // they were added.
    auto it =
        std::upper_bound(events_.begin(), events_.end(), time, [](float t, const Event& e) { return t < e.time; });
    events_.insert(it, Event{time, std::move(method)});
    return *this;
}

// A set length wins, even 0. Otherwise a curve ending at 1.5 s and an event at 2 s give 2;
// starting from 0 keeps the result from going negative when the keys lie before time 0.
float AnimationClip::Length() const {
    if (length_ >= 0) return length_;
    float l = 0;
    for (const Binding& b : bindings_)
        if (!b.curve.Empty()) l = std::max(l, b.curve.EndTime());
    if (!events_.empty()) l = std::max(l, events_.back().time);
    return l;
}

void AnimationClip::SetLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Error("AnimationClip '" + name_ + "': length " + FormatFloat(seconds) +
                   " rejected: it must be a finite number of seconds, 0 or more");
        return;
    }
    length_ = seconds;
}

}  // namespace fw

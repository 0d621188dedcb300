// A named animation: curves that key properties of objects below the animator, and events at set times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace fw {

enum class AnimatedProperty {
    PositionX,  // local position
    PositionY,
    PositionZ,
    RotationZ,  // local rotation about z, degrees
    ScaleX,     // local scale
    ScaleY,
    ScaleZ,
    Active,  // the object's own active flag, stepped: on while the curve is above 0.5
    ColorR,  // the colour of the object's first Tintable component
    ColorG,
    ColorB,
    ColorA,
};

std::string_view PropertyName(AnimatedProperty p);

class AnimationClip {
  public:
    struct Binding {
        std::string path;  // relative to the animator's object: "" is the object itself, "Arm/Cup" a descendant
        AnimatedProperty property;
        AnimationCurve curve;
    };
    struct Event {
        float time;
        std::string method;
    };

    explicit AnimationClip(std::string name, bool loop = false) : name_(std::move(name)), loop_(loop) {}

    const std::string& Name() const { return name_; }
    bool Loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }

    // Keys a property of the object at `path`; a second curve for the same path and property replaces the first.
    AnimationClip& Key(std::string path, AnimatedProperty property, AnimationCurve curve);
    // Calls the method named `method` on the animator's object when the clip passes `time` (seconds).
    // Events at a non-finite or negative time are rejected with an error line.
    AnimationClip& AddEvent(float time, std::string method);

    // The last key or event time, unless set; events later than the length never fire.
    float Length() const;
    // Non-finite or negative lengths are rejected with an error line.
    void SetLength(float seconds);

    const std::vector<Binding>& Bindings() const { return bindings_; }
    const std::vector<Event>& Events() const { return events_; }  // in time order

  private:
    std::string name_;
    bool loop_;
    float length_ = -1;  // < 0: from the keys and events
    std::vector<Binding> bindings_;
    std::vector<Event> events_;
};

}  // namespace fw

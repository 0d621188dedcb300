// The animation player: named states (clips) that key properties of the objects below it and call named
// methods at set times. Animators advance in step 5 of the frame, in scaled time unless told otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Properties.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace fw {

// A component on the animator's object that wants the events of its clips. Return true when the method name
// is one it handles.
class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(std::string_view method) = 0;
};

class Animator final : public Component {
    FW_COMPONENT(Animator)
    Animator() = default;
    // Copies share the clips and take over the playback; event registrations stay with the original (they
    // capture the original's behaviours), so a copy's behaviours register their own.
    Animator(const Animator& o);

    // --- states --------------------------------------------------------------------------------------------
    // A new, empty state to key; a state of the same name is replaced.
    AnimationClip& AddState(std::string name, bool loop = false);
    // A clip shared with other animators (templates and their copies share theirs).
    void AddState(std::shared_ptr<AnimationClip> clip);
    bool HasState(std::string_view name) const;
    const AnimationClip* State(std::string_view name) const;
    // Played when the animator first comes alive, unless something was played before.
    void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

    // --- playback ------------------------------------------------------------------------------------------
    // Starts the state at once from `normalizedTime` (0 = its start), even if it is already playing.
    // An unknown state is reported with an error line and changes nothing.
    bool Play(std::string_view state, float normalizedTime = 0);
    // The same, blending from the current pose over `transitionSeconds`; 0 switches at once. Only layer 0
    // exists (-1 also means layer 0).
    bool CrossFade(std::string_view state, float transitionSeconds, int layer = 0, float normalizedTime = 0);
    // Stops the state; every keyed property stays where it is.
    void Stop();

    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view name) const { return current_ && current_->Name() == name; }
    // Time in the state divided by its length: it counts on past 1 as a looping state repeats, and stays at 1
    // once a state that does not loop has reached its end.
    float NormalizedTime() const;
    // A state is running (one that does not loop stops running at its end, staying on its last frame).
    bool IsPlaying() const { return current_ && !finished_; }

    float Speed() const { return speed_; }
    void SetSpeed(float speed);
    bool UsesUnscaledTime() const { return unscaled_; }
    void SetUnscaledTime(bool on) { unscaled_ = on; }

    // --- events --------------------------------------------------------------------------------------------
    // Exposes a method of `owner` (usually the behaviour that registers itself, in its OnCreate) to the events
    // of this animator's clips. Registrations of a destroyed owner are skipped.
    void RegisterAnimationEvent(std::string method, const Object& owner, std::function<void()> fn);
    void UnregisterAnimationEvents(const Object& owner);

    // One step of `dt` seconds (already scaled as this animator wants); the animation system calls it.
    void Advance(float dt);

    void Created() override;
    void Activated() override;

  private:
    friend class AnimationSystem;
    struct Registration {
        std::string method;
        Ref<Object> owner;
        std::function<void()> fn;
    };
    struct Bound {
        size_t binding;  // index into the clip's bindings
        Ref<Transform> transform;
        Ref<Component> tintComponent;
        Tintable* tint = nullptr;
        float from = 0;  // the value when a cross-fade began
    };

    std::shared_ptr<AnimationClip> Find(std::string_view name) const;
    bool Start(std::string_view state, float transition, float normalizedTime);
    void Bind();
    float Read(const Bound& b) const;
    void Write(Bound& b, float value);
    void Sample(float clipTime);
    void FireEvents(double from, double to);
    void Dispatch(const std::string& method);
    std::string Where() const;

    std::vector<std::shared_ptr<AnimationClip>> states_;
    std::string defaultState_;
    std::vector<Registration> registrations_;

    std::shared_ptr<AnimationClip> current_;
    std::vector<Bound> bound_;
    bool needsBind_ = false;
    bool needsSample_ = false;
    bool finished_ = false;
    bool includeStart_ = false;  // events exactly at the start time still fire
    double time_ = 0;            // seconds into the state, counting on across loops
    float transition_ = 0;
    float transitionElapsed_ = 0;
    unsigned long long generation_ = 0;
    float speed_ = 1;
    bool unscaled_ = false;
    bool listed_ = false;
};

// Advances every active animator of the world.
class AnimationSystem final : public System {
  public:
    void Add(Animator& animator);
    void Advance(float scaledDt, float unscaledDt) override;
    size_t AnimatorCount() const { return animators_.size(); }

  private:
    std::vector<Ref<Animator>> animators_;
};

// The world's animation system, created on first use (an animator creates it when it comes alive).
AnimationSystem& EnsureAnimation(World& world);

}  // namespace fw

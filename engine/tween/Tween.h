// Value tweens: shake, move, rotate, scale, fade, count a label, or any float, each bound to a target object so
// that every tween of a target can be completed or killed at once. Tweens advance in step 5 of the frame, in
// scaled game time unless marked unscaled; a tween whose target is destroyed stops silently.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Properties.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Ease.h"

namespace fw {

// One running tween. The system owns it; keep a Ref<Tween> to look at it later (it tests false once the tween
// has finished or was completed or killed). The setters chain and take effect before the tween's next step.
class Tween : public Object {
  public:
    ~Tween() override = default;
    Tween(const Tween&) = delete;

    Tween& SetEase(Ease ease);
    // Progress follows the curve at the fraction of the duration gone (0 to 1); the curve may leave 0..1 to
    // overshoot or come back. An empty curve is rejected with an error line.
    Tween& SetEase(const AnimationCurve& curve);
    // Waits before starting; start values are taken when the wait is over.
    Tween& SetDelay(float seconds);
    // Runs on real time, also while the game's time scale is 0.
    Tween& SetUnscaled(bool on = true);
    // Called once when the tween reaches its end by itself (not when it is completed or killed).
    Tween& OnComplete(std::function<void()> fn);

    const Object* Target() const { return target_.Target(); }
    float Duration() const { return duration_; }
    float Elapsed() const { return elapsed_; }

  protected:
    Tween(Object& target, float duration, Ease ease) : target_(&target), duration_(duration), ease_(ease) {}
    // Takes the start values from the target.
    virtual void Begin() = 0;
    // Shows the eased progress: 0 is the start, exactly 1 the end values.
    virtual void Apply(float progress) = 0;

  private:
    friend class TweenSystem;
    bool TargetAlive() const { return target_.Alive(); }
    bool Matches(const Object& target) const;
    // Advances by dt; true when the tween has just reached its end.
    bool Step(float dt);
    void JumpToEnd();
    float Progress(float fraction) const;
    void End();

    Ref<Object> target_;
    float duration_;
    float elapsed_ = 0;
    float delay_ = 0;
    Ease ease_;
    std::optional<AnimationCurve> curve_;
    bool unscaled_ = false;
    bool begun_ = false;
    bool done_ = false;
    std::function<void()> onComplete_;
};

class TweenSystem final : public System {
  public:
    // Shakes the local position around where it is: `vibrations` jolts per second in directions that turn by
    // about 180 degrees from one jolt to the next, spread by `randomness` degrees (0 to 180). With fadeOut the
    // jolts shrink to nothing; with fullRandomness every jolt wanders from the last one instead of keeping to
    // one line. The shake ends where it started. Linear unless eased otherwise.
    Tween& ShakePosition(Transform& target, float duration, float strength, int vibrations = 10, float randomness = 90,
                         bool fadeOut = true, bool fullRandomness = false);
    // The same with a strength per axis (x and y in the plane of the jolts, z as a jitter along z).
    Tween& ShakePosition(Transform& target, float duration, Vec3 strength, int vibrations = 10, float randomness = 90,
                         bool fadeOut = true, bool fullRandomness = false);

    // Moves in world space; the one-axis forms leave the other coordinates to whoever else moves them.
    Tween& Move(Transform& target, Vec3 to, float duration);
    Tween& MoveX(Transform& target, float to, float duration);
    Tween& MoveY(Transform& target, float to, float duration);
    Tween& MoveZ(Transform& target, float to, float duration);
    Tween& MoveLocal(Transform& target, Vec3 to, float duration);
    Tween& MoveLocalX(Transform& target, float to, float duration);
    Tween& MoveLocalY(Transform& target, float to, float duration);
    Tween& MoveLocalZ(Transform& target, float to, float duration);

    // Turns the local rotation by `degrees` about z, relative to the rotation it has when the tween starts.
    Tween& RotateBy(Transform& target, float degrees, float duration);

    Tween& Scale(Transform& target, Vec3 to, float duration);  // local scale
    Tween& ScaleX(Transform& target, float to, float duration);
    Tween& ScaleY(Transform& target, float to, float duration);
    Tween& ScaleZ(Transform& target, float to, float duration);

    // Fades the alpha of a colour from its value at the start; the Tintable must be a component (or another
    // scene object), which is the tween's target.
    Tween& Fade(Tintable& target, float toAlpha, float duration);
    // Counts a label between two integers, shown with thousands separators ("1,234"); the label must be a
    // component, which is the tween's target.
    Tween& Count(TextTarget& label, long long from, long long to, float duration);
    // Any float, read once at the start through `get` and written through `set`; bound to `target`.
    Tween& Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to, float duration);

    // Every tween of the target (for a scene object: also of its transform and components) jumps to its end,
    // without completion callbacks, and is removed. Returns how many there were.
    int Complete(const Object& target);
    // Every tween of the target stops where it is and is removed. Returns how many there were.
    int Kill(const Object& target);
    bool IsTweening(const Object& target) const;
    void KillAll();
    size_t ActiveCount() const;

    void Advance(float scaledDt, float unscaledDt) override;

  private:
    Tween& Add(std::unique_ptr<Tween> tween);
    Tween& Rejected(Object& target, const std::string& why);
    bool Valid(Object& target, const char* what, float duration, std::initializer_list<float> values,
               std::string& why) const;
    Tween& MoveImpl(Transform& target, bool world, int axis, Vec3 to, float duration, const char* what);
    Tween& ScaleImpl(Transform& target, int axis, Vec3 to, float duration, const char* what);
    void Compact();

    std::vector<std::unique_ptr<Tween>> tweens_;
    bool advancing_ = false;
};

// The world's tween system, created on first use.
TweenSystem& EnsureTweens(World& world);

}  // namespace fw

/*
 * Changes positions, scales, rotations, colours, labels and plain values over time. The
 * TweenSystem factories check their arguments, build a Tween subclass and store it in one list;
 * Advance then steps the list once a frame. A step waits out the delay, calls Begin once to
 * capture the starting state, and passes eased progress to Apply. Ending a tween only marks it,
 * and Compact erases marked ones later, so a returned Tween reference must not be kept past that
 * point.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/Text.h"

namespace fw {

namespace {

// Exactly the end value at progress 1, exactly the start at 0.
float Mix(float a, float b, float p) {
    // The test for 1 is needed because a + (b - a) can round to something other than b. Progress
    // outside 0 to 1 extrapolates, which is how the back eases overshoot.
    return p == 1.0f ? b : a + (b - a) * p;
}

// Returns a reference so one axis can be written in place. Anything other than 0 or 1 means z, so
// callers must handle the -1 for all axes first.
float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

std::string NameOf(const Object& o) {
    if (auto* so = dynamic_cast<const SceneObject*>(&o)) return so->Path();
    if (auto* c = dynamic_cast<const Component*>(&o)) return c->Owner().Path();
    return "an object";
}

// Moves a transform in world or local space. Apply reads the current position again each time, so
// a single-axis tween leaves the other two axes as it finds them, and an x and a y tween can run
// together on one transform.
class MoveTween final : public Tween {
  public:
    MoveTween(Transform& t, bool world, int axis, Vec3 to, float duration)
        : Tween(t, duration, Ease::OutQuad), t_(t), world_(world), axis_(axis), to_(to) {}

  private:
    Vec3 Read() const { return world_ ? t_.Position() : t_.LocalPosition(); }
    // Runs after the delay, so the start is where the transform is by then, not where it was when
    // the tween was created.
    void Begin() override { from_ = Read(); }
    void Apply(float p) override {
        Vec3 v = Read();
        if (axis_ < 0)
            v = {Mix(from_.x, to_.x, p), Mix(from_.y, to_.y, p), Mix(from_.z, to_.z, p)};
        else
            AxisOf(v, axis_) = Mix(AxisOf(from_, axis_), AxisOf(to_, axis_), p);
        if (world_)
            t_.SetPosition(v);
        else
            t_.SetLocalPosition(v);
    }
    Transform& t_;
    bool world_;
    int axis_;  // -1: all three
    Vec3 to_, from_;
};

// Works like the move tween, on the local scale: with one axis chosen, the other two keep their
// current values.
class ScaleTween final : public Tween {
  public:
    ScaleTween(Transform& t, int axis, Vec3 to, float duration)
        : Tween(t, duration, Ease::OutQuad), t_(t), axis_(axis), to_(to) {}

  private:
    void Begin() override { from_ = t_.LocalScale(); }
    void Apply(float p) override {
        Vec3 v = t_.LocalScale();
        if (axis_ < 0)
            v = {Mix(from_.x, to_.x, p), Mix(from_.y, to_.y, p), Mix(from_.z, to_.z, p)};
        else
            AxisOf(v, axis_) = Mix(AxisOf(from_, axis_), AxisOf(to_, axis_), p);
        t_.SetLocalScale(v);
    }
    Transform& t_;
    int axis_;
    Vec3 to_, from_;
};

// Turns about z by an angle relative to the starting rotation. The angle is interpolated rather
// than the quaternion, so 720 degrees really makes two turns.
class RotateTween final : public Tween {
  public:
    RotateTween(Transform& t, float degrees, float duration)
        : Tween(t, duration, Ease::OutQuad), t_(t), degrees_(degrees) {}

  private:
    void Begin() override { from_ = t_.LocalRotation(); }
    // Each step is built from from_, not from the last step, so rounding does not add up; rotation
    // set by other code meanwhile is overwritten.
    void Apply(float p) override { t_.SetLocalRotation((from_ * Quat::EulerZ(Mix(0, degrees_, p))).Normalized()); }
    Transform& t_;
    float degrees_;
    Quat from_;
};

// Draws all its random offsets in Begin, then Apply moves in straight lines from one to the next.
// The position is written as start plus offset, so other moves of the same transform are
// overwritten while it runs.
class ShakeTween final : public Tween {
  public:
    ShakeTween(Transform& t, float duration, Vec3 strength, int vibrations, float randomness, bool fadeOut,
               bool fullRandomness)
        : Tween(t, duration, Ease::Linear),
          t_(t),
          strength_(strength),
          vibrations_(vibrations),
          randomness_(Clamp(randomness, 0, 180)),
          fadeOut_(fadeOut),
          full_(fullRandomness) {}

  private:
    void Begin() override {
        start_ = t_.LocalPosition();
        // 10 vibrations over 0.5 seconds make 5 jolts and 6 points. The minimum of 2 leaves at
        // least one non-zero point and keeps jolts - 1 below from being zero.
        int jolts = std::max(2, int(std::lround(double(vibrations_) * Duration())));
        // One jolt means two zero points and no loop pass, so the transform is held at its start.
        if (vibrations_ <= 0) jolts = 1;
        points_.assign(size_t(jolts) + 1, Vec3{});
        float base = Random::Range(0, 360);
        float angle = base;
        for (int k = 1; k < jolts; ++k) {
            // With full randomness each jolt turns roughly half way round from the previous one,
            // so the direction wanders. Otherwise jolts alternate about the line set by base, each
            // off it by at most half of randomness_.
            if (full_)
                angle = k == 1 ? base : angle + 180 + Random::Range(-randomness_, randomness_);
            else
                angle = base + 180.0f * float(k - 1) + Random::Range(-randomness_ * 0.5f, randomness_ * 0.5f);
            // With 5 jolts the sizes for k = 1 to 4 are 1, 0.75, 0.5 and 0.25.
            float size = fadeOut_ ? float(jolts - k) / float(jolts - 1) : 1.0f;
            float a = angle * kDeg2Rad;
            float z = strength_.z != 0 ? Random::Range(-1, 1) * strength_.z : 0.0f;
            points_[size_t(k)] = Vec3{std::cos(a) * strength_.x, std::sin(a) * strength_.y, z} * size;
        }
    }
    void Apply(float p) override {
        // Both ends restore the exact start. This also catches progress outside 0 to 1 from a back
        // ease or a custom curve, which would otherwise index outside points_.
        if (!(p > 0) || p >= 1) {
            t_.SetLocalPosition(start_);
            return;
        }
        float seg = p * float(points_.size() - 1);
        // With 6 points, p = 0.5 gives seg = 2.5, half way between points 2 and 3. The limit keeps
        // k + 1 a valid index if the product rounds up to the last point.
        size_t k = std::min(size_t(seg), points_.size() - 2);
        Vec3 offset = Lerp(points_[k], points_[k + 1], seg - float(k));
        t_.SetLocalPosition(start_ + offset);
    }
    Transform& t_;
    Vec3 strength_;
    int vibrations_;
    float randomness_;
    bool fadeOut_, full_;
    Vec3 start_;
    std::vector<Vec3> points_;  // offsets from the start; the first and the last are zero
};

// Changes only alpha. The colour is read again on each step, so red, green and blue set by other
// code during the fade are kept.
class FadeTween final : public Tween {
  public:
    FadeTween(Object& target, Tintable& tint, float to, float duration)
        : Tween(target, duration, Ease::OutQuad), tint_(tint), to_(to) {}

  private:
    void Begin() override { from_ = tint_.GetColor().a; }
    void Apply(float p) override {
        Color c = tint_.GetColor();
        c.a = Mix(from_, to_, p);
        tint_.SetColor(c);
    }
    Tintable& tint_;
    float to_, from_ = 0;
};

// Counts a label from one whole number to another. The start is given by the caller, so Begin has
// nothing to capture.
class CountTween final : public Tween {
  public:
    CountTween(Object& target, TextTarget& label, long long from, long long to, float duration)
        : Tween(target, duration, Ease::OutQuad), label_(label), from_(from), to_(to) {}

  private:
    void Begin() override {}
    void Apply(float p) override {
        // The end is taken straight from to_ because a double cannot hold every long long exactly.
        // From 0 to 10, p = 0.26 gives 2.6 and shows 3.
        long long v = p == 1.0f ? to_ : std::llround(double(from_) + double(to_ - from_) * double(p));
        // Skips formatting and setting the text while the rounded number stays the same; shown_
        // starts empty, so the first step always writes.
        if (shown_ && *shown_ == v) return;
        shown_ = v;
        label_.SetText(FormatThousands(v));
    }
    TextTarget& label_;
    long long from_, to_;
    std::optional<long long> shown_;
};

// Tweens a value through a getter and setter. Empty functions are tolerated because Rejected
// builds its placeholder without them.
class FloatTween final : public Tween {
  public:
    FloatTween(Object& target, std::function<float()> get, std::function<void(float)> set, float to, float duration)
        : Tween(target, duration, Ease::OutQuad), get_(std::move(get)), set_(std::move(set)), to_(to) {}

  private:
    void Begin() override { from_ = get_ ? get_() : 0.0f; }
    void Apply(float p) override {
        if (set_) set_(Mix(from_, to_, p));
    }
    std::function<float()> get_;
    std::function<void(float)> set_;
    float to_, from_ = 0;
};

}  // namespace

// --- Tween -------------------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    // A curve takes precedence in Progress, so it has to go for the named ease to count.
    curve_.reset();
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    // The tween keeps whichever ease or curve it had.
    if (curve.Empty()) {
        Log::Error("Tween on '" + (TargetAlive() ? NameOf(*target_.Get()) : std::string("a destroyed object")) +
                   "': an ease curve without keys is ignored");
        return *this;
    }
    curve_ = curve;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Error("Tween: delay " + FormatFloat(seconds) +
                   " ignored: it must be a finite number of seconds, 0 or more");
        return *this;
    }
    // Step counts delay_ itself down, so a new delay replaces whatever time was left. Once the
    // tween has begun, the call changes nothing.
    if (!begun_) delay_ = seconds;
    return *this;
}

// Advance looks at this flag every frame, so the clock can be switched while the tween runs.
Tween& Tween::SetUnscaled(bool on) {
    unscaled_ = on;
    return *this;
}

// Holds one callback, and a second call replaces the first. Only a tween that reaches its end in
// Advance calls it; Complete and Kill do not.
Tween& Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

// Matches the target itself, or the scene object that owns a target component, so asking about an
// object also finds tweens on its transform. The reverse does not hold: a component does not match
// tweens on its owner.
bool Tween::Matches(const Object& target) const {
    const Object* mine = target_.Target();
    if (mine == &target) return true;
    // The address comparison above needs no live target, but the casts below read the object.
    if (!TargetAlive()) return false;
    if (auto* so = dynamic_cast<const SceneObject*>(&target))
        if (auto* c = dynamic_cast<const Component*>(mine)) return &c->Owner() == so;
    return false;
}

float Tween::Progress(float fraction) const {
    // A custom curve need not give 1 at its end, so such a tween can finish away from its target
    // value.
    if (curve_) return curve_->Evaluate(fraction);
    return EaseValue(ease_, fraction);
}

// Advances by dt and returns true once the end has been applied. It does not mark the tween as
// ended; the caller does that.
bool Tween::Step(float dt) {
    // With a time scale of 0 a scaled tween stops here, so it neither uses up its delay nor
    // begins.
    if (!(dt > 0)) return false;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return false;
        // The time beyond the delay goes into the tween: a delay of 0.05 and a dt of 0.08 leave
        // 0.03 for the first step.
        dt = -delay_;
        delay_ = 0;
    }
    if (!begun_) {
        begun_ = true;
        Begin();
    }
    elapsed_ += dt;
    // A duration of 0 finishes here on its first step, before the division below could divide by
    // zero.
    if (elapsed_ >= duration_) {
        elapsed_ = duration_;
        Apply(Progress(1));
        return true;
    }
    Apply(Progress(elapsed_ / duration_));
    return false;
}

// Skips any remaining delay. Begin must still run first, as rotations and shakes compute their end
// from the captured start.
void Tween::JumpToEnd() {
    if (!begun_) {
        begun_ = true;
        Begin();
    }
    elapsed_ = duration_;
    Apply(Progress(1));
}

// Only marks the tween: no value is applied and no callback runs. Its memory stays until Compact.
void Tween::End() {
    done_ = true;
    MarkDead();
}

// --- TweenSystem -------------------------------------------------------------------------------------------

Tween& TweenSystem::Add(std::unique_ptr<Tween> tween) {
    Tween& ref = *tween;
    // A tween on a dead target is ended but still stored, so the caller gets a reference it can
    // chain setters on.
    if (!ref.TargetAlive()) ref.End();
    tweens_.push_back(std::move(tween));
    return ref;
}

Tween& TweenSystem::Rejected(Object& target, const std::string& why) {
    Log::Error("Tween on '" + NameOf(target) + "' not started: " + why);
    // A tween that has already ended keeps chained setters harmless.
    auto t = std::make_unique<FloatTween>(target, nullptr, nullptr, 0.0f, 0.0f);
    t->End();
    Tween& ref = *t;
    // Storing it gives the returned reference an owner until the next Compact that erases.
    tweens_.push_back(std::move(t));
    return ref;
}

// On failure fills why with the text for Rejected. A duration of 0 is valid, and values may be
// empty.
bool TweenSystem::Valid(Object&, const char* what, float duration, std::initializer_list<float> values,
                        std::string& why) const {
    if (!std::isfinite(duration) || duration < 0) {
        why =
            std::string(what) + " duration " + FormatFloat(duration) + " is not a finite number of seconds, 0 or more";
        return false;
    }
    for (float v : values)
        if (!std::isfinite(v)) {
            why = std::string(what) + " value " + FormatFloat(v) + " is not a finite number";
            return false;
        }
    return true;
}

Tween& TweenSystem::ShakePosition(Transform& target, float duration, float strength, int vibrations, float randomness,
                                  bool fadeOut, bool fullRandomness) {
    // A single strength shakes x and y only; z stays still.
    return ShakePosition(target, duration, Vec3{strength, strength, 0}, vibrations, randomness, fadeOut,
                         fullRandomness);
}

Tween& TweenSystem::ShakePosition(Transform& target, float duration, Vec3 strength, int vibrations, float randomness,
                                  bool fadeOut, bool fullRandomness) {
    std::string why;
    if (!Valid(target, "shake", duration, {strength.x, strength.y, strength.z, randomness}, why))
        return Rejected(target, why);
    if (vibrations < 0) return Rejected(target, "shake vibrations " + FormatInt(vibrations) + " is below 0");
    return Add(
        std::make_unique<ShakeTween>(target, duration, strength, vibrations, randomness, fadeOut, fullRandomness));
}

// Shared by all the moves. For a single axis the other components of to are zeros that MoveTween
// does not read.
Tween& TweenSystem::MoveImpl(Transform& target, bool world, int axis, Vec3 to, float duration, const char* what) {
    std::string why;
    if (!Valid(target, what, duration, {to.x, to.y, to.z}, why)) return Rejected(target, why);
    return Add(std::make_unique<MoveTween>(target, world, axis, to, duration));
}

Tween& TweenSystem::Move(Transform& t, Vec3 to, float d) {
    return MoveImpl(t, true, -1, to, d, "move");
}
Tween& TweenSystem::MoveX(Transform& t, float to, float d) {
    return MoveImpl(t, true, 0, {to, 0, 0}, d, "move");
}
Tween& TweenSystem::MoveY(Transform& t, float to, float d) {
    return MoveImpl(t, true, 1, {0, to, 0}, d, "move");
}
Tween& TweenSystem::MoveZ(Transform& t, float to, float d) {
    return MoveImpl(t, true, 2, {0, 0, to}, d, "move");
}
Tween& TweenSystem::MoveLocal(Transform& t, Vec3 to, float d) {
    return MoveImpl(t, false, -1, to, d, "move");
}
Tween& TweenSystem::MoveLocalX(Transform& t, float to, float d) {
    return MoveImpl(t, false, 0, {to, 0, 0}, d, "move");
}
Tween& TweenSystem::MoveLocalY(Transform& t, float to, float d) {
    return MoveImpl(t, false, 1, {0, to, 0}, d, "move");
}
Tween& TweenSystem::MoveLocalZ(Transform& t, float to, float d) {
    return MoveImpl(t, false, 2, {0, 0, to}, d, "move");
}

Tween& TweenSystem::RotateBy(Transform& target, float degrees, float duration) {
    std::string why;
    if (!Valid(target, "rotation", duration, {degrees}, why)) return Rejected(target, why);
    return Add(std::make_unique<RotateTween>(target, degrees, duration));
}

Tween& TweenSystem::ScaleImpl(Transform& target, int axis, Vec3 to, float duration, const char* what) {
    std::string why;
    if (!Valid(target, what, duration, {to.x, to.y, to.z}, why)) return Rejected(target, why);
    return Add(std::make_unique<ScaleTween>(target, axis, to, duration));
}

Tween& TweenSystem::Scale(Transform& t, Vec3 to, float d) {
    return ScaleImpl(t, -1, to, d, "scale");
}
Tween& TweenSystem::ScaleX(Transform& t, float to, float d) {
    return ScaleImpl(t, 0, {to, 0, 0}, d, "scale");
}
Tween& TweenSystem::ScaleY(Transform& t, float to, float d) {
    return ScaleImpl(t, 1, {0, to, 0}, d, "scale");
}
Tween& TweenSystem::ScaleZ(Transform& t, float to, float d) {
    return ScaleImpl(t, 2, {0, 0, to}, d, "scale");
}

// The tween needs an Object to follow the target's lifetime, and Tintable is only an interface, so
// the cast looks for the object behind it.
Tween& TweenSystem::Fade(Tintable& tint, float toAlpha, float duration) {
    auto* target = dynamic_cast<Object*>(&tint);
    if (!target) {
        // Static because the rejected tween still refers to its target after this function
        // returns.
        static struct : Object {
        } orphan;
        return Rejected(orphan, "a fade needs a colour that belongs to a component");
    }
    std::string why;
    if (!Valid(*target, "fade", duration, {toAlpha}, why)) return Rejected(*target, why);
    return Add(std::make_unique<FadeTween>(*target, tint, toAlpha, duration));
}

Tween& TweenSystem::Count(TextTarget& label, long long from, long long to, float duration) {
    auto* target = dynamic_cast<Object*>(&label);
    if (!target) {
        static struct : Object {
        } orphan;
        return Rejected(orphan, "a counting label must be a component");
    }
    std::string why;
    // Whole numbers are always finite, so only the duration needs checking.
    if (!Valid(*target, "count", duration, {}, why)) return Rejected(*target, why);
    return Add(std::make_unique<CountTween>(*target, label, from, to, duration));
}

Tween& TweenSystem::Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                          float duration) {
    std::string why;
    if (!Valid(target, "value", duration, {to}, why)) return Rejected(target, why);
    if (!get || !set) return Rejected(target, "a value tween needs both a getter and a setter");
    return Add(std::make_unique<FloatTween>(target, std::move(get), std::move(set), to, duration));
}

// Brings matching tweens to their final values and returns how many were ended.
int TweenSystem::Complete(const Object& target) {
    int n = 0;
    // Goes by index and reads the size each round, because applying a value can run a caller's
    // setter, which may add tweens.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (t.done_ || !t.Matches(target)) continue;
        ++n;
        t.End();
        // A tween whose target is gone is counted but not applied, since Apply writes through a
        // reference to that target.
        if (t.TargetAlive()) t.JumpToEnd();
    }
    Compact();
    return n;
}

// Leaves the target at the values of the last step and returns the number of tweens ended.
int TweenSystem::Kill(const Object& target) {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->done_ && t->Matches(target)) {
            ++n;
            t->End();
        }
    Compact();
    return n;
}

// Checks the target as well, as a tween on a destroyed one stays unmarked until the next Advance.
bool TweenSystem::IsTweening(const Object& target) const {
    for (auto& t : tweens_)
        if (!t->done_ && t->TargetAlive() && t->Matches(target)) return true;
    return false;
}

void TweenSystem::KillAll() {
    for (auto& t : tweens_) t->End();
    Compact();
}

size_t TweenSystem::ActiveCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->done_ && t->TargetAlive()) ++n;
    return n;
}

void TweenSystem::Compact() {
    // While tweens advance, their list must not move; the pass compacts when it is over.
    if (advancing_) return;
    // Destroys the marked tweens, and references to them end here; the rest keep their order.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->done_; }), tweens_.end());
}

void TweenSystem::Advance(float scaledDt, float unscaledDt) {
    advancing_ = true;
    // Tweens started during this pass (from completion callbacks) take their first step in the next one.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // The raw pointer stays good when a callback adds a tween and the vector reallocates,
        // because only the owning pointers move.
        Tween* t = tweens_[i].get();
        // A callback earlier in this pass may have ended it.
        if (t->done_) continue;
        // Ends without the completion callback, since the end was not reached.
        if (!t->TargetAlive()) {
            t->End();
            continue;
        }
        if (!t->Step(t->unscaled_ ? unscaledDt : scaledDt)) continue;
        // Ended before the callback, so code in it that asks IsTweening no longer sees this tween
        // and can start the next one.
        t->End();
        if (t->onComplete_) {
            // Moved to a local so the running function does not live in the tween, where a new
            // OnComplete would replace it.
            auto fn = std::move(t->onComplete_);
            t->onComplete_ = nullptr;
            fn();
        }
    }
    advancing_ = false;
    Compact();
}

// Returns the world's tween system, adding it on first use. Adding another directly would take
// over the type's index entry, and lookups would then miss the first one, though it is still
// advanced with the other systems.
TweenSystem& EnsureTweens(World& world) {
    if (auto* s = world.GetSystem<TweenSystem>()) return *s;
    return world.AddSystem<TweenSystem>();
}

}  // namespace fw

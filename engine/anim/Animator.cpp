/*
 * Plays one clip at a time on an object: Start picks the clip and Bind resolves its paths to
 * transforms and tint targets, then AnimationSystem calls Advance, which moves the clock, writes
 * the pose through Sample and Write, and fires the events passed. Activation lists an animator
 * with the system, which drops it after a pass that finds it inactive. Writing an active flag or
 * calling an event handler can run code that starts another state, stops this one or destroys the
 * animator. Start and Stop therefore raise generation_, and the loops compare it and check IsAlive
 * before going on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

namespace {
// Keeps a pathological clip (tiny length, huge frame) from firing its events without end.
constexpr int kMaxLoopsPerStep = 1000;

// The shortest signed turn in degrees, between -180 and 180: from 350 to 10 the remainder is -340,
// which becomes +20.
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
}  // namespace

// The copy shares the clips and carries on at the same time, but does not take over the bound
// targets, which belong to the source's objects. needsBind_ makes its first Advance resolve the
// paths below its own object. Event registrations are not copied either.
Animator::Animator(const Animator& o)
    : Component(o),
      states_(o.states_),
      defaultState_(o.defaultState_),
      current_(o.current_),
      needsBind_(o.current_ != nullptr),
      needsSample_(o.current_ != nullptr && !o.finished_),
      finished_(o.finished_),
      includeStart_(o.includeStart_),
      time_(o.time_),
      transition_(o.transition_),
      transitionElapsed_(o.transitionElapsed_),
      speed_(o.speed_),
      unscaled_(o.unscaled_) {}

// --- states ------------------------------------------------------------------------------------------------

AnimationClip& Animator::AddState(std::string name, bool loop) {
    auto clip = std::make_shared<AnimationClip>(std::move(name), loop);
    // Taken before the pointer is moved away; the clip itself stays where it is, so the caller can
    // go on adding keys through the reference.
    AnimationClip& ref = *clip;
    AddState(std::move(clip));
    return ref;
}

void Animator::AddState(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    for (auto& s : states_)
        if (s->Name() == clip->Name()) {
            // Replacing a state does not disturb playback: current_ holds its own share of the old
            // clip until the next start.
            s = std::move(clip);
            return;
        }
    states_.push_back(std::move(clip));
}

std::shared_ptr<AnimationClip> Animator::Find(std::string_view name) const {
    for (auto& s : states_)
        if (s->Name() == name) return s;
    return nullptr;
}

bool Animator::HasState(std::string_view name) const {
    return Find(name) != nullptr;
}

const AnimationClip* Animator::State(std::string_view name) const {
    return Find(name).get();
}

// --- playback ----------------------------------------------------------------------------------------------

std::string Animator::Where() const {
    return "Animator on '" + Owner().Path() + "'";
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    return Start(state, 0, normalizedTime);
}

bool Animator::CrossFade(std::string_view state, float transitionSeconds, int layer, float normalizedTime) {
    // Layers 0 and -1 are accepted and treated alike.
    if (layer != 0 && layer != -1) {
        Log::Error(Where() + ": layer " + FormatInt(layer) + " does not exist (only layer 0); state '" +
                   std::string(state) + "' not played");
        return false;
    }
    return Start(state, transitionSeconds, normalizedTime);
}

// The checks come before the first change, so a refused request leaves the current playback
// running as it was.
bool Animator::Start(std::string_view state, float transition, float normalizedTime) {
    auto clip = Find(state);
    if (!clip) {
        Log::Error(Where() + " has no state named '" + std::string(state) + "'");
        return false;
    }
    if (!std::isfinite(transition) || transition < 0) {
        Log::Error(Where() + ": transition " + FormatFloat(transition) + " to state '" + std::string(state) +
                   "' rejected: it must be a finite number of seconds, 0 or more");
        return false;
    }
    if (!std::isfinite(normalizedTime) || normalizedTime < 0) {
        Log::Error(Where() + ": start time " + FormatFloat(normalizedTime) + " of state '" + std::string(state) +
                   "' rejected: it must be a finite fraction, 0 or more");
        return false;
    }
    current_ = std::move(clip);
    // Raised even when the same state is restarted, so that a Sample or FireEvents loop further up
    // the call stack stops working on the old playback.
    ++generation_;
    // Half of a 2 s clip starts at 1 s. A fraction above 1 is kept: 2.25 starts at 4.5 s, which a
    // looping clip shows as 0.5 s into its third round.
    time_ = double(normalizedTime) * current_->Length();
    // Makes an event exactly at the start time due; otherwise FireEvents takes just those after
    // it.
    includeStart_ = true;
    finished_ = false;
    transition_ = transition;
    transitionElapsed_ = 0;
    needsSample_ = true;
    // Needs the new current_, and has to run before the first Sample because it records the values
    // that the transition blends from.
    Bind();
    return true;
}

// The objects keep the pose last written; nothing is put back.
void Animator::Stop() {
    current_.reset();
    bound_.clear();
    ++generation_;
    finished_ = false;
    needsSample_ = false;
}

const std::string& Animator::CurrentStateName() const {
    // A static empty string, so that the returned reference stays valid when no state is playing.
    static const std::string none;
    return current_ ? current_->Name() : none;
}

float Animator::NormalizedTime() const {
    if (!current_) return 0;
    float l = current_->Length();
    if (l <= 0) return finished_ ? 1.0f : 0.0f;
    // Not wrapped for looping clips: 2.5 means halfway through the third round.
    return float(time_ / l);
}

void Animator::SetSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0) {
        Log::Error(Where() + ": speed " + FormatFloat(speed) + " rejected: it must be a finite number, 0 or more");
        return;
    }
    speed_ = speed;
}

// --- binding and sampling ----------------------------------------------------------------------------------

void Animator::Bind() {
    // Cleared first, as both Start and Advance come here and one pass is enough. Keys added to the
    // clip later take effect at the next Bind.
    needsBind_ = false;
    bound_.clear();
    if (!current_) return;
    const auto& bindings = current_->Bindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        const auto& b = bindings[i];
        Transform* t = b.path.empty() ? &GetTransform() : GetTransform().Find(b.path);
        if (!t) {
            Log::Warning(Where() + ": state '" + current_->Name() + "' keys '" + b.path +
                         "', which is not below it; that curve is skipped");
            continue;
        }
        Bound bound;
        // An index stays right when Key appends to the clip's bindings, where a pointer into the
        // vector could be left dangling.
        bound.binding = i;
        bound.transform = t;
        switch (b.property) {
            case AnimatedProperty::ColorR:
            case AnimatedProperty::ColorG:
            case AnimatedProperty::ColorB:
            case AnimatedProperty::ColorA:
                for (auto& c : t->Owner().Components())
                    if (auto* tint = dynamic_cast<Tintable*>(c.get()); tint && c->IsAlive()) {
                        bound.tint = tint;
                        // Kept beside the tint pointer because Read and Write test it before they
                        // use tint.
                        bound.tintComponent = c.get();
                        break;
                    }
                if (!bound.tint) {
                    Log::Warning(Where() + ": state '" + current_->Name() + "' keys the colour of '" + b.path +
                                 "', which has nothing to tint; that curve is skipped");
                    continue;
                }
                break;
            default:
                break;
        }
        // The starting value for a transition. It stays fixed while the blend runs, so the frames
        // already written do not feed back into it.
        bound.from = Read(bound);
        bound_.push_back(std::move(bound));
    }
}

float Animator::Read(const Bound& b) const {
    Transform* t = b.transform.Get();
    if (!t) return 0;
    switch (current_->Bindings()[b.binding].property) {
        case AnimatedProperty::PositionX:
            return t->LocalPosition().x;
        case AnimatedProperty::PositionY:
            return t->LocalPosition().y;
        case AnimatedProperty::PositionZ:
            return t->LocalPosition().z;
        case AnimatedProperty::RotationZ:
            return t->LocalEulerZ();
        case AnimatedProperty::ScaleX:
            return t->LocalScale().x;
        case AnimatedProperty::ScaleY:
            return t->LocalScale().y;
        case AnimatedProperty::ScaleZ:
            return t->LocalScale().z;
        case AnimatedProperty::Active:
            return t->Owner().ActiveSelf() ? 1.0f : 0.0f;
        case AnimatedProperty::ColorR:
            return b.tintComponent ? b.tint->GetColor().r : 0;
        case AnimatedProperty::ColorG:
            return b.tintComponent ? b.tint->GetColor().g : 0;
        case AnimatedProperty::ColorB:
            return b.tintComponent ? b.tint->GetColor().b : 0;
        case AnimatedProperty::ColorA:
            return b.tintComponent ? b.tint->GetColor().a : 0;
    }
    return 0;
}

void Animator::Write(Bound& b, float v) {
    Transform* t = b.transform.Get();
    if (!t) return;
    // Reads the whole colour, changes one channel and writes it back, so separate curves can drive
    // the channels. The position and scale cases below do the same for their axes.
    auto setColor = [&](auto&& change) {
        if (!b.tintComponent) return;
        Color c = b.tint->GetColor();
        change(c);
        b.tint->SetColor(c);
    };
    switch (current_->Bindings()[b.binding].property) {
        case AnimatedProperty::PositionX: {
            Vec3 p = t->LocalPosition();
            p.x = v;
            t->SetLocalPosition(p);
            break;
        }
        case AnimatedProperty::PositionY: {
            Vec3 p = t->LocalPosition();
            p.y = v;
            t->SetLocalPosition(p);
            break;
        }
        case AnimatedProperty::PositionZ: {
            Vec3 p = t->LocalPosition();
            p.z = v;
            t->SetLocalPosition(p);
            break;
        }
        case AnimatedProperty::RotationZ:
            t->SetLocalEulerZ(v);
            break;
        case AnimatedProperty::ScaleX: {
            Vec3 s = t->LocalScale();
            s.x = v;
            t->SetLocalScale(s);
            break;
        }
        case AnimatedProperty::ScaleY: {
            Vec3 s = t->LocalScale();
            s.y = v;
            t->SetLocalScale(s);
            break;
        }
        case AnimatedProperty::ScaleZ: {
            Vec3 s = t->LocalScale();
            s.z = v;
            t->SetLocalScale(s);
            break;
        }
        case AnimatedProperty::Active:
            t->Owner().SetActive(v > 0.5f);
            break;
        case AnimatedProperty::ColorR:
            setColor([&](Color& c) { c.r = v; });
            break;
        case AnimatedProperty::ColorG:
            setColor([&](Color& c) { c.g = v; });
            break;
        case AnimatedProperty::ColorB:
            setColor([&](Color& c) { c.b = v; });
            break;
        case AnimatedProperty::ColorA:
            setColor([&](Color& c) { c.a = v; });
            break;
    }
}

void Animator::Sample(float clipTime) {
    // The share of the new clip: 0.05 s into a 0.2 s transition w is 0.25, so a value going from 4
    // to 8 is written as 5. Without a transition it is 1.
    float w = transition_ > 0 ? Clamp01(transitionElapsed_ / transition_) : 1.0f;
    auto gen = generation_;
    // Setting an active flag runs activation moments, which may play, stop or destroy: stop writing then.
    for (size_t i = 0; i < bound_.size() && gen == generation_ && IsAlive(); ++i) {
        Bound& b = bound_[i];
        const auto& binding = current_->Bindings()[b.binding];
        float v;
        // An on/off flag cannot be blended, so it takes the new clip's value at once, even during
        // a transition.
        if (binding.property == AnimatedProperty::Active)
            v = binding.curve.EvaluateStepped(clipTime);
        else {
            v = binding.curve.Evaluate(clipTime);
            if (w < 1) {
                // Blends along the shorter way round: from 350 to 10 the halfway value is 360,
                // where a plain Lerp would swing back through 180.
                if (binding.property == AnimatedProperty::RotationZ)
                    v = b.from + DeltaAngle(b.from, v) * w;
                else
                    v = Lerp(b.from, v, w);
            }
        }
        Write(b, v);
    }
}

// --- advancing and events ----------------------------------------------------------------------------------

void Animator::Advance(float dt) {
    if (!current_) return;
    if (needsBind_) Bind();
    if (finished_) return;
    float step = dt * speed_;
    // Written this way round so that NaN is caught too, along with a zero speed or time step. No
    // events fire here, and includeStart_ stays set for the first step that moves.
    if (!(step > 0)) {
        // A state just started shows its first pose even while time stands still.
        if (needsSample_) {
            needsSample_ = false;
            float l = current_->Length();
            Sample(current_->Loop() && l > 0 ? float(std::fmod(time_, double(l))) : std::min(float(time_), l));
        }
        return;
    }
    // Cleared before Sample, so that a state started from inside it keeps its own request for a
    // first pose.
    needsSample_ = false;
    auto gen = generation_;
    double from = time_;
    time_ += step;
    transitionElapsed_ += step;
    float l = current_->Length();
    float clipTime;
    // time_ keeps counting across rounds and only the pose time is wrapped, which lets FireEvents
    // tell how many rounds went by. A looping clip of length 0 takes the other branch and
    // finishes.
    if (current_->Loop() && l > 0) {
        clipTime = float(std::fmod(time_, double(l)));
    } else {
        if (time_ >= l) {
            // Stopping exactly at the end keeps events at the clip's last moment within the range
            // passed to FireEvents, and leaves NormalizedTime at 1 for a clip longer than 0.
            time_ = l;
            finished_ = true;
        }
        clipTime = float(time_);
    }
    Sample(clipTime);
    // If Sample led to another state, time_ now belongs to that one and must not be paired with
    // the old start time.
    if (gen != generation_ || !IsAlive()) return;
    FireEvents(from, time_);
}

void Animator::FireEvents(double from, double to) {
    const auto clip = current_;  // keeps the clip alive while handlers run
    const auto& events = clip->Events();
    bool includeFrom = includeStart_;
    // Cleared before the handlers run, because a handler that starts a state sets it again for
    // that state.
    includeStart_ = false;
    if (events.empty()) return;
    double l = clip->Length();
    auto gen = generation_;
    // Open at the start and closed at the end, so an event on the border between two steps fires
    // in the first of them and not again in the second.
    auto due = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    int firstLoop = 0, lastLoop = 0;
    if (clip->Loop() && l > 0) {
        // A 1 s loop stepping from 0.9 to 2.1 visits rounds 0 to 2: an event at 0.2 fires once, at
        // 1.2, and one at 0.95 fires twice, at 0.95 and 1.95.
        firstLoop = int(std::floor(from / l));
        lastLoop = int(std::floor(to / l));
        // Events in rounds beyond the cap are dropped, not made up later, since time_ has already
        // moved on.
        lastLoop = std::min(lastLoop, firstLoop + kMaxLoopsPerStep);
    }
    for (int k = firstLoop; k <= lastLoop; ++k)
        for (const auto& e : events) {
            // The events are in time order, so the rest of this round lies past the length as
            // well.
            if (e.time > l) break;
            if (!due(k * l + e.time)) continue;
            Dispatch(e.method);
            if (gen != generation_ || !IsAlive()) return;
        }
}

void Animator::Dispatch(const std::string& method) {
    // Callbacks and receivers are gathered into local lists before the first call, so handlers may
    // register, unregister or add components without upsetting the loops. Registered functions run
    // before the receiver components.
    bool handled = false;
    std::vector<std::function<void()>> calls;
    for (auto& r : registrations_)
        if (r.method == method && r.owner) calls.push_back(r.fn);
    std::vector<Ref<Component>> receivers;
    for (auto& c : Owner().Components())
        if (c->IsAlive() && c->Enabled() && dynamic_cast<AnimationEventReceiver*>(c.get()))
            receivers.push_back(c.get());
    // Turns null if a handler destroys this animator; after that no member may be touched, not
    // even for the warning.
    Ref<Component> self(this);
    for (auto& fn : calls) {
        handled = true;
        fn();
        if (!self) return;
    }
    for (auto& r : receivers)
        if (r) {
            // A receiver answers whether it knew the event, while a registered function counts as
            // handling it just by being called.
            if (dynamic_cast<AnimationEventReceiver*>(r.Get())->OnAnimationEvent(method)) handled = true;
            if (!self) return;
        }
    if (!handled)
        Log::Warning(Where() + ": event '" + method + "' of state '" + CurrentStateName() + "' has no receiver");
}

void Animator::RegisterAnimationEvent(std::string method, const Object& owner, std::function<void()> fn) {
    if (!fn) return;
    // Entries whose owner is gone are swept out here, so the list does not keep growing with them.
    // Registering the same method twice is not merged: both functions are called.
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(), [](auto& r) { return !r.owner; }),
                         registrations_.end());
    registrations_.push_back({std::move(method), Ref<Object>(const_cast<Object*>(&owner)), std::move(fn)});
}

void Animator::UnregisterAnimationEvents(const Object& owner) {
    // Drops the owner's registrations for whatever method, and those of owners that no longer
    // exist.
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [&](auto& r) { return !r.owner || r.owner.Target() == &owner; }),
                         registrations_.end());
}

// --- lifecycle and the system ------------------------------------------------------------------------------

void Animator::Created() {
    // A copy that came with a current state carries on with it instead of starting the default
    // one.
    if (!current_ && !defaultState_.empty()) Play(defaultState_);
}

void Animator::Activated() {
    EnsureAnimation(GetWorld()).Add(*this);
}

void AnimationSystem::Add(Animator& animator) {
    // Without this flag an animator activated again while still listed would be advanced twice in
    // a pass.
    if (animator.listed_) return;
    animator.listed_ = true;
    animators_.push_back(Ref<Animator>(&animator));
}

void AnimationSystem::Advance(float scaledDt, float unscaledDt) {
    // Animators that come alive during this pass (an event creating objects) start with the next one.
    size_t n = animators_.size();
    // Goes by index because an Add during the pass may reallocate the list, which would invalidate
    // iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        a->Advance(a->unscaled_ ? unscaledDt : scaledDt);
    }
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                    [](const Ref<Animator>& r) {
                                        if (!r) return true;
                                        if (r->IsActiveAndEnabled()) return false;
                                        // Lets a later Add list the animator again. Removal waits
                                        // until the pass is over, so the indices above do not
                                        // shift.
                                        r->listed_ = false;
                                        return true;
                                    }),
                     animators_.end());
}

// Creates the system on first use, so a world without animators need not have one.
AnimationSystem& EnsureAnimation(World& world) {
    if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
    return world.AddSystem<AnimationSystem>();
}

}  // namespace fw

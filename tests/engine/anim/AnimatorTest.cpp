/*
 * Drives Animator components through World::Frame with chosen time steps and compares the
 * resulting transforms, colours, active flags and event logs with values worked out by hand. Each
 * test builds its own World, adds states made of curves and timed events, starts one by Play,
 * CrossFade or a default state, then steps frames. Events arrive either at a Listener on the
 * animated object or at callbacks registered for an owner. Logged events carry the world's frame
 * count, so the number of Frame calls before an event is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Log.h"

using namespace fw;

namespace {
// 1/60 has no exact binary form, so times summed over many frames are slightly off. Poses in the
// middle of a clip reached this way are compared with EXPECT_NEAR.
constexpr float kFrame = 1.0f / 60.0f;

// Implements Tintable with a plain field, so a keyed colour channel can be read back without
// drawing anything. It starts opaque white, so a write to a channel that was not keyed would show
// as a value other than 1.
class Swatch : public Component, public Tintable {
    FW_COMPONENT(Swatch)
    Color color{1, 1, 1, 1};
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

// Records the events it is sent; handles only the names it knows.
class Listener : public Behaviour, public AnimationEventReceiver {
    FW_COMPONENT(Listener)
    std::vector<std::string>* log = nullptr;
    std::vector<std::string> known{"Pull_Action", "Tick"};
    // The result tells the caller whether this component took the event. A name missing from known
    // returns false and leaves no trace in the log.
    bool OnAnimationEvent(std::string_view method) override {
        for (auto& k : known)
            if (k == method) {
                // Dereferences log without a check, so a test must set the pointer before an event
                // with a known name arrives. The entry has the form "Tick@3", the name and then
                // the frame in which it was delivered.
                log->push_back(std::string(method) + "@" + std::to_string(GetWorld().FrameCount()));
                return true;
            }
        return false;
    }
};

// With a start position of 0, rfind can match only at the very beginning, so this is a prefix
// test. The comparison adds 0 or 1: "Tick" counts both "Tick@1" and "Tick@12".
int CountOf(const std::vector<std::string>& log, const std::string& prefix) {
    int n = 0;
    for (auto& l : log) n += l.rfind(prefix, 0) == 0;
    return n;
}
}  // namespace

TEST(Animator, KeysPropertiesOfItselfAndOfChildrenFoundByPath) {
    World w;
    auto& root = w.Create("Machine");
    auto& arm = w.Create("Arm", &root.GetTransform());
    auto& cup = w.Create("Cup", &arm.GetTransform());
    auto& swatch = cup.AddComponent<Swatch>();
    auto& flag = w.Create("Flag", &root.GetTransform());
    // Starts inactive, which shows that the path lookup and the Active curve reach an object that
    // is itself switched off; the key at 0.5 s turns it on later.
    flag.SetActive(false);

    auto& an = root.AddComponent<Animator>();
    auto& clip = an.AddState("Swing");
    clip.Key("", AnimatedProperty::PositionY, AnimationCurve::Linear(0, 0, 1, 2))
        .Key("Arm", AnimatedProperty::RotationZ, AnimationCurve::Linear(0, 0, 1, -90))
        .Key("Arm/Cup", AnimatedProperty::PositionX, AnimationCurve::Linear(0, 1, 1, 3))
        .Key("Arm/Cup", AnimatedProperty::ScaleY, AnimationCurve::Linear(0, 1, 1, 0.5f))
        .Key("Arm/Cup", AnimatedProperty::ColorA, AnimationCurve::Linear(0, 1, 1, 0))
        .Key("Flag", AnimatedProperty::Active, AnimationCurve{Keyframe(0, 0), Keyframe(0.5f, 1)});
    ASSERT_TRUE(an.Play("Swing"));

    for (int i = 0; i < 15; ++i) w.Frame(kFrame);  // a quarter of the clip
    // At t = 0.25 a linear curve from a to b reads a + 0.25 * (b - a): y = 0.5, rotation = -22.5,
    // x = 1 + 0.5, scale = 1 - 0.125 and alpha = 1 - 0.25.
    EXPECT_NEAR(root.GetTransform().LocalPosition().y, 0.5f, 1e-4f);
    EXPECT_NEAR(arm.GetTransform().LocalEulerZ(), -22.5f, 1e-3f);
    EXPECT_NEAR(cup.GetTransform().LocalPosition().x, 1.5f, 1e-4f);
    EXPECT_NEAR(cup.GetTransform().LocalScale().y, 0.875f, 1e-4f);
    EXPECT_NEAR(swatch.color.a, 0.75f, 1e-4f);
    EXPECT_EQ(swatch.color.r, 1.0f) << "only the keyed channel changes";
    EXPECT_FALSE(flag.ActiveSelf());
    EXPECT_NEAR(an.NormalizedTime(), 0.25f, 1e-4f);

    // 15 + 75 frames make 1.5 s on a one-second clip that was not added as looping. Normalized
    // time therefore stops at 1 and IsPlaying turns false, while the state's name stays current.
    for (int i = 0; i < 75; ++i) w.Frame(kFrame);  // past the end: stays on the last frame
    EXPECT_TRUE(flag.ActiveSelf());
    EXPECT_FLOAT_EQ(root.GetTransform().LocalPosition().y, 2);
    EXPECT_NEAR(arm.GetTransform().LocalEulerZ(), -90, 1e-3f);
    EXPECT_FLOAT_EQ(swatch.color.a, 0);
    EXPECT_FALSE(an.IsPlaying());
    EXPECT_EQ(an.CurrentStateName(), "Swing");
    EXPECT_FLOAT_EQ(an.NormalizedTime(), 1);

    // Once ended, the clip no longer holds what it keyed.
    cup.GetTransform().SetLocalPosition({9, 0, 0});
    // An animator that went on writing its last pose would put x back to 3 in this frame.
    w.Frame(kFrame);
    EXPECT_FLOAT_EQ(cup.GetTransform().LocalPosition().x, 9);
}

TEST(Animator, EventsFireOnceAtTheirTimeAlsoWhenAFrameJumpsPastThem) {
    std::vector<std::string> log;
    World w;
    auto& o = w.Create("Stone");
    o.AddComponent<Listener>().log = &log;
    auto& an = o.AddComponent<Animator>();
    // This state has no curves whose keys could give it a length, so the length is set by hand;
    // the event then lies halfway through.
    an.AddState("Stone_anim").AddEvent(0.5f, "Pull_Action").SetLength(1.0f);

    an.Play("Stone_anim");
    w.Frame(0.25f);  // frame 1, t = 0.25
    w.Frame(0.24f);  // frame 2, t = 0.49
    EXPECT_TRUE(log.empty());
    // The steps close in on the event from both sides: 0.49 is just before 0.5 and 0.51 just after
    // it. The "@3" ties the delivery to this frame and no earlier one.
    w.Frame(0.02f);  // frame 3, t = 0.51
    EXPECT_EQ(log, std::vector<std::string>{"Pull_Action@3"});
    // Runs on to about 1.5 s, beyond the end of the clip, so neither the end nor the frames after
    // it may deliver the event again.
    for (int i = 0; i < 60; ++i) w.Frame(kFrame);
    EXPECT_EQ(log.size(), 1u) << "not again until played again";

    log.clear();
    // Play on a state that has ended starts it from 0 again, and its event is due once more.
    an.Play("Stone_anim");
    w.Frame(0.9f);  // one long frame jumps past the event's time
    EXPECT_EQ(log.size(), 1u);

    log.clear();
    // Time before the starting point is skipped, not caught up on. The state does not loop, so the
    // second of frames that follows never comes back to 0.5.
    an.Play("Stone_anim", 0.6f);  // started beyond the event: it does not fire
    for (int i = 0; i < 60; ++i) w.Frame(kFrame);
    EXPECT_TRUE(log.empty());
}

TEST(Animator, ALoopingClipFiresItsEventsEveryLoopIncludingThoseAtItsStart) {
    std::vector<std::string> log;
    World w;
    auto& o = w.Create("Lantern");
    o.AddComponent<Listener>().log = &log;
    auto& an = o.AddComponent<Animator>();
    auto& clip = an.AddState("konmin_light", true);
    clip.Key("", AnimatedProperty::PositionY, AnimationCurve::Linear(0, 0, 1, 1)).AddEvent(0, "Tick");
    clip.AddEvent(0.5f, "Pull_Action");

    // With a blend time of zero there is no transition to wait for: the state runs from its start
    // at once, and its event at time 0 is delivered in the first frame.
    an.CrossFade("konmin_light", 0, 0, 0);
    w.Frame(0.25f);
    EXPECT_EQ(CountOf(log, "Tick"), 1) << "an event at time 0 fires when the state starts";
    for (int i = 0; i < 5; ++i) w.Frame(0.5f);  // t = 2.75: passes 0.5, 1, 1.5, 2, 2.5
    // Ticks fall at 0, 1 and 2, pulls at 0.5, 1.5 and 2.5. The moment t = 1 is both the end of one
    // loop and the start of the next, yet it counts as a single tick.
    EXPECT_EQ(CountOf(log, "Tick"), 3);
    EXPECT_EQ(CountOf(log, "Pull_Action"), 3);
    // From 2.75 to 4.75 the frame crosses ticks at 3 and 4 and pulls at 3.5 and 4.5. Firing an
    // event at most once per frame would leave both counts at 4.
    w.Frame(2.0f);  // one frame spanning two whole loops
    EXPECT_EQ(CountOf(log, "Tick"), 5);
    EXPECT_EQ(CountOf(log, "Pull_Action"), 5);
    EXPECT_TRUE(an.IsPlaying());
    // For a looping state normalized time keeps the whole loops: 4.75 is four full passes and
    // three quarters of the fifth. Only the fraction 0.75 picks the pose.
    EXPECT_NEAR(an.NormalizedTime(), 4.75f, 1e-4f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().y, 0.75f, 1e-4f);
}

TEST(Animator, NothingAdvancesAtTimeScaleZeroButUnscaledAnimatorsDo) {
    std::vector<std::string> log;
    World w;
    auto& o = w.Create("a");
    o.AddComponent<Listener>().log = &log;
    auto& an = o.AddComponent<Animator>();
    an.AddState("Move").Key("", AnimatedProperty::PositionX, AnimationCurve::Linear(0, 1, 1, 2)).AddEvent(0, "Tick");
    auto& ui = w.Create("ui");
    auto& uiAn = ui.AddComponent<Animator>();
    uiAn.AddState("Pulse").Key("", AnimatedProperty::ScaleX, AnimationCurve::Linear(0, 1, 1, 2));
    uiAn.SetUnscaledTime(true);

    w.SetTimeScale(0);
    an.Play("Move");
    uiAn.Play("Pulse");
    // Thirty frames are 0.5 s of unscaled time, which takes ScaleX from 1 to 1.5. The other
    // animator receives steps of zero and stays at t = 0.
    for (int i = 0; i < 30; ++i) w.Frame(kFrame);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 1) << "shows its first pose, no further";
    EXPECT_FLOAT_EQ(an.NormalizedTime(), 0);
    // The first pose is applied without time passing, but the event at time 0 waits until time
    // moves. It is delivered in the 0.5 s frame below, exactly once.
    EXPECT_TRUE(log.empty());
    EXPECT_NEAR(ui.GetTransform().LocalScale().x, 1.5f, 1e-4f);

    w.SetTimeScale(1);
    w.Frame(0.5f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 1.5f, 1e-4f);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Animator, EventsReachRegisteredMethodsOfLiveOwnersAndWarnWithoutReceiver) {
    Log::Clear();
    int pulls = 0, takes = 0;
    World w;
    auto& city = w.Create("City");
    auto& an = city.AddComponent<Animator>();
    an.AddState("take_anim").AddEvent(0.1f, "Bird_Take_action").AddEvent(0.2f, "Unknown");
    // These two listeners serve only as owners of registrations. Their log stays null, which works
    // because they are not on City and do not know the event names used here.
    auto& owner = w.Create("Controller").AddComponent<Listener>();
    auto& gone = w.Create("Gone").AddComponent<Listener>();
    an.RegisterAnimationEvent("Bird_Take_action", owner, [&] { ++takes; });
    an.RegisterAnimationEvent("Bird_Take_action", gone, [&] { ++pulls; });
    // Destroyed after registering, so the animator still has an entry for it when the event comes
    // and must check that the owner is alive before calling.
    w.Destroy(gone.Owner());

    an.Play("take_anim");
    // One frame reaches both events, at 0.1 and 0.2. The first has two registrations, one with a
    // live owner; the second has none and gives the warning.
    w.Frame(0.3f);
    EXPECT_EQ(takes, 1);
    EXPECT_EQ(pulls, 0) << "the destroyed owner's method is skipped";
    EXPECT_TRUE(Log::Contains("Animator on 'City': event 'Unknown' of state 'take_anim' has no receiver"));

    // Removal goes by owner, not by event name, so takes stays at 1 although the clip plays again.
    an.UnregisterAnimationEvents(owner);
    an.Play("take_anim");
    w.Frame(0.3f);
    EXPECT_EQ(takes, 1);
}

TEST(Animator, AnEventThatPlaysAnotherStateOrDestroysTheObjectEndsTheOldState) {
    World w;
    auto& o = w.Create("a");
    auto& an = o.AddComponent<Animator>();
    an.AddState("First").AddEvent(0.1f, "Switch").AddEvent(0.2f, "Never");
    an.AddState("Second").Key("", AnimatedProperty::PositionX, AnimationCurve::Linear(0, 5, 1, 6));
    int nevers = 0;
    // Calls Play from inside the animator's own event delivery. Whatever walks the due events has
    // to notice that the state changed and drop the rest.
    an.RegisterAnimationEvent("Switch", o, [&] { an.Play("Second"); });
    an.RegisterAnimationEvent("Never", o, [&] { ++nevers; });

    an.Play("First");
    w.Frame(0.5f);  // both events are due in this frame; the first one switches states
    EXPECT_EQ(nevers, 0);
    EXPECT_EQ(an.CurrentStateName(), "Second");
    // x = 5.5 means Second stands at 0.5 s after this frame. It began at 0 on the switch, and the
    // 0.4 s left over in the previous frame was not passed on to it.
    w.Frame(0.5f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5.5f, 1e-4f);

    auto& b = w.Create("b");
    auto& bn = b.AddComponent<Animator>();
    bn.AddState("Die").AddEvent(0.1f, "Destroy").AddEvent(0.2f, "Never");
    bn.RegisterAnimationEvent("Destroy", b, [&] { w.Destroy(b); });
    // The owner is o, which stays alive, so a check of the owner alone would let this callback
    // run. Only stopping delivery once the animator's object is destroyed keeps nevers at 0.
    bn.RegisterAnimationEvent("Never", o, [&] { ++nevers; });
    bn.Play("Die");
    w.Frame(0.5f);
    EXPECT_EQ(nevers, 0);
    EXPECT_EQ(w.FindIncludingInactive("b"), nullptr);
    // One more frame shows that the world can update after an animator destroyed its own object in
    // the middle of an update. References b and bn must not be used from here on.
    w.Frame(0.5f);
}

TEST(Animator, BadRequestsAreReportedAndChangeNothing) {
    Log::Clear();
    World w;
    auto& o = w.Create("Bow");
    auto& an = o.AddComponent<Animator>();
    an.AddState("Arrow_anim").Key("Missing/Child", AnimatedProperty::PositionX, AnimationCurve::Linear(0, 0, 1, 1));
    // A path that leads nowhere is not fatal: Play still succeeds, logs a line, and the state runs
    // its time without that curve.
    ASSERT_TRUE(an.Play("Arrow_anim"));
    EXPECT_TRUE(
        Log::Contains("Animator on 'Bow': state 'Arrow_anim' keys 'Missing/Child', which is not below it; "
                      "that curve is skipped"));

    EXPECT_FALSE(an.Play("Nope"));
    // Here the third argument is out of range, and in the next call the blend time is NaN. Both
    // name an existing state, so the name alone is not enough for a request to be accepted.
    EXPECT_FALSE(an.CrossFade("Arrow_anim", 0, 3));
    EXPECT_FALSE(an.CrossFade("Arrow_anim", std::nanf("")));
    EXPECT_TRUE(Log::Contains("Animator on 'Bow' has no state named 'Nope'"));
    EXPECT_EQ(an.CurrentStateName(), "Arrow_anim");
    w.Frame(0.5f);
    EXPECT_NEAR(an.NormalizedTime(), 0.5f, 1e-5f) << "the playing state went on undisturbed";
}

TEST(Animator, CrossFadeBlendsFromTheCurrentPose) {
    World w;
    auto& o = w.Create("a");
    o.GetTransform().SetLocalPosition({10, 0, 0});
    o.GetTransform().SetLocalEulerZ(170);
    auto& an = o.AddComponent<Animator>();
    // Both curves are constant, so any movement seen below comes from the blend and not from the
    // clip.
    an.AddState("Rest")
        .Key("", AnimatedProperty::PositionX, AnimationCurve::Constant(0, 1, 0))
        .Key("", AnimatedProperty::RotationZ, AnimationCurve::Constant(0, 1, -170));
    an.CrossFade("Rest", 0.5f);
    w.Frame(0.25f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5, 1e-4f);
    // From 170 to -170 the short way is 20 degrees, and half of it ends at 180. That angle may be
    // read as 180 or -180, hence fabs; plain averaging of the two numbers would give 0.
    EXPECT_NEAR(std::fabs(o.GetTransform().LocalEulerZ()), 180, 1e-3f) << "turns the short way, through 180";
    w.Frame(0.25f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 0, 1e-5f);
    EXPECT_NEAR(o.GetTransform().LocalEulerZ(), -170, 1e-3f);
}

TEST(Animator, CopiesOfATemplatePlayTheirDefaultStateAndSendEventsToTheirOwnBehaviours) {
    std::vector<std::string> log;
    World w;
    auto& tpl = w.CreateTemplate("Lantern");
    w.Create("Glow", &tpl.GetTransform());
    tpl.AddComponent<Listener>().log = &log;
    auto& an = tpl.AddComponent<Animator>();
    auto& clip = an.AddState("konmin_light", true);
    clip.Key("Glow", AnimatedProperty::ScaleX, AnimationCurve::Linear(0, 1, 1, 2)).AddEvent(0.5f, "Pull_Action");
    // Lets a copy start by itself: nothing below calls Play.
    an.SetDefaultState("konmin_light");

    auto& a = w.Instantiate(tpl);
    w.Frame(0.25f);
    auto& b = w.Instantiate(tpl);
    // The first copy has now run 0.25 + 0.5 = 0.75 s and the second 0.5 s, so their scales are
    // 1.75 and 1.5. The second lands exactly on its event, which counts as reached. Both listeners
    // carry the pointer set on the template and so write into the same log.
    w.Frame(0.5f);
    EXPECT_NEAR(a.GetTransform().Find("Glow")->LocalScale().x, 1.75f, 1e-4f);
    EXPECT_NEAR(b.GetTransform().Find("Glow")->LocalScale().x, 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(tpl.GetTransform().Find("Glow")->LocalScale().x, 1) << "the template never plays";
    EXPECT_EQ(log.size(), 2u) << "each copy's own listener heard its own event";
    EXPECT_EQ(a.GetComponent<Animator>()->CurrentStateName(), "konmin_light");
}

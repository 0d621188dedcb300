/*
 * Drives the tween system through real frames of a small World and checks where transforms,
 * colours and label texts end up. Each test builds its own World, gets the TweenSystem with
 * EnsureTweens, starts tweens and then advances time with Pass or single frames, since nothing
 * progresses until a frame runs. Swatch and Label stand in as tint and text targets whose state
 * can be read back. The log and the random generator are shared by the whole process, so tests
 * that depend on them clear or seed them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/tween/Tween.h"

using namespace fw;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Minimal tint target: SetColor stores the whole colour, so a test can see whether a fade touched
// more than alpha. The starting alpha of 0.8 is deliberately not 1, which shows that a fade begins
// at the current value.
class Swatch : public Component, public Tintable {
    FW_COMPONENT(Swatch)
    Color color{1, 0.5f, 0.25f, 0.8f};
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

class Label : public Component, public TextTarget {
    FW_COMPONENT(Label)
    std::string text = "0";
    // History of the texts set, in order, so a test can check the intermediate values as well as
    // the last one.
    std::vector<std::string> shown;
    const std::string& GetText() const override { return text; }
    void SetText(std::string t) override {
        // The copy must come before the move below; the other way round, text would be taken from
        // a moved-from string.
        text = t;
        shown.push_back(std::move(t));
    }
};

// Frames of dt covering `seconds`.
void Pass(World& w, float seconds, float dt = kFrame) {
    // Rounding keeps the frame count right when the float division lands just under a whole
    // number: 0.25 s at 1/60 s is 15 frames, where truncation could give 14.
    for (long i = std::lround(seconds / dt); i > 0; --i) w.Frame(dt);
}
}  // namespace

TEST(Tween, MoveRotateAndScaleReachTheirEndsExactly) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& parent = w.Create("parent");
    parent.GetTransform().SetLocalPosition({3, 1, 0});
    parent.GetTransform().SetLocalScale({2, 2, 1});
    auto& a = w.Create("a", &parent.GetTransform());
    auto& b = w.Create("b");
    auto& c = w.Create("c");
    a.GetTransform().SetLocalPosition({0.1f, 0.2f, 0});
    c.GetTransform().SetLocalEulerZ(30);

    // Move aims in world space. With the parent at (3, 1) and scaled by 2, the local end is ((7.3
    // - 3) / 2, (-2.9 - 1) / 2) = (2.15, -1.95). The conversion through the parent rounds, so the
    // world position is compared with a tolerance, while local ends must match exactly.
    tw.Move(a.GetTransform(), {7.3f, -2.9f, 0}, 0.7f);
    // OutBack overshoots before it settles, so the exact comparison below also shows that the last
    // step lands on the target itself.
    tw.MoveLocalX(b.GetTransform(), 0.3f, 0.5f).SetEase(Ease::OutBack);
    tw.ScaleY(b.GetTransform(), 1.7f, 0.35f).SetEase(Ease::InOutCubic);
    tw.RotateBy(c.GetTransform(), 180, 0.9f).SetEase(Ease::Linear);
    tw.Scale(c.GetTransform(), {0.1f, 0.2f, 0.3f}, 0.4f);
    Pass(w, 1.0f);

    Vec3 pa = a.GetTransform().Position();
    EXPECT_NEAR(pa.x, 7.3f, 1e-5f);
    EXPECT_NEAR(pa.y, -2.9f, 1e-5f);
    EXPECT_EQ(b.GetTransform().LocalPosition(), Vec3(0.3f, 0, 0));
    EXPECT_EQ(b.GetTransform().LocalScale(), Vec3(1, 1.7f, 1));
    EXPECT_EQ(c.GetTransform().LocalScale(), Vec3(0.1f, 0.2f, 0.3f));
    // 30 + 180 = 210 degrees, which reads back as -150 because the angle comes out of the rotation
    // wrapped.
    EXPECT_NEAR(c.GetTransform().LocalEulerZ(), -150, 1e-3f) << "30 + 180, relative to where it started";
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(Tween, OneAxisMovesLeaveTheOtherAxesToOthers) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& crusher = w.Create("crusher");
    crusher.GetTransform().SetLocalPosition({0, 2, 0});
    auto& head = w.Create("head", &crusher.GetTransform());
    tw.MoveY(head.GetTransform(), -3, 1).SetEase(Ease::Linear);
    Pass(w, 0.5f);
    EXPECT_NEAR(head.GetTransform().Position().y, -0.5f, 1e-4f) << "halfway from 2 to -3 in world space";
    // The tween is still running here. It must write y alone, or the next frame would pull x back
    // from 4 to 0.
    head.GetTransform().SetPosition({4, head.GetTransform().Position().y, 0});  // someone else moves x
    Pass(w, 0.6f);
    EXPECT_EQ(head.GetTransform().Position(), Vec3(4, -3, 0));
}

TEST(Tween, ShakeJoltsWithinItsStrengthAndEndsWhereItStarted) {
    // A fixed seed makes the jolts repeatable; otherwise the check for a minimum visible movement
    // could fail by chance.
    Random::Seed(7);
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& cam = w.Create("Main Camera");
    const Vec3 rest{0.2f, -0.1f, -10};
    cam.GetTransform().SetLocalPosition(rest);
    for (bool full : {false, true}) {
        tw.ShakePosition(cam.GetTransform(), 0.5f, 0.3f, 10, 90, true, full);
        float furthest = 0;
        // The shake lasts 0.5 s, which is 30 frames, so 29 frames stay inside it. The Pass after
        // the loop carries it over its end, where the position must equal rest exactly and leave
        // no drift for the second round.
        for (int i = 0; i < 29; ++i) {
            w.Frame(kFrame);
            Vec3 d = cam.GetTransform().LocalPosition() - rest;
            furthest = std::max(furthest, d.Length());
            EXPECT_LE(d.Length(), 0.3f + 1e-5f);
            EXPECT_EQ(d.z, 0) << "the camera keeps its depth";
        }
        EXPECT_GT(furthest, 0.1f) << "it visibly shook";
        Pass(w, 0.1f);
        EXPECT_EQ(cam.GetTransform().LocalPosition(), rest);
    }
}

TEST(Tween, CompleteJumpsToTheEndWithoutCallbacksAndKillStopsWhereItIs) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& cam = w.Create("cam");
    auto& box = w.Create("box");
    int calls = 0;
    cam.GetTransform().SetLocalPosition({0, 0, -10});
    tw.ShakePosition(cam.GetTransform(), 1, 0.5f).OnComplete([&] { ++calls; });
    tw.MoveLocal(box.GetTransform(), {4, 0, 0}, 1).OnComplete([&] { ++calls; });
    // With a delay of 5 s this tween has not begun after 0.3 s, yet Complete must still take it to
    // its end.
    tw.ScaleX(box.GetTransform(), 3, 1).SetDelay(5).OnComplete([&] { ++calls; });
    Pass(w, 0.3f);
    ASSERT_NE(cam.GetTransform().LocalPosition(), Vec3(0, 0, -10));

    // Complete and Kill return how many tweens they affected.
    EXPECT_EQ(tw.Complete(cam.GetTransform()), 1);
    EXPECT_EQ(cam.GetTransform().LocalPosition(), Vec3(0, 0, -10)) << "a completed shake is back at its start";
    // Completing by the scene object reaches the tweens of its transform, even one still waiting.
    EXPECT_EQ(tw.Complete(box), 2);
    EXPECT_EQ(box.GetTransform().LocalPosition(), Vec3(4, 0, 0));
    EXPECT_EQ(box.GetTransform().LocalScale(), Vec3(3, 1, 1));
    EXPECT_FALSE(tw.IsTweening(box));
    // Six seconds cover the 5 s delay plus the 1 s duration, so a tween that had survived Complete
    // would have run its callback by now.
    Pass(w, 6);
    EXPECT_EQ(calls, 0);

    tw.MoveLocal(box.GetTransform(), {0, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    Pass(w, 0.25f);
    EXPECT_EQ(tw.Kill(box.GetTransform()), 1);
    Vec3 stopped = box.GetTransform().LocalPosition();
    // A linear move from 4 to 0 over 1 s has covered a quarter of the way after 0.25 s: 4 - 1 = 3.
    EXPECT_NEAR(stopped.x, 3, 1e-4f);
    Pass(w, 1);
    EXPECT_EQ(box.GetTransform().LocalPosition(), stopped);
    EXPECT_EQ(calls, 0);

    // The setters return the tween by reference, so its address can be kept in a Ref. The Ref
    // turns false once the tween has ended, which lets callers hold on to it without dangling.
    Ref<Tween> done = &tw.MoveLocal(box.GetTransform(), {1, 1, 1}, 0.1f).OnComplete([&] { ++calls; });
    EXPECT_TRUE(done);
    Pass(w, 0.2f);
    EXPECT_EQ(calls, 1) << "a tween that ends by itself calls back once";
    EXPECT_FALSE(done);
}

TEST(Tween, CounterCountsThroughIntermediateValuesToItsEndWithSeparators) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& label = w.Create("Scroe_txt").AddComponent<Label>();
    tw.Count(label, 0, 1234, 0.3f);
    Pass(w, 0.4f);
    EXPECT_EQ(label.text, "1,234");
    ASSERT_GE(label.shown.size(), 10u) << "counted, not jumped";
    // Starting at -1 lets a first text of "0" pass. The strict comparison then rejects both steps
    // backwards and the same number being set twice.
    long long last = -1;
    for (const std::string& s : label.shown) {
        std::string digits;
        for (char ch : s)
            if (ch != ',') digits += ch;
        long long v = std::stoll(digits);
        EXPECT_GT(v, last) << s;
        if (v >= 1000) {
            // Values here stay below 10,000, so the separator belongs after one digit, as in
            // "1,234".
            EXPECT_EQ(s.find(','), 1u) << s;
        }
        last = v;
    }

    // Completing mid-count shows the final number at once.
    tw.Count(label, 1234, 1000000, 0.3f);
    w.Frame(kFrame);
    tw.Complete(label);
    EXPECT_EQ(label.text, "1,000,000");
}

TEST(Tween, ACurveEasedTweenFollowsTheCurveAndEndsWhereTheCurveEnds) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& rod = w.Create("rod");
    // Slams shut by 0.3 of the motion, opens again by the end.
    AnimationCurve slam = AnimationCurve::LinearThrough({{0, 0}, {0.3f, 1}, {1, 0}});
    // The curve's value, not the progress, blends from 1 to 11. At 0.1 of the time the curve gives
    // 1/3, so the scale is about 4.33; at 0.3 it peaks at 11; at the end the curve is back at 0
    // and so the scale is 1.
    tw.ScaleY(rod.GetTransform(), 11, 2).SetEase(slam);
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        w.Frame(0.2f);
        seen.push_back(rod.GetTransform().LocalScale().y);
    }
    // Stops before the tenth sample, which is the end value and is checked on its own.
    for (int i = 0; i < 9; ++i) {
        float f = 0.1f * float(i + 1);
        EXPECT_NEAR(seen[size_t(i)], 1 + 10 * slam.Evaluate(f), 1e-4f) << "at " << f;
    }
    EXPECT_FLOAT_EQ(seen.back(), 1);

    // Completing takes the curve's end as well.
    tw.ScaleY(rod.GetTransform(), 11, 2).SetEase(slam);
    // 0.6 s of 2 s is progress 0.3, the peak. Completing from there must give 1, since jumping to
    // the nominal target of 11 would ignore the curve.
    w.Frame(0.6f);
    EXPECT_NEAR(rod.GetTransform().LocalScale().y, 11, 1e-4f);
    tw.Complete(rod.GetTransform());
    EXPECT_FLOAT_EQ(rod.GetTransform().LocalScale().y, 1);
}

TEST(Tween, FadeStartsFromTheCurrentAlphaAndItsCallbackMayDestroyTheTarget) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& lantern = w.Create("lantern");
    auto& sprite = lantern.AddComponent<Swatch>();
    // The callback destroys the object its own tween works on, so the system must not touch the
    // target after calling back. Alpha goes from 0.8 to 0 in 2 s, hence 0.4 at the halfway check.
    tw.Fade(sprite, 0, 2).SetEase(Ease::Linear).OnComplete([&] { w.Destroy(lantern); });
    Pass(w, 1);
    EXPECT_NEAR(sprite.color.a, 0.4f, 1e-4f);
    EXPECT_EQ(sprite.color.r, 1) << "only alpha fades";
    Pass(w, 1.1f);
    EXPECT_EQ(w.FindIncludingInactive("lantern"), nullptr);
}

TEST(Tween, NothingMovesAtTimeScaleZeroExceptUnscaledTweensAndDelaysWaitToo) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& a = w.Create("a");
    auto& b = w.Create("b");
    auto& c = w.Create("c");
    tw.MoveLocalX(a.GetTransform(), 1, 0.5f);
    tw.MoveLocalX(b.GetTransform(), 1, 0.5f).SetUnscaled();
    // A duration of 0 makes this a pure delayed jump: x stays 0 until 0.5 s of scaled time have
    // passed. The checks fall at 0.25 s and 0.55 s after time resumes.
    tw.MoveLocalX(c.GetTransform(), 1, 0).SetDelay(0.5f);
    w.SetTimeScale(0);
    Pass(w, 1);
    EXPECT_EQ(a.GetTransform().LocalPosition().x, 0);
    EXPECT_EQ(b.GetTransform().LocalPosition().x, 1);
    EXPECT_EQ(c.GetTransform().LocalPosition().x, 0);
    w.SetTimeScale(1);
    Pass(w, 0.25f);
    EXPECT_GT(a.GetTransform().LocalPosition().x, 0);
    EXPECT_EQ(c.GetTransform().LocalPosition().x, 0) << "still waiting out its delay";
    Pass(w, 0.3f);
    EXPECT_EQ(c.GetTransform().LocalPosition().x, 1);
}

TEST(Tween, TweensOfDestroyedTargetsStopSilently) {
    Log::Clear();
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& o = w.Create("coin");
    int calls = 0;
    tw.MoveLocalY(o.GetTransform(), 5, 0.5f).OnComplete([&] { ++calls; });
    Pass(w, 0.1f);
    w.Destroy(o);
    // Runs well past the tween's 0.5 s, so a callback or a logged complaint about the missing
    // target would have shown up.
    Pass(w, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tw.ActiveCount(), 0u);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST(Tween, BadInputIsReportedAndChangesNothing) {
    Log::Clear();
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& o = w.Create("pillar");
    const float nan = std::nanf("");
    tw.Move(o.GetTransform(), {nan, 0, 0}, 1);
    tw.RotateBy(o.GetTransform(), 90, nan);
    tw.ScaleY(o.GetTransform(), 2, -1);
    tw.ShakePosition(o.GetTransform(), 1, std::numeric_limits<float>::infinity());
    // A bad setting is refused on its own and does not cancel the tween. The NaN delay and the
    // empty curve add two reports to the four from the calls above, and this move still runs.
    tw.MoveLocalX(o.GetTransform(), 3, 0.5f).SetDelay(nan).SetEase(AnimationCurve());
    EXPECT_EQ(Log::Lines().size(), 6u);
    EXPECT_TRUE(
        Log::Contains("Tween on 'pillar' not started: rotation duration NaN is not a finite number of "
                      "seconds, 0 or more"));
    Pass(w, 1);
    EXPECT_EQ(o.GetTransform().LocalPosition(), Vec3(3, 0, 0)) << "the valid tween ran with its defaults";
    EXPECT_EQ(o.GetTransform().LocalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(o.GetTransform().LocalRotation(), Quat());
}

TEST(Tween, CallbacksMayStartAndCompleteTweens) {
    World w;
    TweenSystem& tw = EnsureTweens(w);
    auto& arm = w.Create("arm");
    int swings = 0;
    // A std::function captured by reference lets the lambda pass itself on as the next callback.
    // It and swings must outlive the frames that call it.
    std::function<void()> swing = [&] {
        ++swings;
        tw.Complete(arm.GetTransform());  // also the long scale tween, from inside the pass
        // The first swing ends at about 0.25 s, and its callback completes the 10 s scale tween.
        // Two more swings follow, giving 3 * 90 = 270 degrees, which reads as -90.
        if (swings < 3) tw.RotateBy(arm.GetTransform(), 90, 0.25f).OnComplete(swing);
    };
    tw.RotateBy(arm.GetTransform(), 90, 0.25f).OnComplete(swing);
    tw.ScaleX(arm.GetTransform(), 4, 10);
    Pass(w, 2);
    EXPECT_EQ(swings, 3);
    EXPECT_NEAR(arm.GetTransform().LocalEulerZ(), -90, 1e-3f) << "three quarter turns";
    EXPECT_EQ(arm.GetTransform().LocalScale().x, 4);
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

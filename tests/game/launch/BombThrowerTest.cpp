#include <cmath>

#include "game/launch/Shoot_Stone.h"
#include "tests/game/launch/LauncherRun.h"

using fw::Vec3;
using gt::ExpectNear;
using gt::LauncherRun;

namespace {

constexpr Vec3 kShootPoint{2, 1, 0};
constexpr Vec3 kPivot{1, 1, 0};
constexpr float kRange = 1.5f;           // the drawn swing, which the cup follows
constexpr Vec3 kCupAtRest{-0.5f, 1, 0};  // `range` behind the pivot
constexpr float kLetGo = 0.5f;           // when the animation calls the throw
const fw::Vec2 kDirection{0.98058f, 0.19612f};

// A bomb thrower authored as a template and copied into the run, as the run manager does: the arm turns the
// drawn swing's nine steps of 13.5° clockwise in its animation, which calls the throw at the end of the swing.
// The projectile has mass 1, so its speed is the impulse.
struct BombThrower : LauncherRun {
    explicit BombThrower(fw::World& w, float maxShootTime = 2) : LauncherRun(w) {
        fw::SceneObject& t = w.CreateTemplate("BombThrower");
        auto& ss = t.AddComponent<Shoot_Stone>();
        fw::Transform* tt = &t.GetTransform();
        ss.Velocity = 10;
        ss.range = kRange;
        ss.shoot_point = kShootPoint;
        ss.Rotate_root = &w.Create("Rotate_root", tt);
        ss.Rotate_root->GetTransform().SetLocalPosition(kPivot);
        ss.bullet_slot = &w.Create("bullet_slot", &ss.Rotate_root->GetTransform());
        ss.bullet_slot->GetTransform().SetLocalPosition(kCupAtRest - kPivot);
        fw::SceneObject& preview = w.Create("Shoot_Line", tt);
        preview.GetTransform().SetLocalPosition(kCupAtRest);
        ss.shoot_line = &preview.AddComponent<fw::LineRenderer>();
        ss.shoot_line->SetUseWorldSpace(false);
        auto& an = t.AddComponent<fw::Animator>();
        an.AddState("Stone_anim")
            .Key("Rotate_root", fw::AnimatedProperty::RotationZ, fw::AnimationCurve::Linear(0, 0, kLetGo, -121.5f))
            .AddEvent(kLetGo, "Pull_Action");
        ss.an = &an;
        ss.Bird = &gt::MakeProjectile(w, tt, {5, 5, 0});
        ss.Bird->Max_Shoot_Time = maxShootTime;
        thrower = &w.Instantiate(ss);
        Start(*thrower);
    }
    Shoot_Item& Pod() const { return *thrower->Bird; }
    Vec3 Cup() const { return thrower->bullet_slot->GetTransform().Position(); }
    // Runs frames until the projectile is thrown (at most `limit`); returns how many ran.
    int UntilThrown(int limit = 60) {
        int n = 0;
        for (; !thrower->Shoot_Birde && n < limit; ++n) gt::Frames(world, 1);
        return n;
    }

    Shoot_Stone* thrower = nullptr;
};

}  // namespace

TEST(BombThrower, OnlyTheFirstPressWithinThreeOfItsPointStartsTheThrow) {
    fw::World w;
    BombThrower b(w);
    // 3.0 and more away: nothing happens, and each press is tested anew.
    for (Vec3 far : {Vec3{5, 1, 0}, Vec3{2, 4.5f, 0}, Vec3{-2, -2, 0}}) {
        b.Tap(far);
        EXPECT_FALSE(b.thrower->Click_down);
        EXPECT_FALSE(b.thrower->on_Pull);
        EXPECT_FALSE(b.thrower->an->IsPlaying());
    }
    b.Tap({-0.9f, 1.5f, 0});  // 2.94 away
    EXPECT_TRUE(b.thrower->Click_down);
    EXPECT_TRUE(b.thrower->on_Pull);
    EXPECT_TRUE(b.thrower->an->IsInState("Stone_anim"));
    // Later presses do not start the swing over.
    float swing = b.thrower->an->NormalizedTime();
    b.Tap(kShootPoint);
    EXPECT_GT(b.thrower->an->NormalizedTime(), swing);
    EXPECT_EQ(fw::EnsureAudio(w).Plays().size(), 0u);  // presses make no sound; only the throw does
    int frames = b.UntilThrown();
    EXPECT_NEAR((frames + 4) * gt::kStep, kLetGo, gt::kStep + 1e-4);  // counted from the accepted press
    b.Tap(kShootPoint);
    gt::Frames(w, 30);
    EXPECT_EQ(gt::Plays(w, "投弹器-发射"), 1);
    EXPECT_EQ(gt::LogsStartingWith("Enbale_Collider_trigger"), 1);
}

TEST(BombThrower, APausedPressStartsNoThrow) {
    fw::World w;
    BombThrower b(w);
    w.SetTimeScale(0);
    b.Tap(kShootPoint);
    EXPECT_FALSE(b.thrower->Click_down);
    EXPECT_FALSE(b.thrower->on_Pull);
    w.SetTimeScale(1);
    b.Tap(kShootPoint);
    EXPECT_TRUE(b.thrower->on_Pull);
}

TEST(BombThrower, TheProjectileWaitsThenRidesInTheCupAndLeavesAlongTheFixedLine) {
    // Wherever the press lands, the throw is the same.
    for (Vec3 press : {Vec3{-0.5f, 0, 0}, Vec3{4, 2, 0}}) {
        SCOPED_TRACE(press.x);
        fw::World w;
        BombThrower b(w);
        ExpectNear(b.Pod().GetTransform().Position(), kCupAtRest);  // put in the cup before the first frame
        gt::Frames(w, 10);
        ExpectNear(b.Pod().GetTransform().Position(), kCupAtRest);
        fw::Input::MouseButton(0, true, b.Screen(press));
        gt::Frames(w, 1);
        fw::Input::MouseButton(0, false, b.Screen(press));
        while (!b.thrower->Shoot_Birde) {
            gt::Frames(w, 1);
            if (!b.thrower->Shoot_Birde) ExpectNear(b.Pod().GetTransform().Position(), b.Cup(), 1e-3f);
        }
        EXPECT_GT(fw::Distance(b.Cup(), kCupAtRest), 2);  // the arm swung it round
        EXPECT_FALSE(b.thrower->on_Pull);
        gt::ExpectLaunchedWith(b, b.Pod(), kDirection * 10, 8);
        EXPECT_FLOAT_EQ(b.Pod().Cur_Shoot_Time, b.Pod().Max_Shoot_Time);
        EXPECT_EQ(gt::Plays(w, "投弹器-发射"), 1);

        // Once thrown it flies on its own, and a second call of the throw does nothing.
        b.thrower->Pull_Action();
        gt::Frames(w, 5);
        EXPECT_GT(fw::Distance(b.Pod().GetTransform().Position(), b.Cup()), 0.5f);
        EXPECT_EQ(gt::Plays(w, "投弹器-发射"), 1);
        EXPECT_EQ(gt::LogsStartingWith("Enbale_Collider_trigger"), 1);
        EXPECT_EQ(b.Pod().Max_Hit_Count, 8);
    }
}

TEST(BombThrower, ThePreviewShowsTheSwingAndTheFlightUntilTheThrowWhichLeavesFromTheSwingsEnd) {
    fw::World w;
    BombThrower b(w);
    fw::LineRenderer& line = *b.thrower->shoot_line;
    ASSERT_EQ(line.PositionCount(), 20);
    // The swing: `range` from the pivot, starting toward the line's object, 13.5° clockwise a point.
    for (int i = 0; i < 10; ++i) {
        float a = (180 - 13.5f * float(i)) * fw::kDeg2Rad;
        ExpectNear(line.GetPosition(i), kPivot + Vec3{std::cos(a), std::sin(a), 0} * kRange - kCupAtRest);
    }
    ExpectNear(line.GetPosition(10), line.GetPosition(9));
    Vec3 letGo = line.WorldPosition(9);

    gt::Frames(w, 20);
    b.Tap(kShootPoint);
    EXPECT_EQ(line.PositionCount(), 20);  // still there while the arm swings
    b.UntilThrown();
    EXPECT_EQ(line.PositionCount(), 0);
    ExpectNear(b.Pod().GetTransform().Position(), letGo);
}

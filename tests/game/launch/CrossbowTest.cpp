#include <cmath>

#include "engine/scene/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/launch/Shoot_Arrow.h"
#include "tests/game/launch/LauncherRun.h"

using fw::Vec3;
using gt::ExpectNear;
using gt::LauncherRun;

namespace {

constexpr Vec3 kLaunch{0, 2, 0};

// A crossbow whose launch point sits on the bow's axle, with a crank, a shot animation and one preview line;
// the projectile starts away from the launch point and has mass 1, so its speed is the impulse.
struct Crossbow : LauncherRun {
    explicit Crossbow(fw::World& w) : LauncherRun(w) {
        fw::SceneObject& root = w.Create("Crossbow");
        bow = &root.AddComponent<Shoot_Arrow>();
        fw::Transform* rt = &root.GetTransform();
        bow->Velocity = 10;
        bow->shoot_root = &w.Create("shoot_root", rt);
        bow->shoot_root->GetTransform().SetLocalPosition(kLaunch);
        bow->Arrow_Body = &w.Create("Bow", rt);
        bow->Arrow_Body->GetTransform().SetLocalPosition(kLaunch);
        bow->Link_root = &w.Create("Crank", rt);
        auto& line = w.Create("Shoot_Line", rt).AddComponent<fw::LineRenderer>();
        line.SetUseWorldSpace(false);
        bow->shoot_line = bow->Shoot_line = &line;
        auto& an = root.AddComponent<fw::Animator>();
        an.AddState("Arrow_anim")
            .Key("Bow", fw::AnimatedProperty::PositionZ, fw::AnimationCurve::Linear(0, 0, 0.4f, 0));
        bow->AN = &an;
        bow->Bird = &gt::MakeProjectile(w, rt, {3, 3, 0});
        Start(*bow);
    }
    Shoot_Item& Pod() const { return *bow->Bird; }
    Vec3 BowRight() const { return bow->Arrow_Body->GetTransform().Right(); }
    // Aims from the launch point and leaves the pointer at `pointer`.
    void Aim(Vec3 pointer = {4, 6, 0}) {
        Tap(kLaunch);
        Move(pointer);
    }

    Shoot_Arrow* bow = nullptr;
};

}  // namespace

TEST(Crossbow, OnlyAFirstPressNearTheLaunchPointStartsAiming) {
    struct Case {
        Vec3 at;
        bool aims;
    } cases[] = {{{0.5f, 2, 0}, true},
                 {{0.6f, 2.79f, 0}, true},
                 {{1.01f, 2, 0}, false},
                 {{0, 0.99f, 0}, false},
                 {{3, 5, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        fw::World w;
        Crossbow x(w);
        fw::Input::MouseButton(0, true, x.Screen(c.at));
        gt::Frames(w, 1);
        EXPECT_EQ(x.bow->On_shoot, c.aims);
        EXPECT_EQ(x.bow->Click_down, c.aims);
        EXPECT_EQ(gt::Plays(w, "弩床-角度调整"), 1);  // every press before the shot, near or far
        ExpectNear(x.bow->mous_point, c.at, 1e-3f);
        EXPECT_EQ(gt::LogCount(fw::FormatVec(x.bow->mous_point.x, x.bow->mous_point.y, 0)), 1);
        fw::Input::MouseButton(0, false, x.Screen(c.at));
        gt::Frames(w, 1);
        EXPECT_FALSE(x.bow->Click_down);  // only in the frame of the press
        EXPECT_EQ(x.bow->On_shoot, c.aims);
        EXPECT_FALSE(x.bow->Shoot_Birde);
        if (!c.aims) {
            // A far press changes nothing: the next press near the launch point still starts aiming.
            x.Tap(kLaunch);
            EXPECT_TRUE(x.bow->On_shoot);
            EXPECT_FALSE(x.bow->Shoot_Birde);
        }
    }
}

TEST(Crossbow, WhileAimingTheBowEasesTowardThePointerAndThePreviewShowsItsPath) {
    fw::World w;
    Crossbow x(w);
    ExpectNear(x.Pod().GetTransform().Position(), kLaunch);  // seated before the first frame
    x.Aim({4, 6, 0});
    fw::LineRenderer& line = *x.bow->Shoot_line;
    ASSERT_EQ(line.PositionCount(), 10);
    ExpectNear(line.GetTransform().Position(), kLaunch);
    // The preview takes the pointer's direction at once, at full strength, from the launch point.
    Vec3 v = Vec3{4, 4, 0}.Normalized() * 10;
    ExpectNear(x.bow->shoot_velcety, v);
    ExpectNear(x.Pod().Modle->Right(), v.Normalized());
    ExpectNear(line.GetPosition(0), {});
    EXPECT_GT(line.GetPosition(9).y, 0);  // up and ahead, toward the pointer
    EXPECT_GT(line.GetPosition(9).x, line.GetPosition(8).x);

    // The bow follows with no button held, turning less each frame, and the crank turns ten times as far.
    EXPECT_GT(fw::Angle(x.BowRight(), {1, 0, 0}), 1);
    EXPECT_LT(fw::Angle(x.BowRight(), v), 44);
    float lastTurn = 1e9f;
    for (int i = 0; i < 60; ++i) {
        Vec3 r = x.BowRight();
        float crank = x.bow->Link_root->GetTransform().LocalEulerZ();
        gt::Frames(w, 1);
        float turn = fw::Angle(r, x.BowRight());
        EXPECT_NEAR(x.bow->angle, turn, 0.05f);
        EXPECT_LE(turn, lastTurn + 0.05f);
        lastTurn = turn;
        float cranked = x.bow->Link_root->GetTransform().LocalEulerZ() - crank;
        EXPECT_NEAR(std::remainder(cranked - 10 * turn, 360.0f), 0, 0.5f);
        // Easing at five times the frame time closes in on the pointer: a fifth of a second on, a fifth of a
        // degree is left.
        if (i == 9) {
            EXPECT_NEAR(fw::Angle(x.BowRight(), v), 0.214f, 0.02f);
        }
    }
    EXPECT_LT(fw::Angle(x.BowRight(), v), 0.5f);
    ExpectNear(x.Pod().GetTransform().Position(), kLaunch);
    EXPECT_FALSE(x.bow->Shoot_Birde);
}

TEST(Crossbow, PausedPressesNeitherAimNorFire) {
    fw::World w;
    Crossbow x(w);
    w.SetTimeScale(0);
    x.Tap(kLaunch);
    EXPECT_FALSE(x.bow->On_shoot);
    w.SetTimeScale(1);
    x.Aim();
    w.SetTimeScale(0);
    x.Tap({4, 6, 0});
    EXPECT_FALSE(x.bow->Shoot_Birde);
    EXPECT_EQ(gt::Plays(w, "弩床-角度调整"), 1);  // only the press that ran
    w.SetTimeScale(1);
    x.Tap({4, 6, 0});
    EXPECT_TRUE(x.bow->Shoot_Birde);
}

TEST(Crossbow, APressOnTheHudWhileAimingIsNoShot) {
    fw::World w;
    Crossbow x(w);
    auto& canvas = w.Create("Canvas").AddComponent<fw::Canvas>();
    fw::EnsureUI(w);
    fw::SceneObject& settings = w.Create("ButtonSetting", &canvas.GetTransform());
    settings.AddComponent<fw::UIRect>().Place({1, 1}, {120, 120}, {-80, -80});
    settings.AddComponent<fw::Image>().raycastTarget = true;
    int clicks = 0;
    settings.AddComponent<fw::Button>().onClick.AddListener([&clicks] { ++clicks; });
    x.Aim();
    fw::Vec2 onButton{1920 - 80, 1080 - 80};
    fw::Input::MouseButton(0, true, onButton);
    gt::Frames(w, 1);
    fw::Input::MouseButton(0, false, onButton);
    gt::Frames(w, 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(x.bow->Shoot_Birde);
    EXPECT_EQ(gt::Plays(w, "弩床-角度调整"), 2);  // every press creaks, the HUD's too, though it neither aims nor fires
    EXPECT_STREQ(x.Pod().Phase(), "seated");
    x.Tap({4, 6, 0});
    gt::Frames(w, 12);
    EXPECT_STREQ(x.Pod().Phase(), "flying");
}

TEST(Crossbow, TheShotLeavesTowardTheFiringPressAFifthOfASecondLater) {
    struct Case {
        Vec3 fireAt;
        fw::Vec2 velocity;
    } cases[] = {
        {{-3, 6, 0}, {-6, 8}},  // 3-4-5 from the launch point, whatever the bow's eased direction
        {kLaunch, {0, 0}},      // a firing press right on the launch point gives no impulse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fireAt.x);
        fw::World w;
        Crossbow x(w);
        x.Aim({4, 2, 0});
        fw::Input::MouseButton(0, true, x.Screen(c.fireAt));
        gt::Frames(w, 1);
        ASSERT_TRUE(x.bow->Shoot_Birde);
        EXPECT_TRUE(x.bow->AN->IsInState("Arrow_anim"));
        EXPECT_EQ(gt::Plays(w, "弩床-角度调整"), 2);  // the firing press plays it too
        fw::Input::MouseButton(0, false, x.Screen(c.fireAt));

        // Until the shot the projectile waits at the launch point; the pointer and further presses change nothing.
        int frames = 0;  // after the firing frame
        while (!x.Pod().Shoot_State && frames < 30) {
            ExpectNear(x.Pod().GetTransform().Position(), kLaunch);
            EXPECT_NEAR(x.Pod().rb->Velocity().Length(), 0, 1e-5);
            if (frames == 2) fw::Input::MouseMove(x.Screen({5, -2, 0}));
            if (frames == 4) fw::Input::MouseButton(0, true, x.Screen(kLaunch));
            if (frames == 5) fw::Input::MouseButton(0, false, x.Screen(kLaunch));
            gt::Frames(w, 1);
            ++frames;
        }
        EXPECT_GE(frames * gt::kStep, 0.2f - 1e-4);
        EXPECT_LE(frames * gt::kStep, 0.2f + gt::kStep + 1e-4);
        gt::ExpectLaunchedWith(x, x.Pod(), c.velocity, 3);
        EXPECT_FLOAT_EQ(x.Pod().Cur_Shoot_Time, x.Pod().Max_Shoot_Time);
        EXPECT_EQ(gt::Plays(w, "弩床-发射"), 1);
        Vec3 impulse{c.velocity.x, c.velocity.y, 0};
        EXPECT_EQ(gt::LogCount(fw::FormatVec(impulse.x, impulse.y, impulse.z)), 1);
        EXPECT_EQ(x.bow->Shoot_line->PositionCount(), 0);  // the preview is gone with the bolt

        // Presses after the shot are ignored as well.
        x.Tap(kLaunch);
        gt::Frames(w, 20);
        EXPECT_EQ(gt::Plays(w, "弩床-角度调整"), 2);
        EXPECT_EQ(gt::Plays(w, "弩床-发射"), 1);
        EXPECT_EQ(gt::LogsStartingWith("Enbale_Collider_trigger"), 1);
        EXPECT_STREQ(x.bow->State(), "thrown");
    }
}

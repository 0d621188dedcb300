#include "tests/game/launch/LaunchFixture.h"

using fw::Vec3;
using gt::ExpectNear;
using gt::Site;

TEST(Slingshot, OnlyAPressNearTheRestPointGrabs) {
    struct Case {
        Vec3 at;
        bool grabs;
    } cases[] = {
        {{0.5f, 2, 0}, true}, {{0, 1.02f, 0}, true}, {{-1, 2, 0}, false}, {{0.8f, 2.6f, 0}, false},  // 1.0 away
        {{2, 3, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        fw::World w;
        Site s(w);
        s.Press(c.at);
        EXPECT_EQ(s.sling->Click_down, c.grabs);
        EXPECT_EQ(gt::Plays(w, "弹弓-瞄准拉伸"), c.grabs ? 1 : 0);
        s.Release(c.at);
        EXPECT_EQ(s.sling->on_Pull, c.grabs);
        EXPECT_EQ(gt::Plays(w, "弹弓-发射"), c.grabs ? 1 : 0);
    }
}

TEST(Slingshot, APausedPressDoesNotGrab) {
    fw::World w;
    Site s(w);
    w.SetTimeScale(0);
    s.Press({0.5f, 2, 0});
    EXPECT_FALSE(s.sling->Click_down);
    s.Release({0.5f, 2, 0});
    EXPECT_FALSE(s.sling->on_Pull);
    w.SetTimeScale(1);
    s.Press({0.5f, 2, 0});
    EXPECT_TRUE(s.sling->Click_down);
}

TEST(Slingshot, DraggingStretchesTheBandsAndShowsTheArc) {
    fw::World w;
    Site s(w, {1.6f, 1.6f});
    w.SetFrameRateCap(50);  // the frames the site runs, which the preview plans with
    s.Press(Site::kRest);
    Vec3 pull{-1, 1.5f, 0};  // 1.118 from the rest point, within the bands' reach
    s.Drag(pull);
    for (size_t i = 0; i < 2; ++i) ExpectNear(s.Band(i).EndWorld(), pull);
    ExpectNear(s.sling->Line_center, pull);
    ExpectNear(s.sling->Bullet_slot->GetTransform().Position(), pull);
    ExpectNear(s.sling->Bird->GetTransform().Position(), pull);

    fw::LineRenderer& arc = *s.sling->shoot_line;
    ASSERT_EQ(arc.PositionCount(), 11);
    ExpectNear(arc.GetTransform().Position(), pull);
    // From the pouch through the rest point to where the bands will let go, within 0.1 of half a pull beyond.
    Vec3 swing = Site::kRest - pull;
    Vec3 p1 = arc.GetPosition(1);
    EXPECT_LT(fw::Distance(p1, swing * 1.5f), 0.1f);
    EXPECT_LT(fw::Angle(p1, swing), 0.01f);
    ExpectNear(arc.GetPosition(2), p1);
    ExpectNear(s.sling->shoot_velocity, swing * 5.0f);
    Vec3 letGo = arc.WorldPosition(1);

    s.Release(pull);
    EXPECT_EQ(arc.PositionCount(), 0);
    EXPECT_EQ(gt::LogCount("GetMouseButtonUp"), 1);
    s.UntilThrown();
    ExpectNear(s.sling->Bird->GetTransform().Position(), letGo);
}

TEST(Slingshot, ThePullSetsTheThrowAndTheFlightTime) {
    struct Case {
        float pull;      // to the left of the rest point
        float impulse;   // 5 × the pull, capped at 5 × Max_Lenght (1.6)
        float fraction;  // of the projectile's full flight time (Max_Pull_Length 2)
    } cases[] = {
        {3, 8, 1},
        {1.8f, 8, 0.9f},
        {1, 5, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pull);
        fw::World w;
        Site s(w);
        s.Press(Site::kRest);
        Vec3 to = Site::kRest + Vec3{-c.pull, 0, 0};
        s.Drag(to);
        // The band end stays within its reach, in the pointer's direction.
        ExpectNear(s.Band(0).EndWorld(), Site::kRest + Vec3{-std::min(c.pull, 1.6f), 0, 0});
        s.Release(to);
        EXPECT_FLOAT_EQ(s.sling->Cur_Pull_Length, c.fraction * 2);
        int frames = s.UntilThrown();
        EXPECT_NEAR(frames * gt::kStep, 0.3f, 0.03f);  // the pouch reaches half a swing beyond the rest point
        Shoot_Item& pod = *s.sling->Bird;
        EXPECT_NEAR(pod.shoot_Normal_velocity, c.impulse, 1e-3);
        EXPECT_EQ(pod.Max_Hit_Count, 3);
        EXPECT_NEAR(pod.Cur_Shoot_Time, 2 * c.fraction, gt::kStep + 1e-4);
        EXPECT_TRUE(pod.Shoot_State);
        EXPECT_EQ(gt::LogsStartingWith("Enbale_Collider_trigger"), 1);
        // The throw hands the view to the projectile and starts the background.
        EXPECT_TRUE(s.gm->Camera_Followe_Target == &pod.GetTransform());
        EXPECT_TRUE(s.bg->on_enbale);
        EXPECT_TRUE(s.bird.data->trail_Shoot->Emitting());
    }
}

TEST(Slingshot, AReleaseAtTheRestPointThrowsAtOnceWithNoStrength) {
    fw::World w;
    Site s(w);
    s.Press(Site::kRest);
    s.Release(Site::kRest);
    ASSERT_TRUE(s.sling->Shoot_Birde);  // in the frame of the release
    EXPECT_NEAR(s.sling->Bird->shoot_Normal_velocity, 0, 1e-4);
    EXPECT_NEAR(s.sling->Bird->Cur_Shoot_Time, 0, 1e-4);
    gt::Frames(w, 60);
    EXPECT_FALSE(s.sling->on_Pull);  // the bands settled at once
}

TEST(Slingshot, PressesWhileSpringingBackOrAfterTheThrowAreIgnored) {
    fw::World w;
    Site s(w);
    s.Press(Site::kRest);
    s.Drag({-1, 2, 0});
    s.Release({-1, 2, 0});
    ASSERT_TRUE(s.sling->on_Pull);
    for (int i = 0; i < 2; ++i) {
        s.Press(Site::kRest);
        EXPECT_FALSE(s.sling->Click_down);
        s.Release(Site::kRest);
        s.UntilThrown();
    }
    EXPECT_TRUE(s.sling->Shoot_Birde);
    EXPECT_EQ(gt::Plays(w, "弹弓-瞄准拉伸"), 1);
    EXPECT_EQ(gt::Plays(w, "弹弓-发射"), 1);
    EXPECT_EQ(gt::LogsStartingWith("Enbale_Collider_trigger"), 1);
}

TEST(Slingshot, TheFirstBandInTheListThrows) {
    fw::World w;
    Site s(w, {1.0f, 2.0f});
    s.Press(Site::kRest);
    s.Drag(Site::kRest + Vec3{-1.5f, 0, 0});
    s.Release(Site::kRest + Vec3{-1.5f, 0, 0});
    s.UntilThrown();
    gt::Frames(w, 30);
    EXPECT_NEAR(s.sling->Bird->shoot_Normal_velocity, 5, 1e-3);  // 5 × the first band's reach of 1.0
    EXPECT_EQ(gt::LogsStartingWith("Enbale_Collider_trigger"), 1);
}

TEST(Slingshot, ALongSwingThatStepsPastItsTargetStillThrows) {
    // At 45 frames a second a swing of 3 moves the pouch 0.33 a frame and never ends within 0.1 of its target.
    const float dt = 1.0f / 45;
    fw::World w;
    Site s(w, {3}, 3);
    s.Press(Site::kRest, dt);
    s.Drag(Site::kRest + Vec3{-3, 0, 0}, 2, dt);
    s.Release(Site::kRest + Vec3{-3, 0, 0}, dt);
    int frames = s.UntilThrown(100, dt);
    ASSERT_TRUE(s.sling->Shoot_Birde);
    EXPECT_NEAR(frames * dt, 0.3f, 2 * dt);
    EXPECT_NEAR(s.sling->Bird->shoot_Normal_velocity, 15, 1e-3);
    // The bands go on swinging back and forth and come to rest.
    gt::Frames(w, 200, dt);
    EXPECT_FALSE(s.sling->on_Pull);
    EXPECT_LT(fw::Distance(s.Band(0).EndWorld(), Site::kRest), 0.05f);
}

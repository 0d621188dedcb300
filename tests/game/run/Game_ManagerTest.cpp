/*
 * Drives the run manager frame by frame and checks the camera rig, the score earned in flight and
 * on the ride, the score label, the finale, the end of a run and the loadout. The tests set the
 * manager's fields by hand, advance the world by a known number of frames and read the result,
 * with many frame counts chosen to fall just before or after a limit. The equipment and handover
 * tests use Loadout instead and follow the bird from hidden, to seated on the projectile, to free
 * flight.
 */
#include "engine/tween/Tween.h"
#include "game/course/ObstacleManager.h"
#include "game/launch/Finale.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "tests/game/run/RunFixture.h"

using fw::Vec3;
using gt::ExpectNear;

namespace {

// A launcher standing at `x`: the frame step of the run manager waits for one.
Shooter_Control& Launcher(fw::World& w, float x = 0) {
    fw::SceneObject& o = w.Create("Launcher");
    o.GetTransform().SetPosition({x, 0, 0});
    return o.AddComponent<Shooter_Control>();
}

}  // namespace

TEST(Game_Manager, RigFollowsItsTargetWithinItsBounds) {
    // The rig is held between 4 and 999 in x and between -2 and 2 in y: a target at 2 gives 4, and
    // one at 1200 gives 999. On the car the upper bound of y is lifted, so 5 stays 5.
    struct Case {
        Vec3 target;
        bool onCar;
        Vec3 rig;
    } cases[] = {
        {{2, 5, 0}, false, {4, 2, 0}},
        {{2, 5, 0}, true, {4, 5, 0}},
        {{1200, -7, 0}, false, {999, -2, 0}},
        {{50, -1.5f, 0}, false, {50, -1.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rig.x);
        gt::Fresh();
        fw::World w;
        gt::Rig rig = gt::MakeRig(w);
        Game_Manager& gm = gt::MakeManager(w, rig);
        auto& course = w.Create("ObstacleManager").AddComponent<ObstacleManager>();
        course.Stop_spawn = true;
        gm.obstacleManager = &course;
        gm.On_Car_State = c.onCar;
        fw::SceneObject& target = w.Create("Target");
        target.GetTransform().SetPosition(c.target);
        gm.Set_Camera_Follow_Target(&target.GetTransform());
        EXPECT_TRUE(course._player == &target.GetTransform()) << "the course advances with what the camera follows";
        w.Frame(gt::kStep);
        ExpectNear(rig.root->Position(), c.rig);
    }
}

TEST(Game_Manager, StopFollowHoldsTheRigAndTheCameraShake) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    fw::SceneObject& target = w.Create("Target");
    target.GetTransform().SetPosition({10, 1, 0});
    gm.Set_Camera_Follow_Target(&target.GetTransform());
    fw::Transform& cam = rig.camera->GetTransform();
    cam.SetLocalPosition({0.4f, -0.2f, -10});

    gm.stop_follow = true;
    gt::Frames(w, 3, 0.25f);
    ExpectNear(rig.root->Position(), {4, 0, 0});
    ExpectNear(cam.LocalPosition(), {0.4f, -0.2f, -10});

    gm.stop_follow = false;
    // One frame of 0.25 s takes a quarter off the camera's offset: 0.4 becomes 0.3 and -0.2
    // becomes -0.15. The rig, in contrast, reaches its target at once.
    gt::Frames(w, 1, 0.25f);
    ExpectNear(rig.root->Position(), {10, 1, 0});
    // Eased back toward the rest position by the frame time.
    ExpectNear(cam.LocalPosition(), {0.3f, -0.15f, -10});

    // A real shake ends back at rest; a new one first completes the one still running.
    cam.SetLocalPosition({0, 0, -10});
    // The second argument is the length in seconds, here 2, so this shake would outlast the rest
    // of the test if the next call did not end it.
    gm.Shack_Camear(0.3f, 2);
    gt::Frames(w, 5, 0.02f);
    EXPECT_TRUE(fw::EnsureTweens(w).IsTweening(cam));
    EXPECT_GT(std::abs(cam.LocalPosition().x) + std::abs(cam.LocalPosition().y), 0.0f);
    gm.Shack_Camear(0.3f, 0.3f);
    gt::Frames(w, 16, 0.02f);
    EXPECT_FALSE(fw::EnsureTweens(w).IsTweening(cam)) << "the first shake still runs";
    gt::Frames(w, 60, 0.02f);
    ExpectNear(cam.LocalPosition(), {0, 0, -10}, 1e-3f);
}

TEST(Game_Manager, FlightScoreIsPaidOncePerWholeSecondOfFreeFlight) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    gt::Hud hud = gt::MakeHud(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    gm.Fly_Score = 10;
    gm.Cur_shoot = &Launcher(w);
    gm.on_fly = true;
    auto& tweens = fw::EnsureTweens(w);

    gt::Frames(w, 4, 0.22f);  // 0.88 s
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 0);
    gt::Frames(w, 1, 0.22f);  // 1.1 s: paid, and the 0.1 s over the second is dropped
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 10);
    EXPECT_FLOAT_EQ(gm.FlightClock(), 0);
    EXPECT_TRUE(tweens.IsTweening(*hud.score));  // counted, not set
    // Two things happen in this frame: the count finishes within its 0.22 s, and the flight clock
    // starts again and stands at 0.22.
    gt::Frames(w, 1, 0.22f);
    EXPECT_EQ(hud.score->GetText(), "10");

    // Four of these frames bring the clock from 0.22 to 1.1 and pay; the fifth leaves 0.22 on it.
    gt::Frames(w, 5, 0.22f);  // paid again after five more frames, then one frame on the clock
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 20);
    EXPECT_NEAR(gm.FlightClock(), 0.22f, 1e-6);
    EXPECT_EQ(gm.LastScore(), 20);

    // Out of free flight the clock keeps what it had.
    gm.on_fly = false;
    // 1.76 s, long enough to have paid once more if the clock still ran.
    gt::Frames(w, 8, 0.22f);
    EXPECT_NEAR(gm.FlightClock(), 0.22f, 1e-6);
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 20);
    EXPECT_EQ(hud.score->GetText(), "20");
}

TEST(Game_Manager, RideScoreIsPaidPerSecondWhileTheCarMovesWithoutCounting) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    gt::Hud hud = gt::MakeHud(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    gm.Cur_shoot = &Launcher(w);
    gm.Take_car_score = 100;
    auto& car = w.Create("Car").AddComponent<Car_Control>();
    gm.car_control = &car;
    w.Frame(0);
    // A ride worth 100 over 4 seconds pays 25 a second, and four frames of 0.25 s are one second.
    car.Complite_time = 4;
    gm.On_Car_State = true;

    // On_Car_State alone does not pay; the car must also have On_Enbale set.
    gt::Frames(w, 4, 0.25f);  // the car has not started
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 0);

    car.On_Enbale = true;
    gt::Frames(w, 4, 0.25f);
    EXPECT_NEAR(gm.Cur_Scroe, 25, 1e-4);
    EXPECT_EQ(hud.score->GetText(), "25");
    EXPECT_FALSE(fw::EnsureTweens(w).IsTweening(*hud.score));
}

TEST(Game_Manager, ScoreLabelChangesOnlyWithTheWholeScore) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    gt::Hud hud = gt::MakeHud(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    auto& tweens = fw::EnsureTweens(w);
    w.Frame(0);

    gm.Add_Score(0.4f, true);
    // 0.4 + 0.4 is 0.8, still a whole score of 0; the 0.3 below makes 1.1, and the label counts to
    // 1.
    gm.Add_Score(0.4f, true);
    EXPECT_FALSE(tweens.IsTweening(*hud.score));
    EXPECT_EQ(hud.score->GetText(), "0");
    EXPECT_EQ(gm.LastScore(), 0);

    gm.Add_Score(0.3f, true);
    EXPECT_TRUE(tweens.IsTweening(*hud.score));
    EXPECT_EQ(gm.LastScore(), 1);
    gt::Frames(w, 20);
    EXPECT_EQ(hud.score->GetText(), "1");

    // A new count first finishes the one still running, so the label never goes back.
    gm.Add_Score(1000, true);
    // The second call ends the first count before it begins its own, so the label reads 1,001
    // without a frame having passed. The exact score is by then 2001.1, and the label ends at its
    // whole part.
    gm.Add_Score(1000, true);
    EXPECT_EQ(hud.score->GetText(), "1,001");
    gt::Frames(w, 20);
    EXPECT_EQ(hud.score->GetText(), "2,001");
}

TEST(Game_Manager, FinaleTrackIsBuiltOnceNearTheEndOfTheCourse) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    gm.Cur_shoot = &Launcher(w);
    gm.Max_Length = 300;
    fw::SceneObject& finale = w.CreateTemplate("Finale");
    gm.Trail_Prefab = &finale.AddComponent<Trail_Line>();
    // Nothing here hands the course to the manager, yet its spawning must stop, so the manager has
    // to find it itself.
    auto& om = w.Create("ObstacleManager").AddComponent<ObstacleManager>();

    rig.root->SetPosition({259.9f, 0, 0});
    gt::Frames(w, 1);
    EXPECT_TRUE(w.FindComponents<Trail_Line>().empty());
    EXPECT_FALSE(om.Stop_spawn);

    // The track comes 40 before Max_Length: 300 - 40 = 260, with 260 itself included. It is placed
    // at the end of the course, x 300, and not at the rig.
    rig.root->SetPosition({260, 0, 0});
    gt::Frames(w, 1);
    auto tracks = w.FindComponents<Trail_Line>();
    ASSERT_EQ(tracks.size(), 1u);
    ExpectNear(tracks[0]->GetTransform().Position(), {300, 0, 0});
    EXPECT_TRUE(gm.On_Spaw_trail);
    EXPECT_TRUE(om.Stop_spawn);
    EXPECT_FLOAT_EQ(gm.Cur_Fly_Length, 260);

    rig.root->SetPosition({280, 0, 0});
    gt::Frames(w, 3);
    EXPECT_EQ(w.FindComponents<Trail_Line>().size(), 1u);
}

TEST(Game_Manager, EndPanelOpensAfterOneAndAHalfSecondsOfGameTime) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    gt::Hud hud = gt::MakeHud(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    w.Frame(0);

    gm.Game_Over(false, true);
    gt::Frames(w, 74);  // 1.48 s
    EXPECT_FALSE(hud.end->Owner().ActiveSelf());

    w.SetTimeScale(0);  // paused: the wait stands still, and more ends asked for meanwhile are ignored
    // 200 frames would be 4 s of running time, far beyond the wait. The first argument alternates,
    // so a later call that took over would show in the variant or as a second routine.
    for (int i = 0; i < 200; ++i) {
        gm.Game_Over(i % 2 == 0, true);
        gt::Frames(w, 1);
    }
    EXPECT_FALSE(hud.end->Owner().ActiveSelf());
    EXPECT_EQ(w.RoutineCount(), 1u);

    w.SetTimeScale(1);
    // 1.48 s had passed before the pause, and two more frames make 1.52 s.
    gt::Frames(w, 2);
    EXPECT_TRUE(hud.end->Owner().ActiveSelf());
    EXPECT_STREQ(hud.end->Variant(), "fail");
    gm.Game_Over(true, false);
    EXPECT_STREQ(hud.end->Variant(), "fail");
    EXPECT_EQ(w.RoutineCount(), 0u);
}

TEST(Game_Manager, ABirdPastTheCarUntouchedEndsTheRunAsALossAndEarnsNoMore) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    gt::Hud hud = gt::MakeHud(w);
    gt::Bird bird = gt::MakeBird(w);
    Game_Manager& gm = gt::MakeManager(w, rig, bird.data);
    gm.Cur_shoot = &Launcher(w, -1.2f);
    gm.Max_Length = 400;
    gm.Fly_Score = 10;
    gt::Fly<PlayerFallState>(w, bird);
    ASSERT_TRUE(gm.on_fly);
    // Sets the bird back in place before each frame, so gravity and its own speed cannot build up
    // and carry it across the limit.
    auto flyAt = [&](float x, int frames) {
        for (int i = 0; i < frames; ++i) {
            bird.T().SetPosition({x, 2.6f, 0});
            gt::Frames(w, 1, 1.0f / 60);
        }
    };
    // Over the car's box (within the margin) the run goes on and pays.
    flyAt(402.85f, 70);
    EXPECT_EQ(gm.Ended, "");
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 10);

    // The limit lies between 402.85 and 403.05, about 3 past Max_Length.
    flyAt(403.05f, 1);
    EXPECT_EQ(gm.Ended, "missed-car");
    EXPECT_EQ(gt::LogCount("missed the car"), 1);
    // With the frame of the miss these are 89 frames, or 1.48 s; the two after them bring 1.52 s
    // and the panel.
    flyAt(410, 88);
    EXPECT_FALSE(hud.end->Owner().ActiveSelf());
    flyAt(412, 2);  // 1.5 s after the miss, as after a death
    EXPECT_TRUE(hud.end->Owner().ActiveSelf());
    EXPECT_STREQ(hud.end->Variant(), "fail");
    // Ten seconds, which would pay 100 points if flight score still ran.
    flyAt(420, 600);  // flying on over empty sky earns nothing
    EXPECT_FLOAT_EQ(gm.Cur_Scroe, 10);
    EXPECT_EQ(gm.Ended, "missed-car");
}

TEST(Game_Manager, OnlyAFlyingBirdMissesTheCar) {
    struct Case {
        const char* what;
        bool seated, riding, dead;
    } cases[] = {{"seated on the launcher", true, false, false},
                 {"riding the car", false, true, false},
                 {"already dead", false, false, true}};
    for (const Case& c : cases) {
        gt::Fresh();
        fw::World w;
        gt::Rig rig = gt::MakeRig(w);
        gt::Bird bird = gt::MakeBird(w);
        Game_Manager& gm = gt::MakeManager(w, rig, bird.data);
        Shooter_Control& launcher = Launcher(w, -1.2f);
        gm.Cur_shoot = &launcher;
        gm.Max_Length = 400;
        gt::Fly<PlayerFallState>(w, bird);
        // 430 is well past the limit near 403, so the one condition set by the case is what keeps
        // Ended empty.
        bird.T().SetPosition({430, 0, 0});
        if (c.seated) bird.T().SetParent(&launcher.GetTransform(), true);
        gm.On_Car_State = c.riding;
        bird.data->On_Dead = c.dead;
        gt::Frames(w, 3);
        EXPECT_EQ(gm.Ended, "") << c.what;
    }
}

TEST(Game_Manager, CameraZoomScalesTheBackdropFromItsBase) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    Game_Manager& gm = gt::MakeManager(w, rig);
    gm.camera_back_size_base = {0.6667f, 1, 1};
    // 10 is twice the size of 5 at which the base scale holds, so the base is doubled.
    gm.Change_Camera_size(10);
    EXPECT_FLOAT_EQ(rig.camera->OrthographicSize(), 10);
    ExpectNear(rig.backdrop->LocalScale(), {1.3334f, 2, 2});
    // Back at size 5 the scale must be the base again; scaling from the current value instead
    // would let repeated zooms pile up.
    gm.Change_Camera_size(5);
    ExpectNear(rig.backdrop->LocalScale(), {0.6667f, 1, 1});
}

namespace {

// The run manager with a bird, the launch position and two launchers, each with its projectile.
struct Loadout {
    explicit Loadout(fw::World& w) : world(w) {
        gt::Fresh();
        rig = gt::MakeRig(w);
        bird = gt::MakeBird(w);
        // As the run scene authors it: hidden until the loadout dresses it, so that its flight states are built
        // from the loadout's values when it is first shown.
        bird.obj->SetActive(false);
        // Of the seven numbers in a body's row, the second is RiseForce, the fourth FallSpeed and
        // the fifth the glide time; the gadget hat has its own glide time in the sixth. The two
        // bodies differ in these, so a value taken from the wrong row shows.
        auto table = std::make_shared<PlayerSOData>();
        table->Datas = {
            {"羽身", 5, 5, 1, 10, 2, 5, 8}, {"木身", 4, 6, 1, 12, 1.5f, 4, 7}, {"机关帽", 0, 0, 0, 0, 0, 2.6f, 0}};
        bird.data->SOData = table;
        gm = &gt::MakeManager(w, rig, bird.data);
        gm->shoot_pos = &w.Create("shoot_pos").GetTransform();
        gm->shoot_pos->SetPosition({-1.2f, -4.75f, 0});
        for (int i = 0; i < 2; ++i) {
            fw::SceneObject& t = w.CreateTemplate("Launcher" + std::to_string(i));
            auto& sc = t.AddComponent<Shooter_Control>();
            // The projectile is a child of its template, so it comes along with the launcher built
            // from it.
            fw::SceneObject& pod = w.Create("Projectile", &t.GetTransform());
            pod.GetTransform().SetLocalPosition({0.5f, 2, 0});
            auto& rb = pod.AddComponent<fw::RigidBody2D>();
            rb.SetGravityScale(0);
            sc.Bird = &pod.AddComponent<Shoot_Item>();
            sc.Bird->rb = &rb;
            gm->Shoot_list.push_back(&sc);
        }
        w.Frame(0);  // before the first frame: the bird is hidden until the loadout
    }
    fw::World& world;
    gt::Rig rig;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
};

}  // namespace

TEST(Game_Manager, EquipmentBuildsTheLauncherAndSeatsTheDressedBird) {
    fw::World w;
    Loadout run(w);
    gt::Bird& b = run.bird;
    EXPECT_FALSE(b.obj->ActiveSelf());

    run.gm->Set_Player_Equipment(PlayerSkinType::S_木身, PlayerWeaponryType::W_草帽, 1);
    ASSERT_TRUE(run.gm->Cur_shoot);
    EXPECT_EQ(run.gm->Cur_shoot->Owner().Name(), "Launcher1");
    ExpectNear(run.gm->Cur_shoot->GetTransform().Position(), {-1.2f, -4.75f, 0});
    EXPECT_TRUE(b.obj->ActiveSelf());
    EXPECT_EQ(b.T().Parent(), &run.gm->Cur_shoot->Bird->GetTransform());
    ExpectNear(b.T().LocalPosition(), {0, 0, 0});
    EXPECT_TRUE(b.data->Body_木身->ActiveSelf());
    EXPECT_TRUE(b.data->Hat_草帽->ActiveSelf());
    EXPECT_FLOAT_EQ(b.data->RiseForce, 6);  // the wooden body's row

    gt::Frames(w, 3);
    EXPECT_EQ(b.State(), "PlayerIdleState");
    ASSERT_NE(b.fsm->GetState<PlayerGlideState>(), nullptr);
    EXPECT_FLOAT_EQ(b.fsm->GetState<PlayerGlideState>()->GlideDuration(), 1.5f);
    // While seated the bird has neither gravity nor a collider and is carried by the projectile;
    // the handover gives both back.
    EXPECT_FLOAT_EQ(b.rb->GravityScale(), 0);
    EXPECT_FALSE(b.collider->Enabled());
    ExpectNear(b.T().Position(), run.gm->Cur_shoot->Bird->GetTransform().Position());
    EXPECT_EQ(gt::ErrorCount(), 0);
}

TEST(Game_Manager, EquipmentWithAnUnknownLauncherIsRefused) {
    fw::World w;
    Loadout run(w);
    // Two launchers were registered, at 0 and 1, so 2 is the first index out of range. The refusal
    // leaves no launcher and a hidden bird, and logs one error.
    run.gm->Set_Player_Equipment(PlayerSkinType::S_羽身, PlayerWeaponryType::W_机关帽, 2);
    EXPECT_FALSE(run.gm->Cur_shoot);
    EXPECT_FALSE(run.bird.obj->ActiveSelf());
    EXPECT_EQ(gt::ErrorCount(), 1);
}

TEST(Game_Manager, HandoverPutsTheBirdInItsRiseAtTheProjectilePose) {
    fw::World w;
    Loadout run(w);
    gt::Bird& b = run.bird;
    run.gm->Set_Player_Equipment(PlayerSkinType::S_木身, PlayerWeaponryType::W_机关帽, 0);
    gt::Frames(w, 2);
    ASSERT_EQ(b.State(), "PlayerIdleState");
    EXPECT_FLOAT_EQ(b.fsm->GetState<PlayerGlideState>()->GlideDuration(), 2.6f);  // the gadget hat's glide

    fw::Quat turn = fw::Quat::EulerZ(30);
    // The frames above must come first, since the bird's states are built once it is shown.
    // Awake_Player takes it off the projectile, gives it the pose passed in and starts the rise at
    // once, with no frame in between.
    run.gm->Awake_Player({3, 1, 0}, turn);
    EXPECT_EQ(b.T().Parent(), nullptr);
    ExpectNear(b.T().Position(), {3, 1, 0});
    EXPECT_NEAR(b.T().EulerZ(), 30, 1e-3);
    EXPECT_EQ(b.State(), "PlayerRiseState");
    EXPECT_TRUE(run.gm->on_fly);
    EXPECT_TRUE(b.collider->Enabled());
    EXPECT_FLOAT_EQ(b.rb->GravityScale(), 1.2f);  // the wooden body's FallSpeed 12 × 0.1
    EXPECT_NEAR(b.rb->Velocity().y, 6, 1e-4);     // one flap of its RiseForce 6 on a body of mass 1
}

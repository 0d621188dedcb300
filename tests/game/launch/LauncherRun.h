// The run around a launcher other than the slingshot: camera, HUD, sounds (with the crossbow's and the bomb
// thrower's clips), background, the bird and the run manager, and a mouse to work the launcher with.
#pragma once

#include "tests/game/launch/LaunchFixture.h"

namespace gt {

struct LauncherRun {
    explicit LauncherRun(fw::World& w) : world(w) {
        Fresh();
        fw::Input::SetScreenSize(1920, 1080);
        w.Create("Input_Manager").AddComponent<Input_Manager>();
        rig = MakeRig(w, {0, 0, 0});
        hud = MakeHud(w);
        Audio_Manager& audio = AddAudio(w);
        auto table = SoundTable();
        for (Audio_List& l : table->Audio_item_Tabl)
            if (l.Type == Audio_Type::场景)
                for (const char* n : {"弩床-角度调整", "弩床-发射", "投弹器-发射"})
                    l.Auido_item_list.push_back({n, Clip(n)});
        audio.Audio_Table = table;
        bg = &MakeBackground(w);
        bird = MakeBird(w, false, {-5, 0, 0});
        gm = &MakeManager(w, rig, bird.data);
    }

    // Runs the first frame (the launcher and the bird set themselves up) and seats the bird, idle.
    void Start(Shooter_Control& launcher) {
        gm->Cur_shoot = &launcher;
        Fly<PlayerIdleState>(world, bird);
    }

    fw::Vec2 Screen(fw::Vec3 p) const {
        fw::Vec3 s = rig.camera->WorldToScreen(p);
        return {s.x, s.y};
    }
    // A press and its release, each in a frame of its own.
    void Tap(fw::Vec3 at) {
        fw::Input::MouseButton(0, true, Screen(at));
        Frames(world, 1);
        fw::Input::MouseButton(0, false, Screen(at));
        Frames(world, 1);
    }
    void Move(fw::Vec3 to, int frames = 1) {
        fw::Input::MouseMove(Screen(to));
        Frames(world, frames);
    }

    fw::World& world;
    Rig rig;
    Hud hud;
    BackGrpund_Manager* bg = nullptr;
    Bird bird;
    Game_Manager* gm = nullptr;
};

// The throw handed the projectile its flight: the camera follows it, the background runs, the launch trail is on.
inline void ExpectLaunchedWith(const LauncherRun& run, Shoot_Item& pod, fw::Vec2 velocity, int hitBudget) {
    fw::Vec2 v = pod.rb->Velocity();
    EXPECT_NEAR(v.x, velocity.x, 1e-3);
    EXPECT_NEAR(v.y, velocity.y, 1e-3);
    EXPECT_FLOAT_EQ(pod.rb->GravityScale(), 1);
    EXPECT_EQ(pod.Max_Hit_Count, hitBudget);
    EXPECT_TRUE(pod.Shoot_State);
    EXPECT_TRUE(run.gm->Camera_Followe_Target == &pod.GetTransform());
    EXPECT_TRUE(run.bg->on_enbale);
    EXPECT_TRUE(run.bird.data->trail_Shoot->Emitting());
    EXPECT_EQ(LogsStartingWith("Enbale_Collider_trigger"), 1);
}

}  // namespace gt

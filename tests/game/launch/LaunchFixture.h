// A launch site: the run around a slingshot with its bands and projectile, and a mouse to work it with.
#pragma once

#include "engine/render/LineRenderer.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Input_Manager.h"
#include "tests/game/run/RunFixture.h"

namespace gt {

// A start position of 0 lets rfind match only at the very beginning, so a line that holds the
// prefix further on is not counted. An empty prefix counts all the lines.
inline int LogsStartingWith(std::string_view prefix) {
    int n = 0;
    for (const fw::LogLine& l : fw::Log::Lines()) n += l.text.rfind(prefix, 0) == 0;
    return n;
}

// The projectile as the launchers carry it: a body of mass 1 that gravity leaves alone until the throw.
inline Shoot_Item& MakeProjectile(fw::World& w, fw::Transform* parent, fw::Vec3 local = {}) {
    fw::SceneObject& o = w.Create("Projectile", parent);
    o.GetTransform().SetLocalPosition(local);
    auto& rb = o.AddComponent<fw::RigidBody2D>();
    rb.SetGravityScale(0);
    auto& col = o.AddComponent<fw::CircleCollider2D>();
    col.SetRadius(0.3f);
    auto& item = o.AddComponent<Shoot_Item>();
    item.rb = &rb;
    item.Collider = &col;
    item.Max_Shoot_Time = 2;
    item.Fly_Normal_velocity = 6;
    item.Modle = &w.Create("Model", &o.GetTransform()).GetTransform();
    return item;
}

// Keeps a reference to the world, so the world has to outlive the site. The mouse helpers take
// world positions, send the input first and then run the frames that react to it.
struct Site {
    // One band per entry of `bandLengths` (their Max_Lenght), in list order.
    explicit Site(fw::World& w, std::vector<float> bandLengths = {1.6f}, float maxPull = 2) : world(w) {
        Fresh();
        fw::Input::SetScreenSize(1920, 1080);
        w.Create("Input_Manager").AddComponent<Input_Manager>();
        rig = MakeRig(w, {0, 0, 0});
        hud = MakeHud(w);
        AddAudio(w);
        bg = &MakeBackground(w);
        bird = MakeBird(w, false, {-5, 0, 0});
        gm = &MakeManager(w, rig, bird.data);

        fw::SceneObject& root = w.Create("Slingshot");
        sling = &root.AddComponent<Shooter_Control>();
        fw::Transform* rt = &root.GetTransform();
        sling->Max_Pull_Length = maxPull;
        sling->shoot_root = &w.Create("shoot_root", rt);
        sling->shoot_root->GetTransform().SetLocalPosition(kRest);
        // Bands stand 0.8 apart from x = -0.4 on: two bands land at -0.4 and 0.4, either side of
        // the rest point, and a third would land at 1.2.
        float x = -0.4f;
        for (float length : bandLengths) {
            fw::SceneObject& b = w.Create("Band", rt);
            b.GetTransform().SetLocalPosition({x, 2.1f, 0});
            x += 0.8f;
            auto& line = b.AddComponent<fw::LineRenderer>();
            line.SetPositionCount(2);
            auto& band = b.AddComponent<Line_Control>();
            band.Push_Line = &line;
            band.Max_Lenght = length;
            sling->line_Controls.push_back(&band);
        }
        sling->Bullet_slot = &w.Create("Bullet_slot", rt);
        fw::SceneObject& preview = w.Create("Shoot_Line", rt);
        sling->shoot_line = &preview.AddComponent<fw::LineRenderer>();
        sling->shoot_line->SetUseWorldSpace(false);
        sling->Bird = &MakeProjectile(w, rt, kRest);
        // Has to be set before Fly, which runs the first frame, where the launcher and the bird
        // set themselves up.
        gm->Cur_shoot = sling;
        Fly<PlayerIdleState>(w, bird);
    }

    static constexpr fw::Vec3 kRest{0, 2, 0};

    // Projects through the rig's camera as it stands at the call, so once the camera has moved the
    // same world point gives other pixels.
    fw::Vec2 Screen(fw::Vec3 world) const {
        fw::Vec3 s = rig.camera->WorldToScreen(world);
        return {s.x, s.y};
    }
    // The button stays down after this until Release sends the opposite event.
    void Press(fw::Vec3 at, float dt = kStep) {
        fw::Input::MouseButton(0, true, Screen(at));
        Frames(world, 1, dt);
    }
    // The pointer jumps to the new place at once and rests there while the frames run.
    void Drag(fw::Vec3 to, int frames = 2, float dt = kStep) {
        fw::Input::MouseMove(Screen(to));
        Frames(world, frames, dt);
    }
    void Release(fw::Vec3 at, float dt = kStep) {
        fw::Input::MouseButton(0, false, Screen(at));
        Frames(world, 1, dt);
    }
    // Runs frames until the projectile is thrown (at most `limit`); returns how many ran.
    int UntilThrown(int limit = 100, float dt = kStep) {
        // Gives 0 if the projectile is already thrown. A result equal to `limit` does not tell
        // whether the last frame threw it, so check Shoot_Birde as well.
        int n = 0;
        while (!sling->Shoot_Birde && n < limit) {
            Frames(world, 1, dt);
            ++n;
        }
        return n;
    }
    Line_Control& Band(size_t i) const { return *sling->line_Controls[i]; }

    fw::World& world;
    Rig rig;
    Hud hud;
    BackGrpund_Manager* bg = nullptr;
    Bird bird;
    Game_Manager* gm = nullptr;
    Shooter_Control* sling = nullptr;
};

}  // namespace gt

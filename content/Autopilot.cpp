#include "content/Autopilot.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/ObstacleManager.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/ReadyPanel.h"

using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace content {

namespace {

class Autopilot : public fw::Behaviour {
    FW_COMPONENT(Autopilot)

    void OnFrame() override {
        double now = GetWorld().GameTime();
        if (keyHeld_ && now - keyDownAt_ >= 0.06) {
            Input::KeyUp(fw::Key::Space);
            keyHeld_ = false;
        }
        auto* g = Game_Manager::Instance.Get();
        if (!g) return;
        if (g != run_.Get()) {  // a new run: start over
            run_ = g;
            stage_ = Stage::Loadout;
            stageAt_ = now;
            pointerDown_ = released_ = false;
        }
        switch (stage_) {
            case Stage::Loadout:
                Loadout(*g, now);
                break;
            case Stage::Pull:
                Pull(*g, now);
                break;
            case Stage::Thrown:
                Thrown(*g, now);
                break;
            case Stage::Flying:
                Fly(*g, now);
                break;
        }
    }

  private:
    enum class Stage { Loadout, Pull, Thrown, Flying };

    void Next(Stage s, double now) {
        stage_ = s;
        stageAt_ = now;
    }

    void Loadout(Game_Manager& g, double now) {
        if (g.Cur_shoot) {
            Next(Stage::Pull, now);
            return;
        }
        if (g.read_panel && g.read_panel->Owner().ActiveInHierarchy() && now - stageAt_ > 0.4) {
            std::string error;
            fw::UI::ClickButton(GetWorld(), "Button_Complite_Read", error);
            stageAt_ = now;
        }
    }

    Vec2 ToScreen(Game_Manager& g, Vec3 world) {
        fw::Camera* cam = g.MainCamera();
        Vec3 s = cam ? cam->WorldToScreen(world) : world;
        return {s.x, s.y};
    }

    // Presses at the rest point, drags down and back over a quarter of a second, lets go.
    void Pull(Game_Manager& g, double now) {
        Shooter_Control& s = *g.Cur_shoot;
        if (s.Shoot_Birde) {
            Next(Stage::Thrown, now);
            return;
        }
        double t = now - stageAt_;
        Vec3 rest = s.shoot_point;
        if (t < 0.3) return;
        if (!pointerDown_) {
            Input::MouseButton(0, true, ToScreen(g, rest));
            pointerDown_ = true;
            return;
        }
        float k = fw::Clamp01(float((t - 0.35) / 0.35));
        Vec3 pull = rest + Vec3{-1.15f, -1.15f, 0} * k;
        if (k < 1) {
            Input::MouseMove(ToScreen(g, pull));
        } else if (pointerDown_ && !released_) {
            Input::MouseButton(0, false, ToScreen(g, pull));
            released_ = true;
        }
    }

    void Thrown(Game_Manager& g, double now) {
        Shoot_Item* item = g.Cur_shoot ? g.Cur_shoot->Bird.Get() : nullptr;
        if (!item) return;
        if (item->Spawn_player) {
            Next(Stage::Flying, now);
            return;
        }
        // Take over once the throw has carried the bird well into the course.
        if (item->is_Enbale && now - stageAt_ > 1.2 && !keyHeld_) Tap(now);
    }

    void Fly(Game_Manager& g, double now) {
        if (!g.Player || g.Player->On_Dead || g.On_Car_State) return;
        PlayerDataController& bird = *g.Player;
        // The rampage flies itself; the pilot takes over again when the bird falls from the camera's place.
        if (bird.On_State_离人泪) return;
        Vec3 p = bird.GetTransform().Position();
        float vy = bird.Rb ? bird.Rb->Velocity().y : 0;
        float g0 = 9.81f * (bird.Rb ? bird.Rb->GravityScale() : 1.0f);
        Plan plan = planner_.Make(GetWorld(), p, bird.ForwardSpeed, [&](float x) { return AimHeight(g, x); });
        // No safe way through what is coming: smash through it with the rampage if the bird holds one.
        if (plan.blockedSoon && bird.Had_Item_离人泪 && !bird.On_State_孔明灯) {
            std::string error;
            if (fw::UI::ClickButton(GetWorld(), "li_ren_lei_btn", error)) return;
        }
        // Flap when the bird would drop below the plan soon; a flap sets the climb to the same speed every time.
        float lead = 0.14f;
        float soon = p.y + vy * lead - 0.5f * g0 * lead * lead;
        if (soon < plan.target && vy < plan.climb && now - lastTap_ > 0.1 && !keyHeld_) Tap(now);
    }

    float AimHeight(Game_Manager& g, float x) {
        if (x > g.Max_Length - 12) return 1.0f;  // the car's seat at the start of the track
        auto* om = ObstacleManager::Instance.Get();
        if (!om || om->lowerPoints.size() < 2) return 0.5f;
        auto& lo = om->lowerPoints;
        auto& hi = om->upperPoints;
        for (size_t i = 1; i < lo.size() && i < hi.size(); ++i) {
            if (lo[i].x < x) continue;
            float t = fw::Clamp01((x - lo[i - 1].x) / (lo[i].x - lo[i - 1].x));
            float a = fw::Lerp(lo[i - 1].y, lo[i].y, t), b = fw::Lerp(hi[i - 1].y, hi[i].y, t);
            return fw::Clamp((a + b) * 0.5f, -3.5f, 3.5f);
        }
        return 0.5f;
    }

    void Tap(double now) {
        Input::KeyDown(fw::Key::Space);
        keyHeld_ = true;
        keyDownAt_ = now;
        lastTap_ = now;
    }

    fw::Ref<Game_Manager> run_;
    Stage stage_ = Stage::Loadout;
    double stageAt_ = 0, keyDownAt_ = 0, lastTap_ = -10;
    bool keyHeld_ = false, pointerDown_ = false, released_ = false;
};

}  // namespace

void EnableAutopilot(fw::World& world) {
    fw::SceneObject& o = world.Create("Autopilot");
    o.AddComponent<Autopilot>();
    world.DontDestroyOnLoad(o);
}

}  // namespace content

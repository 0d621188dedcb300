/*
 * Flies the thrown projectile with the bird aboard, predicts that flight for previews, and hands
 * over to the bird at the end. Enbale_Collider_trigger starts the phase; OnFrame then steers the
 * speed, carries the bird and watches for the ways out. The rise input, the timer and the last
 * allowed hit all lead to Exit_Shoot_State, while leaving the bounds ends the run instead.
 */
#include "game/launch/Shoot_Item.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/Pickups.h"
#include "game/course/ObstacleController.h"
#include "game/run/Game_Manager.h"
#include "game/run/Input_Manager.h"

// A frame cap gives a steady value, so predictions do not jitter with the last frame's length.
// Without a cap that length is used, or 1/60 s before there is one.
float PlanningFrameTime(const fw::World& world) {
    if (world.FrameRateCap() > 0) return 1.0f / float(world.FrameRateCap());
    return world.FrameTime() > 0 ? world.FrameTime() : 1.0f / 60.0f;
}

// Repeats the flight one physics step at a time instead of using a formula, since the speed blend
// and the vertical limit change it on the way. Points are relative to the throw and start at zero.
// Gravity is applied at full scale, so the body's gravity scale should be 1, as Arrow_shot sets
// it.
std::vector<fw::Vec3> Shoot_Item::Predict_Flight(fw::Vec2 impulse, float Fly_Time_Percent, int count, float interval,
                                                 bool steeredAtOnce) const {
    std::vector<fw::Vec3> path;
    if (count <= 0) return path;
    const float h = fw::World::kFixedStep, g = fw::PhysicsWorld::kGravity;
    const float mass = rb && rb->Mass() > 0 ? rb->Mass() : 1.0f;
    const fw::Vec2 v0 = impulse / mass;
    const float limit = VerticalLimit();
    // The frame step steers only a projectile flying forward, and only until the phase's time runs out (a phase
    // given no time is never ended by its timer).
    const bool forward = v0.x >= 0;
    const float phase = Max_Shoot_Time * Fly_Time_Percent;
    auto steered = [&](float tau) { return forward && (phase <= 0 || tau < phase); };
    // A physics step moves with the velocity the last frame step set: that one ran, on average, one frame
    // before the step ends, and its phase clock counted one frame more when it also ran in the throw's frame.
    const float frame = PlanningFrameTime(GetWorld());
    const float lag = steeredAtOnce ? 0 : frame;
    // Points fall on whole physics steps, so the interval is rounded to them. At least one step is
    // needed, as the loop takes a remainder by this number.
    const int stepsPerPoint = std::max(1, int(std::lround(interval / h)));

    fw::Vec2 v = v0, p{};
    if (steeredAtOnce && forward) v.y = fw::Clamp(v.y, -limit, limit);
    path.push_back({});
    for (int j = 1; int(path.size()) < count; ++j) {
        float tau = float(j) * h - lag;
        // BlendedSpeed takes the time left in the phase, just as OnFrame passes Cur_Shoot_Time. A
        // change to the steering there has to be repeated here.
        if (forward && tau > 0) v.x = BlendedSpeed(v0.x, phase - tau);
        v.y += g * h;
        p += v * h;
        // The limit is applied after the move, so it shapes the next step and not this one.
        if (steered(tau)) v.y = fw::Clamp(v.y, -limit, limit);
        if (j % stepsPerPoint == 0) path.push_back({p.x, p.y, 0});
    }
    return path;
}

const char* Shoot_Item::Phase() const {
    if (Lost()) return "lost";
    if (!is_Enbale) return "seated";
    if (Spawn_player) return "handed_over";
    // Coasting is what remains when the timer runs out while the projectile flies backward:
    // OnFrame then returns before the handover.
    return Shoot_State ? "flying" : "coasting";
}

void Shoot_Item::Enbale_Collider_trigger(int Cur_hit_Count, float Fly_Time_Percent) {
    fw::Vec2 v = rb ? rb->Velocity() : fw::Vec2{};
    fw::Log::Info("Enbale_Collider_trigger" + fw::FormatVec(v.x, v.y));
    Shoot_State = true;
    is_Enbale = true;
    // As a trigger the projectile passes through what it meets, and contacts reach
    // OnTriggerContact.
    if (Collider) Collider->SetTrigger(true);
    shoot_Normal_velocity = v.x;
    Max_Hit_Count = Cur_hit_Count;
    Cur_Shoot_Time = Max_Shoot_Time * Fly_Time_Percent;
}

void Shoot_Item::Update_Modle_Rotate(fw::Vec3 direct) {
    if (Modle) Modle->SetRight(direct);
}

void Shoot_Item::OnFrame() {
    if (!is_Enbale) return;
    fw::Vec2 v = rb ? rb->Velocity() : fw::Vec2{};
    Update_Modle_Rotate({v.x, v.y, 0});
    fw::Vec3 p = GetTransform().Position();
    auto* g = Game_Manager::Instance.Get();
    // There is no limit on the right, the direction of travel. After the handover the projectile
    // may leave freely, because the run now depends on the bird.
    if (!Spawn_player && (p.y > 7 || p.y < -7 || p.x < -10)) {
        if (g) {
            g->Name_End("projectile-lost");
            g->Game_Over(false, true);
        }
        // Without this the next frame would end the run again.
        is_Enbale = false;
        return;
    }
    if (!Shoot_State) return;
    if (g && g->Player) g->Player->GetTransform().SetPosition(p);
    auto* input = Input_Manager::Instance.Get();
    // After a full-time throw the rise input is ignored for the first 0.1 s. A phase started with
    // a smaller share is already below that mark: half of 2 s starts at 1, under 1.9, so input
    // counts at once.
    if (Cur_Shoot_Time < Max_Shoot_Time - 0.1f && input && input->Is_Rise) {
        Exit_Shoot_State();
        return;
    }
    if (Cur_Shoot_Time > 0) {
        Cur_Shoot_Time -= GetWorld().FrameTime();
        if (Cur_Shoot_Time <= 0) {
            Cur_Shoot_Time = 0;
            // The handover waits until the end of this method, so the body first gets its blended
            // velocity for zero time left.
            Shoot_State = false;
        }
    }
    v = rb ? rb->Velocity() : fw::Vec2{};
    Cur_Velocity = {v.x, v.y, 0};
    if (v.x < 0) return;
    float vx = BlendedSpeed(shoot_Normal_velocity, Cur_Shoot_Time);
    float vy = fw::Clamp(v.y, -VerticalLimit(), VerticalLimit());
    if (rb) rb->SetVelocity({vx, vy});
    if (!Shoot_State) Exit_Shoot_State();
}

void Shoot_Item::OnTriggerContact(fw::Collider2D& other) {
    if (Cur_Hit_Count >= Max_Hit_Count) return;
    auto* g = Game_Manager::Instance.Get();
    PlayerDataController* bird = g ? g->Player.Get() : nullptr;
    // Pick-ups return before the hit count, so they never use up a hit.
    if (Take_Pickup(other, bird)) return;
    if (other.CompareTag("Obstacle")) {
        if (g) g->Shack_Camear(0.3f, 0.3f);
        if (auto* o = other.GetComponent<ObstacleController>()) o->Hit_Obstacle(GetTransform().Position());
        ++Cur_Hit_Count;
        if (Cur_Hit_Count >= Max_Hit_Count) Exit_Shoot_State();
    }
}

void Shoot_Item::Exit_Shoot_State() {
    fw::Log::Info("Exit_Shoot_State");
    Spawn_player = true;
    Shoot_State = false;
    // Disabling the collider and filling the hit count both stop further contacts. This happens
    // before the manager test, so the projectile's phase closes even without one.
    if (Collider) Collider->SetEnabled(false);
    Cur_Hit_Count = Max_Hit_Count;
    auto* g = Game_Manager::Instance.Get();
    if (!g) return;
    g->Awake_Player(GetTransform().Position(), GetTransform().Rotation());
    if (g->Player) g->Set_Camera_Follow_Target(&g->Player->GetTransform());
    if (auto* bg = BackGrpund_Manager::Instance.Get()) bg->Set_Player_point();
}

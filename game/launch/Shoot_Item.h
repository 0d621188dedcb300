// The projectile a launcher throws, with the bird riding on it until the handover.
#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/World.h"

class PlayerInput;

// The frame time the launchers plan with: one frame at the frame-rate cap (the frames of the moment may be
// paused or uneven).
float PlanningFrameTime(const fw::World& world);

class Shoot_Item : public fw::Behaviour {
    FW_COMPONENT(Shoot_Item)
    Shoot_Item() = default;

    float Max_Shoot_Time = 2.5f;
    float Cur_Shoot_Time = 0;
    float Fly_Normal_velocity = 6;
    float shoot_Normal_velocity = 0;
    fw::Vec3 Cur_Velocity;
    int Max_Hit_Count = 0;
    int Cur_Hit_Count = 0;
    fw::Ref<fw::Collider2D> Collider;
    fw::Ref<fw::RigidBody2D> rb;
    std::shared_ptr<PlayerInput> player_input;  // kept, but no rule reads it
    fw::Ref<fw::Transform> Modle;
    bool Shoot_State = false;
    bool is_Enbale = false;
    bool Spawn_player = false;

    void Enbale_Collider_trigger(int Cur_hit_Count, float Fly_Time_Percent);
    void OnFrame() override;
    void OnTriggerContact(fw::Collider2D& other) override;
    void Exit_Shoot_State();
    void Update_Modle_Rotate(fw::Vec3 direct);

    // Where a throw takes this projectile, as its body and its phase will move it: the impulse over the body's
    // mass, gravity at full scale, the physics steps, the blend of the horizontal speed and the limit on the
    // vertical one. Offsets from the throw point, one every `interval` seconds from the throw on. `steeredAtOnce`:
    // the throw comes before this projectile's frame step in its frame (a band's turn does; the crossbow's
    // delayed shot and the bomb thrower's animation come after it).
    // The flight's rules, shared by the frame step and the preview: the forward speed blends from the throw's to
    // the flight's as the phase's time runs out, and the climb is held within twice the flight speed.
    float BlendedSpeed(float startVx, float timeLeft) const {
        float k = Max_Shoot_Time > 0 ? fw::Clamp01(1 - timeLeft / Max_Shoot_Time) : 1.0f;
        return startVx + (Fly_Normal_velocity - startVx) * k;
    }
    float VerticalLimit() const { return 2 * Fly_Normal_velocity; }
    std::vector<fw::Vec3> Predict_Flight(fw::Vec2 impulse, float Fly_Time_Percent, int count, float interval,
                                         bool steeredAtOnce) const;

    // "seated", "flying", "coasting", "handed_over" or "lost" (for dumps).
    const char* Phase() const;
    // Thrown, then gone out of play before the bird took over: the run is lost.
    bool Lost() const { return !is_Enbale && Max_Hit_Count > 0 && !Spawn_player; }
};

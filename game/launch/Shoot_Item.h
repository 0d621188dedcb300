// The projectile a launcher throws, with the bird riding on it until the handover.
#pragma once

#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/World.h"

class PlayerInput;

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
    std::shared_ptr<PlayerInput> player_input;
    fw::Ref<fw::Transform> Modle;
    bool Shoot_State = false;
    bool is_Enbale = false;
    bool Spawn_player = false;

    void Enbale_Collider_trigger(int Cur_hit_Count, float Fly_Time_Percent);
    void OnFrame() override;
    void OnTriggerContact(fw::Collider2D& other) override;
    void Exit_Shoot_State();
    void Update_Modle_Rotate(fw::Vec3 direct);

    // "seated", "flying", "coasting", "handed_over" or "lost" (for dumps).
    const char* Phase() const;
};

// What happens when the flying bird touches something, and its death when it leaves the screen vertically.
#pragma once

#include "engine/physics/Collider2D.h"
#include "engine/scene/World.h"

class PlayerStateMachine;

class Collider_Control : public fw::Behaviour {
    FW_COMPONENT(Collider_Control)
    Collider_Control() = default;

    fw::Ref<fw::Collider2D> colider;
    bool Un_dead = false;
    fw::Ref<PlayerStateMachine> playerStateMachine;
    bool Can_Hit = false;
    bool ondead = false;
    // The frame the bird died in (0 while alive), for replays and dumps.
    unsigned long long deathFrame = 0;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerContact(fw::Collider2D& other) override;
    void Player_Dead();
};

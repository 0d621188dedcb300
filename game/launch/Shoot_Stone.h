// The bomb thrower: a throwing arm with a fixed aim. Its preview (the arm's swing and the flight) is drawn once;
// a press near the machine starts the throwing animation with the projectile riding in the arm's cup, and the
// animation lets go at the moment the arm strikes its stop.
#pragma once

#include "engine/anim/Animator.h"
#include "game/launch/Shooter_Control.h"

class Shoot_Stone : public Shooter_Control {
    FW_COMPONENT(Shoot_Stone)
    Shoot_Stone() = default;

    fw::Ref<fw::Animator> an;
    fw::Ref<fw::SceneObject> bullet_slot;
    fw::Ref<fw::SceneObject> Rotate_root;
    float range = 2;
    fw::Vec3 shoot_direct;
    float Velocity = 32;

    // Lets the animation call the throw by name ("Pull_Action").
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    // The cup moves with the animation after the frame step; the projectile keeps to it when drawn.
    void AfterFrame() override;
    void Update_Shoot_Line(fw::Vec3 velocity) override;
    using Shooter_Control::Pull_Action;
    // The throw; runs once, whoever calls it again.
    void Pull_Action();

    const char* Kind() const override { return "bomb_thrower"; }
    // "waiting", "winding" or "thrown" (for dumps).
    const char* State() const override;

  private:
    // Where the projectile leaves the cup: the end of the drawn swing, in world units.
    fw::Vec3 _releasePoint;
    bool _releaseKnown = false;
};

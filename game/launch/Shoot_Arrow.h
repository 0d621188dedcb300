// The crossbow: a press near its launch point starts aiming, the bow then eases toward the pointer while the
// preview shows the path, and the next press fires: the shot animation plays and 0.2 s later the projectile
// leaves toward that press at full strength.
#pragma once

#include "engine/anim/Animator.h"
#include "game/launch/Shooter_Control.h"

class Shoot_Arrow : public Shooter_Control {
    FW_COMPONENT(Shoot_Arrow)
    Shoot_Arrow() = default;

    fw::Ref<fw::SceneObject> Arrow_Body;
    fw::Ref<fw::SceneObject> Link_root;
    float Arrow_lentgh = 0;
    bool On_shoot = false;
    fw::Ref<fw::Animator> AN;
    float Velocity = 10;
    fw::Ref<fw::LineRenderer> Shoot_line;
    fw::Vec3 shoot_velcety;
    float angle = 0;

    void OnFirstFrame() override;
    void OnFrame() override;
    void Update_Shoot_Line(fw::Vec3 velocity) override;
    using Shooter_Control::Pull_Action;
    virtual void Pull_Action(fw::Vec3 shoot_direct);
    // The throw, run as a delayed call 0.2 s after the firing press.
    void Arrow_shot();

    const char* Kind() const override { return "crossbow"; }
    const fw::LineRenderer* PreviewLine() const override { return Shoot_line.Get(); }
    // "waiting", "aiming", "firing" or "thrown" (for dumps).
    const char* State() const override;

  private:
    fw::Vec3 last_right;
};

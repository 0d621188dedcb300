// The slingshot, and the base of every launcher: pressed near its rest point, dragged to stretch its bands while
// a preview shows the arc, released to spring back and throw the projectile.
#pragma once

#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"

class Shoot_Item;
class Shooter_Control;

// One elastic band, drawn from its anchor (line point 0) to its end (line point 1).
class Line_Control : public fw::Behaviour {
    FW_COMPONENT(Line_Control)
    Line_Control() = default;

    bool Push_State = false;
    bool Pull_State = false;  // kept, but no rule reads it
    fw::Vec3 Push_point;      // kept, but no rule reads it
    fw::Vec3 Nomarl_point;
    fw::Ref<fw::LineRenderer> Push_Line;
    fw::Ref<Shooter_Control> ower;
    float Max_Lenght = 1.6f;
    float Cur_Lenght = 0;
    float Pull_Velocity = 0;  // kept, but no rule reads it
    float Max_Back_Length = 0;
    float Cur_Pull_Time = 0;  // kept, but no rule reads it
    fw::Vec3 Base_Velocity;
    fw::Vec3 Cur_Velocity;
    bool onback = false;  // kept, but no rule reads it

    void Set_Normal_Point(fw::Vec3 World_point);
    void Set_Point(fw::Vec3 point);
    void Pull_Trigger();
    void Pull_Action();

    // How far along its swing (a band released `swing` from its rest point) the end has run when the band
    // turns and throws, for frames of `frameTime`.
    static float Run_Before_Throw(float swing, float frameTime);
    // A step that would carry the end this far (in steps) to reach its target or less passes the target.
    static constexpr float kPassing = 1 - 1e-3f;

    // The band end in world units (its object's position plus line point 1).
    fw::Vec3 EndWorld() const;
    fw::Vec3 SwingTarget() const { return Nomarl_point + Base_Velocity * 0.5f; }

  private:
    fw::Vec3 End() const;
    void SetEnd(fw::Vec3 p);
};

class Shooter_Control : public fw::Behaviour {
    FW_COMPONENT(Shooter_Control)
    Shooter_Control() = default;

    fw::Ref<fw::LineRenderer> shoot_line;
    fw::Ref<fw::SceneObject> shoot_root;
    fw::Ref<fw::SceneObject> Bullet_slot;
    std::vector<fw::Ref<Line_Control>> line_Controls;
    fw::Vec3 mous_point;
    fw::Vec3 shoot_point;
    fw::Vec3 Line_center;
    fw::Vec3 shoot_velocity;  // kept, but no rule reads it
    fw::Ref<Shoot_Item> Bird;
    float Max_Pull_Length = 1.6f;
    // How much of the full pull a band stretched this far is (0 to 1): what the throw and its preview share.
    float ShareOf(float pullLength) const {
        return Max_Pull_Length > 0 ? fw::Clamp(pullLength, 0.0f, Max_Pull_Length) / Max_Pull_Length : 0;
    }
    float Cur_Pull_Length = 0;
    bool on_Pull = false;
    bool Click_down = false;
    bool Shoot_Birde = false;

    void OnFirstFrame() override;
    void OnFrame() override;
    virtual void Control_Line();
    virtual void Update_Shoot_Line(fw::Vec3 velocity);
    virtual void Pull_Action(fw::Vec3 shoot_direct, float velocity);

    // "waiting", "dragging", "springing" or "settled" (for dumps); each launcher names its own.
    virtual const char* State() const;
    // The kind of launcher, for dumps and the loadout.
    virtual const char* Kind() const { return "slingshot"; }
    // The line that shows the preview.
    virtual const fw::LineRenderer* PreviewLine() const { return shoot_line.Get(); }

  protected:
    // The pointer's screen position through the main camera, at depth z.
    fw::Vec3 PointerToWorld(float z) const;
    // The primary pointer button went down this frame for the launcher: not on the HUD or a panel, and not while
    // the game is paused.
    bool PressedThisFrame() const;
    // Any press this frame while the game runs, on the HUD or not.
    bool PressedAnywhereThisFrame() const;
};

// Draws a line from its own object to a target that follows the held pointer.
class joint_line : public fw::Behaviour {
    FW_COMPONENT(joint_line)
    joint_line() = default;

    fw::Ref<fw::Transform> target;
    fw::Ref<fw::LineRenderer> lineRenderer;
    fw::Vec3 mous_point;

    void OnFrame() override;
};

// A 2D rigid body: the scene object's pose is simulated by the physics world while the body is active.
#pragma once

#include <cstddef>

#include "engine/scene/SceneObject.h"

class b2Body;

namespace fw {

class PhysicsWorld;

enum class BodyType {
    Dynamic,    // moved by gravity, velocity and contacts
    Kinematic,  // moved by its velocity only
    Static,     // stays where its transform puts it
};

class RigidBody2D final : public Component {
    FW_COMPONENT(RigidBody2D)
    RigidBody2D() = default;
    // Settings are copied; the copy starts at rest and makes its own body when it becomes active.
    RigidBody2D(const RigidBody2D& o);
    ~RigidBody2D() override;

    // World units per second. Non-finite values are refused with an error line.
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // An instantaneous change of momentum: the velocity changes by impulse / mass at once, also inside a
    // physics step or a contact handler. Kinematic and static bodies are not moved by impulses.
    void AddImpulse(Vec2 impulse);

    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // 1 unless set; must be positive and finite.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    BodyType Type() const { return type_; }
    void SetType(BodyType type);
    // Contacts do not turn the body.
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool on);

    // Drawn between its last two physics steps by the frame's share of the next step, so it moves smoothly at any
    // frame rate (on unless turned off). Rules still see the pose of the last step.
    bool Interpolation() const { return interpolate_; }
    void SetInterpolation(bool on);

    // The body takes part in the simulation (it is active and the physics world has it).
    bool Simulated() const { return body_ != nullptr; }
    // Where the simulation has the body (its transform's position before the first step).
    Vec2 Position() const;

    void Activated() override;
    void Deactivated() override;
    void Destroyed() override;

  private:
    friend class PhysicsWorld;
    bool Refuse(const char* what, float x, float y) const;

    // Native state, owned by the physics world.
    PhysicsWorld* physics_ = nullptr;
    b2Body* body_ = nullptr;
    size_t index_ = 0;
    unsigned long long stamp_ = 0;  // transform stamp when the pose was last exchanged
    Vec2 syncedPosition_{};
    float syncedAngle_ = 0;  // radians, as the simulation counts them
    bool badPoseLogged_ = false;
    // The refusal last logged, counted on its line while the same kind of value keeps being refused.
    mutable const char* refusedWhat_ = nullptr;
    mutable unsigned long long refusedLine_ = 0;

    BodyType type_ = BodyType::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 1;
    bool freezeRotation_ = false;
    bool interpolate_ = true;
    // Kept while the body is out of the simulation.
    Vec2 velocity_{};
    float angularVelocity_ = 0;  // radians per second
};

}  // namespace fw

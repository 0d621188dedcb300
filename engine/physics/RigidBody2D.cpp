/*
 * Keeps a body's settings in the component and mirrors them to a Box2D body while it is simulated.
 * Setters check the value, store it, then pass it on if `body_` exists; values set earlier reach
 * Box2D when `AddBody` builds the body. The step doesn't update `velocity_`, so getters ask the
 * native body first, and `RemoveBody` copies its velocities back for later reads.
 */
#include "engine/physics/RigidBody2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

RigidBody2D::RigidBody2D(const RigidBody2D& o)
    : Component(o),
      type_(o.type_),
      gravityScale_(o.gravityScale_),
      mass_(o.mass_),
      freezeRotation_(o.freezeRotation_),
      interpolate_(o.interpolate_) {}

// `RemoveBody` clears `physics_`, so a body already taken out by `Deactivated` or `Destroyed` is
// not removed twice.
RigidBody2D::~RigidBody2D() {
    if (physics_) physics_->RemoveBody(*this);
}

void RigidBody2D::Activated() {
    EnsurePhysics(GetWorld()).AddBody(*this);
}

void RigidBody2D::Deactivated() {
    if (physics_) physics_->RemoveBody(*this);
}

void RigidBody2D::Destroyed() {
    if (physics_) physics_->RemoveBody(*this);
}

// Returns true when the caller must drop the value. `what` is kept as a pointer for later
// comparisons, so it must outlive the call, as string literals do.
bool RigidBody2D::Refuse(const char* what, float x, float y) const {
    bool same = refusedWhat_ && std::strcmp(refusedWhat_, what) == 0;
    if (std::isfinite(x) && std::isfinite(y)) {
        if (same) refusedWhat_ = nullptr;  // taken again: a later refusal is news
        return false;
    }
    // A rule may set the value every physics step: one line, counted, rather than a line a step.
    if (same && Log::Repeat(refusedLine_)) return true;
    refusedWhat_ = what;
    refusedLine_ = Log::Write(LogLevel::Error, std::string("RigidBody2D on '") + Owner().Path() +
                                                   "' refused a non-finite " + what + " " + FormatVec(x, y));
    return true;
}

Vec2 RigidBody2D::Velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody2D::SetVelocity(Vec2 v) {
    if (Refuse("velocity", v.x, v.y)) return;
    if (type_ == BodyType::Static) return;
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float RigidBody2D::AngularVelocity() const {
    return (body_ ? body_->GetAngularVelocity() : angularVelocity_) * kRad2Deg;
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
    if (Refuse("angular velocity", degreesPerSecond, 0)) return;
    if (type_ == BodyType::Static) return;
    angularVelocity_ = degreesPerSecond * kDeg2Rad;
    if (body_) body_->SetAngularVelocity(angularVelocity_);
}

void RigidBody2D::AddImpulse(Vec2 impulse) {
    if (Refuse("impulse", impulse.x, impulse.y)) return;
    if (type_ != BodyType::Dynamic) return;
    // Starts from the live velocity, since `velocity_` may be steps old: at (1, 0) with mass 2, an
    // impulse of (4, 0) gives (3, 0).
    Vec2 v = Velocity() + impulse / mass_;
    if (Refuse("velocity", v.x, v.y)) return;  // an impulse too large for a float
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(b2Vec2(v.x, v.y));
}

void RigidBody2D::SetGravityScale(float scale) {
    if (Refuse("gravity scale", scale, 0)) return;
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void RigidBody2D::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Error("RigidBody2D on '" + Owner().Path() + "' refused the mass " + FormatFloat(mass) +
                   " (it must be positive)");
        return;
    }
    mass_ = mass;
    if (physics_) physics_->ApplyMass(*this);
}

void RigidBody2D::SetType(BodyType type) {
    if (type == type_) return;
    type_ = type;
    // `RemoveBody` saves no velocity for static bodies, so an old speed left here would resurface
    // later.
    if (type == BodyType::Static) {
        velocity_ = {};
        angularVelocity_ = 0;
    }
    if (!body_) return;
    // Indexed by `BodyType`, so the order must match that enum; Box2D numbers its own types
    // differently.
    static constexpr b2BodyType kNative[] = {b2_dynamicBody, b2_kinematicBody, b2_staticBody};
    body_->SetType(kNative[int(type)]);
    // Box2D recomputes mass from shape densities on a type change; this restores `mass_`, and must
    // come after it.
    physics_->ApplyMass(*this);
}

void RigidBody2D::SetFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (!body_) return;
    body_->SetFixedRotation(on);
    // Changing the rotation lock also resets Box2D's mass data.
    physics_->ApplyMass(*this);
}

void RigidBody2D::SetInterpolation(bool on) {
    interpolate_ = on;
    // `WriteBack` sets no new blend once this is off, so the last one must be dropped here.
    if (!on) GetTransform().ClearDrawnPose();
}

Vec2 RigidBody2D::Position() const {
    if (!body_) return GetTransform().Position().XY();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

}  // namespace fw

/*
 * Connects colliders to the physics world. Activation registers a collider, while deactivation and
 * destruction take it out again. Setters refuse bad values with an error line, store good ones and
 * call ShapeChanged, which has the world place the collider anew if it has one. Bounds and
 * OverlapPoint answer from the Box2D fixture, so without one they give an empty rectangle and
 * false.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

namespace {
// Incremented before use, so the first collider gets 1.
uint32_t gNextColliderId = 0;
}

Collider2D::Collider2D() : id_(++gNextColliderId) {}

// A copy takes over the settings but gets an id of its own.
Collider2D::Collider2D(const Collider2D& o)
    : Component(o), trigger_(o.trigger_), offset_(o.offset_), id_(++gNextColliderId) {}

Collider2D::~Collider2D() {
    if (physics_) physics_->RemoveCollider(*this);
}

bool Collider2D::Finite(float v) {
    return std::isfinite(v);
}

void Collider2D::Activated() {
    EnsurePhysics(GetWorld()).AddCollider(*this);
}

void Collider2D::Deactivated() {
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider2D::Destroyed() {
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider2D::ShapeChanged() {
    if (physics_) physics_->PlaceCollider(*this, true);
}

void Collider2D::SetTrigger(bool on) {
    if (trigger_ == on) return;
    trigger_ = on;
    ShapeChanged();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!Finite(offset.x) || !Finite(offset.y)) {
        Log::Error(std::string(ClassName()) + " on '" + Owner().Path() + "' refused the offset " +
                   FormatVec(offset.x, offset.y));
        return;
    }
    offset_ = offset;
    ShapeChanged();
}

bool Collider2D::Simulated() const {
    return fixture_ != nullptr;
}

// World-space box around the fixture, with x and y at its lowest corner. A circle centred at (3,
// 2) with radius 0.5 gives {2.5, 1.5, 1, 1}.
Rect Collider2D::Bounds() const {
    if (!fixture_) return {};
    const b2Transform& xf = fixture_->GetBody()->GetTransform();
    const b2Shape* shape = fixture_->GetShape();
    if (fixture_->GetType() == b2Shape::e_circle) {
        auto* circle = static_cast<const b2CircleShape*>(shape);
        b2Vec2 c = b2Mul(xf, circle->m_p);
        float r = circle->m_radius;
        return {c.x - r, c.y - r, 2 * r, 2 * r};
    }
    // Everything that is not a circle is cast to a polygon, so another fixture type would need its
    // own branch before this.
    auto* poly = static_cast<const b2PolygonShape*>(shape);
    b2Vec2 lo = b2Mul(xf, poly->m_vertices[0]), hi = lo;
    // Each corner is transformed first, so a turned box gets a larger rectangle: 2 by 2 at 45
    // degrees gives about 2.83 by 2.83.
    for (int i = 1; i < poly->m_count; ++i) {
        b2Vec2 v = b2Mul(xf, poly->m_vertices[i]);
        lo = b2Min(lo, v);
        hi = b2Max(hi, v);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    return fixture_ && fixture_->TestPoint(b2Vec2(point.x, point.y));
}

// --- shapes ------------------------------------------------------------------------------------------------

void BoxCollider2D::SetSize(Vec2 size) {
    // NaN is not below 0, so the sign tests alone would let it through. Zero is accepted.
    if (!Finite(size.x) || !Finite(size.y) || size.x < 0 || size.y < 0) {
        Log::Error("BoxCollider2D on '" + Owner().Path() + "' refused the size " + FormatVec(size.x, size.y));
        return;
    }
    size_ = size;
    ShapeChanged();
}

Collider2D::Shape BoxCollider2D::LocalShape() const {
    Shape s;
    s.offset = Offset();
    s.size = size_;
    return s;
}

void CircleCollider2D::SetRadius(float radius) {
    if (!Finite(radius) || radius < 0) {
        Log::Error("CircleCollider2D on '" + Owner().Path() + "' refused the radius " + FormatFloat(radius));
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

Collider2D::Shape CircleCollider2D::LocalShape() const {
    Shape s;
    s.circle = true;
    s.offset = Offset();
    s.radius = radius_;
    return s;
}

}  // namespace fw

// 2D colliders. A collider is a shape of the nearest rigid body up its object's hierarchy; without one it has
// a static body of its own that follows its object's transform. Shapes are scaled by the object's world scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/SceneObject.h"

class b2Body;
class b2Fixture;

namespace fw {

class PhysicsWorld;
class RigidBody2D;

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    // A trigger reports overlaps as contacts and never pushes or is pushed.
    bool IsTrigger() const { return trigger_; }
    void SetTrigger(bool on);
    // The shape's centre in the object's local space (before scaling).
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    // The tag of the collider's object.
    const std::string& Tag() const { return Owner().Tag(); }
    bool CompareTag(std::string_view tag) const { return Owner().CompareTag(tag); }

    // The shape is in the simulation (the collider is enabled, its object active, and physics has it).
    bool Simulated() const;
    // The rigid body whose shape this is, or null when the collider has a static body of its own.
    RigidBody2D* AttachedBody() const { return fixture_ ? body_ : nullptr; }
    // The world box around the shape as last simulated (zero size when not simulated).
    Rect Bounds() const;
    // Whether a world point lies inside the shape as last simulated.
    bool OverlapPoint(Vec2 point) const;

    void Activated() override;
    void Deactivated() override;
    void Destroyed() override;

  protected:
    Collider2D();
    Collider2D(const Collider2D& o);

    // The unscaled shape in the object's local space.
    struct Shape {
        bool circle = false;
        Vec2 offset{};
        Vec2 size{};  // box
        float radius = 0;
    };
    virtual Shape LocalShape() const = 0;
    // Rebuilds the simulated shape after a change of size, offset or trigger flag.
    void ShapeChanged();
    static bool Finite(float v);

  private:
    friend class PhysicsWorld;

    bool trigger_ = false;
    Vec2 offset_{};

    // Native state, owned by the physics world.
    uint32_t id_;
    PhysicsWorld* physics_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;    // a static body of its own, when no rigid body carries it
    RigidBody2D* body_ = nullptr;  // the rigid body that carries it
    size_t index_ = 0;
    unsigned long long stamp_ = 0;  // transform stamp when the shape was last placed
    struct Built {
        bool circle = false;
        bool sensor = false;
        Vec2 center{};
        Vec2 half{};
        float angle = 0;  // radians, relative to the carrying body
        float radius = 0;
    } built_;
    bool badPoseLogged_ = false;
};

class BoxCollider2D final : public Collider2D {
    FW_COMPONENT(BoxCollider2D)
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D& o) : Collider2D(o), size_(o.size_) {}

    Vec2 Size() const { return size_; }
    // Width and height before scaling; negative or non-finite sizes are refused with an error line.
    void SetSize(Vec2 size);

  protected:
    Shape LocalShape() const override;

  private:
    Vec2 size_{1, 1};
};

class CircleCollider2D final : public Collider2D {
    FW_COMPONENT(CircleCollider2D)
    CircleCollider2D() = default;
    CircleCollider2D(const CircleCollider2D& o) : Collider2D(o), radius_(o.radius_) {}

    float Radius() const { return radius_; }
    // Before scaling (by the larger of the object's world x and y scales); negative or non-finite radii are refused.
    void SetRadius(float radius);

  protected:
    Shape LocalShape() const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace fw

// The 2D physics system: a Box2D world stepped once per fixed step of the scene's frame.
//
// Each step: transforms moved since the last step are pushed to their bodies and shapes; the simulation
// advances; moving bodies write their pose back to their transforms; then every trigger contact that began
// in this step is delivered to the behaviours of both objects. Contacts are collected first and delivered
// afterwards, so a handler may destroy objects, disable colliders or add bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/scene/World.h"

class b2World;
class b2Body;
class b2Fixture;

namespace fw {

class RigidBody2D;
class Collider2D;

class PhysicsWorld final : public System {
  public:
    static constexpr float kGravity = -9.81f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void PhysicsStep(float dt) override;

    // Native bodies and shapes in the simulation (each collider without a rigid body has a body of its own).
    size_t NativeBodyCount() const;
    size_t NativeShapeCount() const;
    // Trigger pairs overlapping after the last step.
    size_t TouchingPairCount() const { return touching_.size(); }
    // The colliders in effect (enabled, on active objects, not destroyed), in the order a search of every object
    // finds them (objects as they were made, each one's components in order), for the cost of the colliders alone.
    std::vector<Collider2D*> Colliders();

  private:
    friend class RigidBody2D;
    friend class Collider2D;

    void AddBody(RigidBody2D& b);
    void RemoveBody(RigidBody2D& b);
    void BodySettingsChanged(RigidBody2D& b);
    void ApplyMass(RigidBody2D& b);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    // Places the collider's shape on its carrying body; rebuilds it when `force` or when anything changed.
    void PlaceCollider(Collider2D& c, bool force);
    void DestroyShape(Collider2D& c);

    void DropDestroyed();
    void PushMoved();
    void WriteBack();
    void CollectContacts();
    void DeliverContacts();

    std::unique_ptr<b2World> world_;
    std::vector<RigidBody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Collider2D*> made_;  // colliders_ in the objects' order, while madeKept_
    bool madeKept_ = false;
    // A body came or went: every collider looks for its carrying body again before the next step.
    bool reattach_ = false;
    std::unordered_set<uint64_t> touching_;
    std::unordered_set<uint64_t> next_;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> begun_;
};

// The physics system of a world, added on first use.
PhysicsWorld& EnsurePhysics(World& world);

}  // namespace fw

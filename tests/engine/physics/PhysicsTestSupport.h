// Small helpers for the physics tests: whole fixed steps, and a behaviour that records its contacts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/World.h"

// Runs n frames of exactly one fixed step each.
inline void Steps(fw::World& w, int n = 1) {
    for (int i = 0; i < n; ++i) w.Frame(fw::World::kFixedStep);
}

// "receiver<other" for every contact delivered, in order.
using ContactLog = std::vector<std::string>;

class ContactProbe : public fw::Behaviour {
    FW_COMPONENT(ContactProbe)
    ContactProbe() = default;
    explicit ContactProbe(ContactLog* l) : log(l) {}

    ContactLog* log = nullptr;
    std::function<void(ContactProbe&, fw::Collider2D&)> onContact;
    std::function<void(ContactProbe&)> onStep;

    void OnTriggerContact(fw::Collider2D& other) override {
        if (log) log->push_back(Owner().Name() + "<" + other.Owner().Name());
        if (onContact) onContact(*this, other);
    }
    void OnPhysicsStep() override {
        if (onStep) onStep(*this);
    }
};

// An object at (x, y) with a box collider of the given size and a contact probe.
inline fw::BoxCollider2D& MakeBox(fw::World& w, const char* name, float x, float y, fw::Vec2 size, bool trigger,
                                  ContactLog* log) {
    auto& o = w.Create(name);
    o.GetTransform().SetPosition({x, y, 0});
    auto& box = o.AddComponent<fw::BoxCollider2D>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    o.AddComponent<ContactProbe>(log);
    return box;
}

// A dynamic body that ignores gravity, so tests can place it by its transform.
inline fw::RigidBody2D& Float(fw::SceneObject& o) {
    auto& rb = o.AddComponent<fw::RigidBody2D>();
    rb.SetGravityScale(0);
    return rb;
}

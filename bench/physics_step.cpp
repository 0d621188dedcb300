// One physics step of a course: 500 static trigger colliders (coins and obstacles without bodies) and 20 moving
// bodies flying through them, each with a trigger of its own, wrapped back to the start when they pass the end.
#include <benchmark/benchmark.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/World.h"

namespace {

constexpr float kCourseLength = 250;

class Flyer : public fw::Behaviour {
    FW_COMPONENT(Flyer)
    int contacts = 0;
    void OnPhysicsStep() override {
        auto* rb = GetComponent<fw::RigidBody2D>();
        rb->SetVelocity({8, rb->Velocity().y});
        fw::Vec3 p = GetTransform().Position();
        if (p.x > kCourseLength) GetTransform().SetPosition({0, p.y, 0});
    }
    void OnTriggerContact(fw::Collider2D&) override { ++contacts; }
};

void BM_PhysicsStep500Triggers20Bodies(benchmark::State& state) {
    fw::World world;
    for (int i = 0; i < 500; ++i) {
        auto& o = world.Create(i % 5 == 0 ? "obstacle" : "coin");
        o.GetTransform().SetPosition({i * 0.5f, float(i % 7) - 3, 0});
        if (i % 5 == 0) {
            auto& box = o.AddComponent<fw::BoxCollider2D>();
            box.SetSize({1, 2});
            box.SetTrigger(true);
        } else {
            auto& c = o.AddComponent<fw::CircleCollider2D>();
            c.SetRadius(0.3f);
            c.SetTrigger(true);
        }
    }
    std::vector<Flyer*> flyers;
    for (int i = 0; i < 20; ++i) {
        auto& o = world.Create("bird");
        o.GetTransform().SetPosition({i * 12.0f, float(i % 5) - 2, 0});
        auto& rb = o.AddComponent<fw::RigidBody2D>();
        rb.SetGravityScale(0.1f);
        rb.SetVelocity({8, (i % 3) - 1.0f});
        auto& c = o.AddComponent<fw::CircleCollider2D>();
        c.SetRadius(0.4f);
        c.SetTrigger(true);
        flyers.push_back(&o.AddComponent<Flyer>());
    }
    world.Frame(fw::World::kFixedStep);
    for (auto _ : state) world.Frame(fw::World::kFixedStep);  // exactly one fixed step per frame
    int contacts = 0;
    for (Flyer* f : flyers) contacts += f->contacts;
    state.counters["contacts_per_step"] = benchmark::Counter(double(contacts) / double(state.iterations() + 1));
}
BENCHMARK(BM_PhysicsStep500Triggers20Bodies);

}  // namespace

BENCHMARK_MAIN();

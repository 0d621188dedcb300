/*
 * Checks how a rigid body moves: how gravity, velocity and impulses turn into motion, which input
 * it refuses, and how it keeps in step with its object's transform. The tests build small worlds,
 * run whole fixed steps and compare velocity and position with values worked out by hand. Data
 * goes both ways: a step writes the body's pose into the transform, and a transform moved by code
 * is taken up by the next step. The log is shared between worlds, so tests that count its lines
 * clear it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"
#include "engine/scene/Log.h"

using fw::Vec2;

namespace {

constexpr float kDt = fw::World::kFixedStep;

TEST(RigidBody, FallsUnderGravityTimesItsScaleAndWritesItsPoseBack) {
    for (float scale : {0.0f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        fw::World w;
        auto& o = w.Create("ball");
        o.GetTransform().SetPosition({3, 4, 7});
        auto& rb = o.AddComponent<fw::RigidBody2D>();
        EXPECT_EQ(rb.Mass(), 1);
        EXPECT_EQ(rb.GravityScale(), 1);
        rb.SetGravityScale(scale);
        rb.SetMass(5);  // mass does not change how fast things fall
        Steps(w, 10);
        EXPECT_NEAR(rb.Velocity().y, -9.81f * scale * 10 * kDt, 1e-4f);
        // Semi-implicit Euler: the velocity of each step moves the body in that step.
        fw::Vec3 p = o.GetTransform().Position();
        // In step n the body moves by n times the first step's share, and 1 + 2 + ... + 10 = 55;
        // with scale 1 it ends near 4 - 0.216 = 3.784.
        EXPECT_NEAR(p.y, 4 - 9.81f * scale * kDt * kDt * 55, 1e-4f);
        EXPECT_FLOAT_EQ(p.x, 3);
        EXPECT_FLOAT_EQ(p.z, 7);  // depth is the scene's business, not the simulation's
    }
}

TEST(RigidBody, ImpulseChangesVelocityByImpulseOverMassAtOnce) {
    struct Case {
        float mass;
        Vec2 before, impulse, after;
    } cases[] = {
        {1, {0, 0}, {3, 4}, {3, 4}},
        {2, {1, 0}, {4, -2}, {3, -1}},
        {0.5f, {0, -1}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        fw::World w;
        auto& rb = Float(w.Create("p"));
        rb.SetMass(c.mass);
        rb.SetVelocity(c.before);
        // The second case adds (4, -2) / 2 = (2, -1) to (1, 0), giving (3, -1), which is read back
        // before any step has run.
        rb.AddImpulse(c.impulse);
        EXPECT_NEAR(rb.Velocity().x, c.after.x, 1e-6f);
        EXPECT_NEAR(rb.Velocity().y, c.after.y, 1e-6f);
        Steps(w);
        EXPECT_NEAR(w.Find("p")->GetTransform().Position().x, c.after.x * kDt, 1e-5f);
    }
}

TEST(RigidBody, ImpulseOnABodyNotYetSimulatedIsKeptUntilItIs) {
    fw::World w;
    auto& o = w.Create("piece");
    // Inactive before the body is added, so the impulse arrives while the body is not in the
    // simulation.
    o.SetActive(false);
    auto& rb = o.AddComponent<fw::RigidBody2D>();
    rb.SetMass(2);
    // Uses the mass set just before: 6 / 2 = 3.
    rb.AddImpulse({6, 0});
    EXPECT_FALSE(rb.Simulated());
    EXPECT_FLOAT_EQ(rb.Velocity().x, 3);
    o.SetActive(true);
    ASSERT_TRUE(rb.Simulated());
    EXPECT_FLOAT_EQ(rb.Velocity().x, 3);
    // Leaving the simulation and coming back keeps the motion.
    rb.SetVelocity({1, 2});
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_FLOAT_EQ(rb.Velocity().x, 1);
    EXPECT_FLOAT_EQ(rb.Velocity().y, 2);
}

TEST(RigidBody, KinematicAndStaticBodiesIgnoreGravityAndImpulses) {
    fw::World w;
    auto& k = w.Create("k").AddComponent<fw::RigidBody2D>();
    k.SetType(fw::BodyType::Kinematic);
    k.SetVelocity({2, 0});
    // Comes after the velocity, so an impulse that acted would show: the body must still cover
    // just 2 × 5 × 0.02 = 0.2 along x and nothing along y.
    k.AddImpulse({100, 100});
    auto& s = w.Create("s").AddComponent<fw::RigidBody2D>();
    s.SetType(fw::BodyType::Static);
    s.AddImpulse({100, 100});
    Steps(w, 5);
    EXPECT_NEAR(w.Find("k")->GetTransform().Position().x, 2 * 5 * kDt, 1e-5f);
    EXPECT_FLOAT_EQ(w.Find("k")->GetTransform().Position().y, 0);
    EXPECT_EQ(w.Find("s")->GetTransform().Position(), fw::Vec3{});
}

// Sets the velocity in every physics step, as the flight states do.
class Pusher : public fw::Behaviour {
    FW_COMPONENT(Pusher)
    Vec2 velocity{5, 0};
    Vec2 impulse{};
    // The velocity read back inside the step, right after the impulse and before the body moves.
    Vec2 seen{};
    void OnPhysicsStep() override {
        auto* rb = GetComponent<fw::RigidBody2D>();
        // Replaces the velocity before the impulse is added; in the other order the impulse would
        // be lost.
        rb->SetVelocity(velocity);
        rb->AddImpulse(impulse);
        seen = rb->Velocity();
    }
};

TEST(RigidBody, VelocityAndImpulseGivenInAPhysicsStepActInThatStep) {
    fw::World w;
    auto& o = w.Create("bird");
    Float(o);
    auto& p = o.AddComponent<Pusher>();
    p.impulse = {0, 2};
    Steps(w);
    EXPECT_FLOAT_EQ(p.seen.x, 5);
    EXPECT_FLOAT_EQ(p.seen.y, 2);
    EXPECT_NEAR(o.GetTransform().Position().x, 5 * kDt, 1e-6f);
    EXPECT_NEAR(o.GetTransform().Position().y, 2 * kDt, 1e-6f);
}

TEST(RigidBody, NothingMovesWhileTimeStandsStill) {
    fw::World w;
    auto& o = w.Create("bird");
    auto& rb = o.AddComponent<fw::RigidBody2D>();
    rb.SetVelocity({1, 1});
    auto& p = o.AddComponent<Pusher>();
    p.velocity = {9, 9};
    w.SetTimeScale(0);
    // Three seconds of frame time scaled by zero add up to no step.
    for (int i = 0; i < 30; ++i) w.Frame(0.1f);
    EXPECT_EQ(o.GetTransform().Position(), fw::Vec3{});
    EXPECT_EQ(rb.Velocity(), Vec2(1, 1));  // the step behaviour never ran either
    w.SetTimeScale(1);
    Steps(w);
    // Only x is checked, since this body keeps its gravity and y would differ from 9 × 0.02 =
    // 0.18.
    EXPECT_NEAR(o.GetTransform().Position().x, 9 * kDt, 1e-5f);
}

TEST(RigidBody, RefusesNonFiniteNumbersAndBadMasses) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        void (*apply)(fw::RigidBody2D&, float);
    } cases[] = {
        {"velocity",
         [](fw::RigidBody2D& b, float v) {
             // Each component is tried by itself, so checking just one of them would not be enough
             // to pass.
             b.SetVelocity({v, 0}), b.SetVelocity({0, v});
         }},
        {"impulse",
         [](fw::RigidBody2D& b, float v) {
             b.AddImpulse({v, 0}), b.AddImpulse({0, v});
         }},
        {"gravity scale", [](fw::RigidBody2D& b, float v) { b.SetGravityScale(v); }},
        {"angular velocity", [](fw::RigidBody2D& b, float v) { b.SetAngularVelocity(v); }},
        {"mass", [](fw::RigidBody2D& b, float v) { b.SetMass(v); }},
    };
    for (const Case& c : cases)
        for (float bad : {nan, inf, -inf}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bad));
            fw::World w;
            auto& o = w.Create("bird");
            auto& rb = o.AddComponent<fw::RigidBody2D>();
            // Starts from a velocity other than zero, so a refused call that reset the body would
            // be seen as well.
            rb.SetVelocity({1, 0});
            fw::Log::Clear();
            c.apply(rb, bad);
            ASSERT_FALSE(fw::Log::Lines().empty());
            EXPECT_EQ(fw::Log::Lines()[0].level, fw::LogLevel::Error);
            EXPECT_NE(fw::Log::Lines()[0].text.find("'bird'"), std::string::npos);
            EXPECT_EQ(rb.Velocity(), Vec2(1, 0));
            EXPECT_EQ(rb.GravityScale(), 1);
            EXPECT_EQ(rb.Mass(), 1);
            EXPECT_EQ(rb.AngularVelocity(), 0);
            Steps(w);
            fw::Vec3 p = o.GetTransform().Position();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    fw::World w;
    auto& rb = w.Create("bird").AddComponent<fw::RigidBody2D>();
    for (float bad : {0.0f, -1.0f}) rb.SetMass(bad);
    EXPECT_EQ(rb.Mass(), 1);
    EXPECT_TRUE(fw::Log::Contains("RigidBody2D on 'bird' refused the mass 0 (it must be positive)"));
}

TEST(RigidBody, ANonFiniteTransformIsReportedOnceAndNeverReachesTheSimulation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fw::World w;
    auto& o = w.Create("bird");
    auto& rb = Float(o);
    auto& box = o.AddComponent<fw::BoxCollider2D>();
    auto& other = w.Create("coin").AddComponent<fw::CircleCollider2D>();
    // Gives both a finite pose first, which the simulation can hold on to while the transforms are
    // bad.
    Steps(w);
    fw::Log::Clear();
    o.GetTransform().SetPosition({nan, 1, 0});
    other.GetTransform().SetPosition({2, nan, 0});
    // Three steps meet the same bad poses, yet each is reported once, not once per step.
    Steps(w, 3);
    EXPECT_EQ(fw::Log::Lines().size(), 2u);  // one line for the body, one for the lone collider
    for (auto& l : fw::Log::Lines()) EXPECT_EQ(l.level, fw::LogLevel::Error);
    // Read from the body, not from the transform, which still holds the NaN.
    EXPECT_TRUE(std::isfinite(rb.Position().x));
    EXPECT_TRUE(std::isfinite(other.Bounds().y));
    o.GetTransform().SetPosition({4, 1, 0});
    other.GetTransform().SetPosition({2, 2, 0});
    Steps(w);
    EXPECT_FLOAT_EQ(rb.Position().x, 4);
    // Bounds start half a unit from the centre, as the box is 1 wide and the circle has radius
    // 0.5: 4 - 0.5 here and 2 - 0.5 below.
    EXPECT_NEAR(box.Bounds().x, 3.5f, 1e-5f);
    EXPECT_NEAR(other.Bounds().y, 1.5f, 1e-5f);
}

TEST(RigidBody, ABodyLongAtRestStillWakesWhenGravityReturns) {
    fw::World w;
    auto& o = w.Create("bird");
    auto& rb = Float(o);
    Steps(w, 150);  // three seconds still: long enough for a body to fall asleep
    // Nothing else touches the body, so changing the scale has to be enough to wake it.
    rb.SetGravityScale(1);
    Steps(w);
    EXPECT_LT(rb.Velocity().y, 0);
    EXPECT_LT(o.GetTransform().Position().y, 0);
}

TEST(RigidBody, FollowsItsTransformWhenMovedAndStaysIndependentOfCopies) {
    fw::World w;
    auto& o = w.Create("projectile");
    auto& rb = Float(o);
    rb.SetVelocity({1, 0});
    o.AddComponent<fw::BoxCollider2D>().SetTrigger(true);  // so that the copy does not push it away
    Steps(w);
    o.GetTransform().SetPosition({10, 5, 0});
    Steps(w);
    // The step starts from the new place and adds 1 × 0.02 to it.
    EXPECT_NEAR(o.GetTransform().Position().x, 10 + kDt, 1e-5f);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 5);

    auto* physics = w.GetSystem<fw::PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->NativeBodyCount(), 1u);
    auto& copy = w.Instantiate(o);
    auto* crb = copy.GetComponent<fw::RigidBody2D>();
    ASSERT_NE(crb, nullptr);
    EXPECT_TRUE(crb->Simulated());
    EXPECT_EQ(crb->GravityScale(), 0);
    EXPECT_EQ(crb->Velocity(), Vec2());  // a copy starts at rest
    EXPECT_EQ(physics->NativeBodyCount(), 2u);
    EXPECT_EQ(physics->NativeShapeCount(), 2u);
    Steps(w);
    // The original has gone one more step, to 10.04, while the copy stays where it was made, at
    // 10.02.
    EXPECT_NEAR(o.GetTransform().Position().x, 10 + 2 * kDt, 1e-5f);
    EXPECT_NEAR(copy.GetTransform().Position().x, 10 + kDt, 1e-5f);

    o.SetActive(false);
    // Deactivating takes the body out at once; the destroyed copy is counted only after a step.
    EXPECT_EQ(physics->NativeBodyCount(), 1u);
    w.Destroy(copy);
    Steps(w);
    EXPECT_EQ(physics->NativeBodyCount(), 0u);
}

TEST(RigidBody, ABodyAtRestIsCarriedByAMovingParentBody) {
    // The bird rides the projectile with a body of its own that does not move by itself.
    fw::World w;
    auto& projectile = w.Create("projectile");
    Float(projectile).SetVelocity({1, 0});
    auto& bird = w.Create("bird", &projectile.GetTransform());
    auto& birdBody = Float(bird);
    Steps(w, 10);
    EXPECT_NEAR(bird.GetTransform().Position().x, 0.2f, 1e-5f);
    // Once it moves by itself, it moves on from where it was carried to, not from where it was put first.
    birdBody.SetVelocity({0, 1});
    Steps(w);
    // The parent is at 0.22 by now, but a child body with a velocity of its own is not carried
    // along, so x stays at 0.2.
    EXPECT_NEAR(bird.GetTransform().Position().x, 0.2f, 1e-5f);
    EXPECT_NEAR(bird.GetTransform().Position().y, kDt, 1e-5f);
}

TEST(RigidBody, TemplatesNeverReachTheSimulation) {
    fw::World w;
    auto& t = w.CreateTemplate("tpl");
    t.AddComponent<fw::RigidBody2D>().SetMass(3);
    t.AddComponent<fw::CircleCollider2D>();
    // Adding a collider to a live object makes the physics system; on a template it must not.
    EXPECT_EQ(w.GetSystem<fw::PhysicsWorld>(), nullptr);
    auto& a = w.Instantiate(t);
    auto& b = w.Instantiate(t);
    EXPECT_EQ(a.GetComponent<fw::RigidBody2D>()->Mass(), 3);
    // The copied collider finds the body of its own copy, not the template's.
    EXPECT_EQ(b.GetComponent<fw::CircleCollider2D>()->AttachedBody(), b.GetComponent<fw::RigidBody2D>());
    EXPECT_EQ(fw::EnsurePhysics(w).NativeBodyCount(), 2u);
    EXPECT_FALSE(t.GetComponent<fw::RigidBody2D>()->Simulated());
}

}  // namespace

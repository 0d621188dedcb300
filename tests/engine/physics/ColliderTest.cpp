/*
 * These tests drive 2D colliders through a small world and check where their shapes lie, which
 * body carries them and when they are in the simulation. Each test builds its own world, changes
 * objects or components, and then either asks at once or first runs fixed steps with Steps. Bounds
 * are compared through ExpectRect, while the counts kept by the physics world show whether shapes
 * or bodies were left behind. The last test lets another system create the first collider, so
 * physics appears while the world is already running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsTestSupport.h"
#include "engine/scene/Log.h"

using fw::Rect;
using fw::Vec2;

namespace {

// The rectangle is given by its smallest corner and its size: centre (6, 0) with size 4 × 2 is
// written 4, -1, 4, 2. The tolerance absorbs float rounding from rotation and stepping.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-4f);
    EXPECT_NEAR(r.y, y, 1e-4f);
    EXPECT_NEAR(r.width, w, 1e-4f);
    EXPECT_NEAR(r.height, h, 1e-4f);
}

TEST(Collider, WithoutABodyItFollowsItsTransformAndARotatedScaledParent) {
    fw::World w;
    auto& parent = w.Create("arm");
    parent.GetTransform().SetPosition({1, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 1});
    auto& child = w.Create("head", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({2, 0, 0});
    auto& box = child.AddComponent<fw::BoxCollider2D>();
    box.SetSize({2, 1});
    box.SetOffset({0.5f, 0});
    EXPECT_TRUE(box.Simulated());
    EXPECT_EQ(box.AttachedBody(), nullptr);
    // Centre (1, 0) + 2 × (2.5, 0); size 2 × (2, 1).
    ExpectRect(box.Bounds(), 4, -1, 4, 2);
    // The box spans x 4 to 8 and y -1 to 1, so the two points lie just inside and just outside its
    // right edge.
    EXPECT_TRUE(box.OverlapPoint({7.9f, 0.9f}));
    EXPECT_FALSE(box.OverlapPoint({8.1f, 0}));

    // The parent turns a quarter: the head swings up to (1, 5) and stands upright.
    parent.GetTransform().SetLocalEulerZ(90);
    Steps(w);
    ExpectRect(box.Bounds(), 0, 3, 2, 4);
    // Moved by its own transform.
    child.GetTransform().SetPosition({-3, -3, 0});
    Steps(w);
    // The position set is in world space, but the offset still goes through the parent's scale and
    // turn: 0.5 × 2 points up, giving centre (-3, -2) and a lower corner at (-4, -4).
    ExpectRect(box.Bounds(), -4, -4, 2, 4);
}

TEST(Collider, CircleScalesWithTheLargerAxisAndRefusesBadSizes) {
    fw::World w;
    auto& o = w.Create("wheel");
    o.GetTransform().SetLocalScale({1, -3, 1});
    auto& c = o.AddComponent<fw::CircleCollider2D>();
    c.SetRadius(0.5f);
    // A circle cannot be stretched, so the axis of larger magnitude counts and its sign is
    // dropped: 0.5 × |-3| = 1.5.
    ExpectRect(c.Bounds(), -1.5f, -1.5f, 3, 3);

    auto& box = o.AddComponent<fw::BoxCollider2D>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Cleared so that the five refused calls below account for all the lines: one error each, with
    // the earlier value kept.
    fw::Log::Clear();
    box.SetSize({-1, 1});
    box.SetSize({nan, 1});
    box.SetOffset({0, nan});
    c.SetRadius(-2);
    c.SetRadius(std::numeric_limits<float>::infinity());
    EXPECT_EQ(fw::Log::Lines().size(), 5u);
    for (auto& l : fw::Log::Lines()) EXPECT_EQ(l.level, fw::LogLevel::Error);
    EXPECT_EQ(box.Size(), Vec2(1, 1));
    EXPECT_EQ(box.Offset(), Vec2());
    EXPECT_EQ(c.Radius(), 0.5f);

    // A box of no size is allowed (a collapsed obstacle) and does not upset its body.
    auto& rb = o.AddComponent<fw::RigidBody2D>();
    box.SetSize({0, 0});
    c.SetRadius(0);
    Steps(w, 3);
    EXPECT_TRUE(std::isfinite(o.GetTransform().Position().y));
    EXPECT_LT(rb.Velocity().y, 0);
}

TEST(Collider, BelongsToTheNearestBodyUpItsHierarchy) {
    fw::World w;
    auto& obstacle = w.Create("hammer");
    obstacle.GetTransform().SetPosition({0, 5, 0});
    auto& head = w.Create("head", &obstacle.GetTransform());
    head.GetTransform().SetLocalPosition({0, -2, 0});
    auto& box = head.AddComponent<fw::BoxCollider2D>();
    auto* physics = w.GetSystem<fw::PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(box.AttachedBody(), nullptr);

    // A body on the parent carries the head's shape; the shape moves with it.
    auto& parentBody = obstacle.AddComponent<fw::RigidBody2D>();
    // Without gravity the height stays put, and ten steps of 0.02 s at speed 1 shift the box by
    // exactly 0.2.
    parentBody.SetGravityScale(0);
    parentBody.SetVelocity({1, 0});
    EXPECT_EQ(box.AttachedBody(), &parentBody);
    // One body, not two: the static body the box had while on its own must go when the parent's
    // takes over the shape.
    EXPECT_EQ(physics->NativeBodyCount(), 1u);
    Steps(w, 10);
    ExpectRect(box.Bounds(), -0.5f + 0.2f, 2.5f, 1, 1);

    // Smashed: the head gets a body of its own at run time and falls away.
    auto& headBody = head.AddComponent<fw::RigidBody2D>();
    // The switch shows before any step has run. From here the head falls by the new body's default
    // gravity instead of riding along at y = 3.
    EXPECT_EQ(box.AttachedBody(), &headBody);
    Steps(w, 10);
    EXPECT_LT(box.Bounds().y, 2.5f);
    EXPECT_LT(head.GetTransform().Position().y, 3);

    // Without the bodies the shape falls back to the next one up, then to a static body of its own.
    w.Destroy(headBody);
    // The frame has to finish before the destroyed body is really gone. Disabling a body, as
    // below, takes effect without one.
    Steps(w);
    EXPECT_EQ(box.AttachedBody(), &parentBody);
    parentBody.SetEnabled(false);
    EXPECT_EQ(box.AttachedBody(), nullptr);
    EXPECT_TRUE(box.Simulated());
    // The disabled body does not count; the one left is the static body made for the box.
    EXPECT_EQ(physics->NativeBodyCount(), 1u);
    EXPECT_EQ(physics->NativeShapeCount(), 1u);
}

TEST(Collider, ReparentingMovesTheShapeToTheNewBody) {
    fw::World w;
    auto& car = w.Create("car");
    auto& carBody = Float(car);
    carBody.SetType(fw::BodyType::Kinematic);
    auto& bird = w.Create("bird");
    bird.GetTransform().SetPosition({3, 0, 0});
    auto& box = bird.AddComponent<fw::BoxCollider2D>();
    Steps(w);
    EXPECT_EQ(box.AttachedBody(), nullptr);
    // The bird keeps its world position of x = 3 under its new parent, so the box still starts at
    // 2.5 at the end.
    bird.GetTransform().SetParent(&car.GetTransform());
    Steps(w);
    EXPECT_EQ(box.AttachedBody(), &carBody);
    // Set only after the shape has moved over, so just the five steps below count: 5 × 0.02 × 1 =
    // 0.1 upwards.
    carBody.SetVelocity({0, 1});
    Steps(w, 5);
    ExpectRect(box.Bounds(), 2.5f, -0.5f + 0.1f, 1, 1);
}

TEST(Collider, InactiveAndDisabledCollidersLeaveTheSimulation) {
    fw::World w;
    auto& o = w.Create("coin");
    auto& c = o.AddComponent<fw::CircleCollider2D>();
    auto& physics = fw::EnsurePhysics(w);
    EXPECT_EQ(physics.NativeShapeCount(), 1u);
    c.SetEnabled(false);
    EXPECT_FALSE(c.Simulated());
    // The collider's own static body leaves together with its shape, and no step is needed for
    // that.
    EXPECT_EQ(physics.NativeBodyCount(), 0u);
    c.SetEnabled(true);
    o.SetActive(false);
    EXPECT_EQ(physics.NativeShapeCount(), 0u);
    o.SetActive(true);
    EXPECT_EQ(physics.NativeShapeCount(), 1u);
    auto& copy = w.Instantiate(o);
    EXPECT_TRUE(copy.GetComponent<fw::CircleCollider2D>()->Simulated());
    EXPECT_EQ(physics.NativeShapeCount(), 2u);
    EXPECT_EQ(c.Tag(), "Untagged");
}

// What per-frame game code reads instead of searching every object: the same colliders, in the same order,
// through enabling, hiding, copying and destroying.
TEST(Collider, TheCollidersInEffectAreWhatASearchOfEveryObjectFinds) {
    fw::World w;
    auto& physics = fw::EnsurePhysics(w);
    auto& hammer = w.Create("hammer");
    auto& head = w.Create("head", &hammer.GetTransform());
    head.AddComponent<fw::BoxCollider2D>();
    // Added after the head's box on purpose: the order follows the objects, not the moment a
    // collider was added.
    auto& post = hammer.AddComponent<fw::BoxCollider2D>();
    auto& pillar = w.Create("pillar");
    pillar.AddComponent<fw::BoxCollider2D>();
    auto& cap = pillar.AddComponent<fw::CircleCollider2D>();
    auto expected = [&] {
        std::vector<fw::Collider2D*> out;
        for (fw::Collider2D* c : w.FindComponents<fw::Collider2D>())
            if (c->Enabled()) out.push_back(c);
        return out;
    };
    // Filled by the copy step and used by a later one, so the steps must run in the order listed.
    fw::SceneObject* copy = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"as made", [] {}},
        {"one switched off", [&] { post.SetEnabled(false); }},
        {"and on again, behind the others in the simulation", [&] { post.SetEnabled(true); }},
        {"a hidden part", [&] { head.SetActive(false); }},
        {"shown again", [&] { head.SetActive(true); }},
        {"a copy", [&] { copy = &w.Instantiate(hammer); }},
        {"one destroyed during the frame", [&] { w.Destroy(cap); }},
        {"a destroyed object", [&] { w.Destroy(*copy); }},
        {"after the frame", [&] { Steps(w); }},
    };
    // The changes add up, each acting on what the one before left. All but the last are compared
    // without a step between, so the list must be right in the middle of a frame too.
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(physics.Colliders(), expected()) << s.what;
    }
    EXPECT_EQ(physics.Colliders().front(), &post) << "the hammer was made before its head";
}

}  // namespace

namespace {

// Another engine system (a tween's completion, an input handler) makes the first collider of the world.
class LateSpawner : public fw::System {
  public:
    explicit LateSpawner(fw::World& w) : world(w) {}
    void Advance(float, float) override {
        // Advance runs every frame; without this the second frame would add another collider and
        // the shape count would be 2.
        if (done) return;
        done = true;
        world.Create("late").AddComponent<fw::CircleCollider2D>();
    }
    fw::World& world;
    bool done = false;
};

TEST(Collider, TheFirstColliderMayComeFromAnotherSystemsStep) {
    fw::World w;
    w.AddSystem<LateSpawner>(w);
    w.AddSystem<fw::System>();  // walked after the new one was added
    w.Frame(fw::World::kFixedStep);
    auto* physics = w.GetSystem<fw::PhysicsWorld>();
    // Nothing here asked for physics, so its presence shows that adding the collider brought it
    // in.
    ASSERT_NE(physics, nullptr);
    Steps(w);
    EXPECT_EQ(physics->NativeShapeCount(), 1u);
}

}  // namespace

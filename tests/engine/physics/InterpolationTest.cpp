// Bodies are drawn between their last two physics steps, so they move evenly at any frame rate, while every rule
// still sees the pose of the last step; a pose set by code is drawn where it was set.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsTestSupport.h"

using fw::Vec3;

namespace {

constexpr float kSpeed = 6.3f;  // the feathered bird's forward speed

// Both bodies get the same start and velocity and have no collider, so they follow one path
// without touching, and the stepped one gives the exact pose to compare against.
struct Glider {
    fw::World world;
    fw::SceneObject* smooth;
    fw::SceneObject* stepped;  // the same body without interpolation: the simulated truth
    explicit Glider(Vec3 at = {-1.2f, 0.5f, 0}) {
        smooth = &world.Create("smooth");
        stepped = &world.Create("stepped");
        for (fw::SceneObject* o : {smooth, stepped}) {
            o->GetTransform().SetPosition(at);
            Float(*o).SetVelocity({kSpeed, 0.35f});
        }
        stepped->GetComponent<fw::RigidBody2D>()->SetInterpolation(false);
    }
    fw::Transform& Smooth() const { return smooth->GetTransform(); }
    fw::Transform& Stepped() const { return stepped->GetTransform(); }
};

TEST(Interpolation, DrawnPoseAdvancesEveryFrameBySpeedTimesFrameTimeAtAnyRate) {
    struct Case {
        const char* name;
        std::vector<float> frames;  // repeated
    } cases[] = {
        {"60 Hz", {1 / 60.0f}},
        {"90 Hz", {1 / 90.0f}},
        {"120 Hz", {1 / 120.0f}},
        {"144 Hz", {1 / 144.0f}},
        {"uneven", {1 / 60.0f, 1 / 30.0f, 1 / 120.0f, 1 / 90.0f, 1 / 144.0f, 0.021f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Glider g;
        g.world.Frame(0.02f);  // the first step gives the blend its two poses
        float last = g.Smooth().DrawnPosition().x;
        for (int i = 0; i < 90; ++i) {
            float dt = c.frames[size_t(i) % c.frames.size()];
            g.world.Frame(dt);
            float drawn = g.Smooth().DrawnPosition().x;
            EXPECT_NEAR(drawn - last, kSpeed * dt, 1e-3f) << "frame " << i;
            last = drawn;
            // The rules' pose is the step's, exactly as without interpolation, and drawing lags it by less than
            // one step.
            EXPECT_EQ(g.Smooth().Position().x, g.Stepped().Position().x);
            EXPECT_EQ(g.Smooth().Position().y, g.Stepped().Position().y);
            EXPECT_EQ(g.Stepped().DrawnPosition().x, g.Stepped().Position().x);
            EXPECT_LE(drawn, g.Smooth().Position().x + 1e-5f);
            // One step covers 6.3 × 0.02 = 0.126 units, the furthest that drawing may trail the
            // pose of the last step.
            EXPECT_GE(drawn, g.Smooth().Position().x - kSpeed * fw::World::kFixedStep - 1e-4f);
        }
    }
}

TEST(Interpolation, ChildrenAndTurnsAreDrawnWithTheirBody) {
    Glider g;
    auto& spin = *g.smooth->GetComponent<fw::RigidBody2D>();
    spin.SetAngularVelocity(90);
    fw::SceneObject& hat = g.world.Create("hat", &g.Smooth());
    hat.GetTransform().SetLocalPosition({0.3f, 0.45f, 0});
    g.world.Frame(0.02f);
    g.world.Frame(0.01f);  // half way to the next step
    float drawnTurn = g.Smooth().DrawnRotation().ZDegrees();
    // One step turned the body by 90 × 0.02 = 1.8 degrees; half way through the blend from 0 it is
    // drawn at 0.9.
    EXPECT_NEAR(drawnTurn, g.Smooth().EulerZ() - 0.5f * 90 * 0.02f, 1e-3f);
    Vec3 expected = g.Smooth().DrawnTransformPoint({0.3f, 0.45f, 0});
    Vec3 drawnHat = hat.GetTransform().DrawnPosition();
    EXPECT_NEAR(drawnHat.x, expected.x, 1e-5f);
    EXPECT_NEAR(drawnHat.y, expected.y, 1e-5f);
    // Turning alone would draw the hat about 0.007 further right than its stepped pose, but the
    // body's lag of 0.063 outweighs that.
    EXPECT_LT(drawnHat.x, hat.GetTransform().Position().x) << "the hat rides the drawn body, not the stepped one";
}

// Each way of placing the body ends at (40.25, -1.5), and the drawn pose is read before another
// frame runs, so the old blend must be gone at once.
TEST(Interpolation, APoseSetByCodeIsDrawnWhereItWasSetWithoutASlide) {
    struct Case {
        const char* name;
        void (*place)(fw::World&, fw::Transform&);
    } cases[] = {
        {"teleport",
         [](fw::World&, fw::Transform& t) {
             t.SetPosition({40.25f, -1.5f, 0});
         }},
        {"re-parent",
         [](fw::World& w, fw::Transform& t) {
             fw::SceneObject& seat = w.Create("seat");
             seat.GetTransform().SetPosition({40.25f, -1.5f, 0});
             t.SetParent(&seat.GetTransform(), false);
             // A zero local position puts the body right on the seat, whatever offset SetParent
             // left.
             t.SetLocalPosition({});
         }},
        {"pool return",
         [](fw::World&, fw::Transform& t) {
             // The move happens while the object is inactive, so coming back must not revive the
             // blend from before.
             t.Owner().SetActive(false);
             t.SetPosition({40.25f, -1.5f, 0});
             t.Owner().SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Glider g;
        // Seven frames make 0.1167 s: five steps and five sixths of another, so the body is drawn
        // 0.126 / 6 = 0.021 behind. Without such a gap there would be no blend for the placing to
        // drop.
        for (int i = 0; i < 7; ++i) g.world.Frame(1 / 60.0f);
        ASSERT_NE(g.Smooth().DrawnPosition().x, g.Smooth().Position().x) << "mid-step: drawn behind the step";
        c.place(g.world, g.Smooth());
        EXPECT_FLOAT_EQ(g.Smooth().DrawnPosition().x, 40.25f);
        EXPECT_FLOAT_EQ(g.Smooth().DrawnPosition().y, -1.5f);
        // The next steps blend from the new place on, never from the old one.
        for (int i = 0; i < 6; ++i) {
            g.world.Frame(1 / 60.0f);
            float x = g.Smooth().DrawnPosition().x;
            // The body moves right, so a blend with the old place, near x = -0.57, would fall
            // below this bound.
            EXPECT_GE(x, 40.25f - 1e-4f);
            EXPECT_LE(x, g.Smooth().Position().x + 1e-4f);
        }
    }
}

TEST(Interpolation, ABodyThatStopsOrIsPausedIsDrawnStill) {
    Glider g;
    auto& rb = *g.smooth->GetComponent<fw::RigidBody2D>();
    for (int i = 0; i < 5; ++i) g.world.Frame(1 / 60.0f);
    rb.SetVelocity({0, 0});
    g.world.Frame(0.02f);
    // Adds blend time without a step; both poses are equal by now, so the exact comparison holds
    // at any share of the blend.
    g.world.Frame(0.005f);
    EXPECT_EQ(g.Smooth().DrawnPosition().x, g.Smooth().Position().x) << "a step that moved nothing leaves no blend";

    rb.SetVelocity({kSpeed, 0});
    g.world.Frame(0.02f);
    g.world.Frame(0.007f);
    float paused = g.Smooth().DrawnPosition().x;
    // Time stops part way through a blend, and the frames that follow must not carry the drawn
    // pose on towards the step's.
    g.world.SetTimeScale(0);
    for (int i = 0; i < 3; ++i) g.world.Frame(1 / 60.0f);
    EXPECT_EQ(g.Smooth().DrawnPosition().x, paused);

    // Switching interpolation off acts at once, with no frame in between.
    rb.SetInterpolation(false);
    EXPECT_EQ(g.Smooth().DrawnPosition().x, g.Smooth().Position().x);
}

TEST(Interpolation, AFollowerDrawnPoseHoldsUntilItIsMovedAgain) {
    fw::World w;
    fw::SceneObject& rig = w.Create("rig");
    fw::SceneObject& eye = w.Create("eye", &rig.GetTransform());
    eye.GetTransform().SetLocalPosition({0, 0, -10});
    rig.GetTransform().SetPosition({12.5f, 0.75f, 0});
    // Has to come after SetPosition, which drops a drawn pose set earlier, as the last check
    // shows.
    rig.GetTransform().SetDrawnPosition({12.4167f, 0.7f, 0});
    EXPECT_FLOAT_EQ(eye.GetTransform().DrawnPosition().x, 12.4167f);
    EXPECT_FLOAT_EQ(eye.GetTransform().DrawnPosition().z, -10);
    EXPECT_FLOAT_EQ(eye.GetTransform().Position().x, 12.5f) << "rules keep the simulated pose";
    eye.GetTransform().SetLocalPosition({0.1f, 0, -10});  // a shake of the child keeps the rig's drawn pose
    // The child is drawn from the rig's drawn pose plus its own offset: 12.4167 + 0.1.
    EXPECT_FLOAT_EQ(eye.GetTransform().DrawnPosition().x, 12.5167f);
    rig.GetTransform().SetPosition({13, 0.75f, 0});
    EXPECT_FLOAT_EQ(rig.GetTransform().DrawnPosition().x, 13) << "moved by code: drawn where it was put";
}

}  // namespace

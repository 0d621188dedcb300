#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"

using fw::Vec2;

namespace {

int Count(const ContactLog& log, const std::string& line) {
    return int(std::count(log.begin(), log.end(), line));
}

// A static trigger (a coin, no body of its own) and a floating bird placed by its transform.
struct CoinAndBird {
    ContactLog log;
    fw::World w;
    fw::BoxCollider2D& coin = MakeBox(w, "coin", 0, 0, {1, 1}, true, &log);
    fw::BoxCollider2D& bird = MakeBox(w, "bird", 5, 0, {0.5f, 0.5f}, false, &log);
    fw::SceneObject& birdObject = bird.Owner();
    CoinAndBird() { Float(birdObject); }
    void MoveBird(float x) { birdObject.GetTransform().SetPosition({x, 0, 0}); }
};

TEST(TriggerContact, ReportedToBothSidesOncePerOverlapAndNeverWhileDisabled) {
    CoinAndBird s;
    Steps(s.w);
    EXPECT_TRUE(s.log.empty());

    s.MoveBird(0.6f);  // edges overlap by 0.15
    Steps(s.w);
    EXPECT_EQ(Count(s.log, "coin<bird"), 1);
    EXPECT_EQ(Count(s.log, "bird<coin"), 1);
    Steps(s.w, 5);
    EXPECT_EQ(s.log.size(), 2u);

    s.MoveBird(5);
    Steps(s.w);
    s.MoveBird(0);
    Steps(s.w);
    EXPECT_EQ(Count(s.log, "coin<bird"), 2);
    EXPECT_EQ(Count(s.log, "bird<coin"), 2);

    s.coin.SetEnabled(false);
    s.MoveBird(5);
    Steps(s.w);
    s.MoveBird(0);
    Steps(s.w, 3);
    EXPECT_EQ(s.log.size(), 4u);

    // Enabled again where the bird already is: that is a new overlap.
    s.coin.SetEnabled(true);
    Steps(s.w);
    EXPECT_EQ(Count(s.log, "coin<bird"), 3);
    Steps(s.w, 3);
    EXPECT_EQ(s.log.size(), 6u);
}

TEST(TriggerContact, DeliveredInTheStepWhoseMotionMakesTheOverlap) {
    // A trigger on a moving body against a plain static collider, as the bird meets an obstacle.
    ContactLog log;
    fw::World w;
    MakeBox(w, "obstacle", 0, 0, {1, 1}, false, &log);
    auto& bird = MakeBox(w, "bird", -1, 0, {0.5f, 0.5f}, true, &log);
    Float(bird.Owner()).SetVelocity({10, 0});  // 0.2 per step: the edges meet between the 1st and 2nd step
    Steps(w);
    EXPECT_TRUE(log.empty());
    Steps(w);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(Count(log, "bird<obstacle"), 1);
    // A trigger is never pushed back by what it touches.
    Steps(w, 5);
    EXPECT_NEAR(bird.GetTransform().Position().x, -1 + 7 * 0.2f, 1e-4f);
    EXPECT_EQ(log.size(), 2u);
}

TEST(TriggerContact, PlainCollidersCollideWithoutContacts) {
    ContactLog log;
    fw::World w;
    MakeBox(w, "ground", 0, 0, {10, 1}, false, &log);
    auto& crate = MakeBox(w, "crate", 0, 2, {1, 1}, false, &log);
    crate.Owner().AddComponent<fw::RigidBody2D>();
    Steps(w, 100);
    EXPECT_TRUE(log.empty());
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f);  // resting on the ground
}

TEST(TriggerContact, TheOtherSideDisabledByTheFirstHandlerGetsNothing) {
    // The bird dies on its first obstacle and turns its collider off: a second obstacle touched in the same
    // step no longer reaches it.
    ContactLog log;
    fw::World w;
    MakeBox(w, "wall1", 0, 0.4f, {1, 1}, false, &log);
    MakeBox(w, "wall2", 0, -0.4f, {1, 1}, false, &log);
    auto& bird = MakeBox(w, "bird", 5, 0, {0.5f, 0.5f}, true, &log);
    Float(bird.Owner());
    bird.GetComponent<ContactProbe>()->onContact = [&](ContactProbe&, fw::Collider2D&) { bird.SetEnabled(false); };
    Steps(w);
    bird.GetTransform().SetPosition({0, 0, 0});
    Steps(w);
    EXPECT_EQ(Count(log, "bird<wall1") + Count(log, "bird<wall2"), 1);
    Steps(w, 3);
    EXPECT_EQ(Count(log, "bird<wall1") + Count(log, "bird<wall2"), 1);
}

TEST(TriggerContact, HandlersMayDestroyDeactivateAndAddBodies) {
    ContactLog log;
    fw::World w;
    auto& coin = MakeBox(w, "coin", 0, 0, {1, 1}, true, &log);
    auto& rock = MakeBox(w, "rock", 0, 3, {1, 1}, true, &log);
    auto& bird = MakeBox(w, "bird", 5, 0, {0.5f, 0.5f}, false, &log);
    auto& birdBody = Float(bird.Owner());
    Vec2 seen;
    bird.GetComponent<ContactProbe>()->onContact = [&](ContactProbe& self, fw::Collider2D& other) {
        if (other.CompareTag("Coin")) {
            self.GetWorld().Destroy(other.Owner());
        } else {
            // Smashed: the rock falls away with a body of its own, and the bird is bounced at once.
            auto& rb = other.Owner().AddComponent<fw::RigidBody2D>();
            rb.AddImpulse({0, 2});
            birdBody.AddImpulse({-1, 0});
            seen = birdBody.Velocity();
        }
    };
    coin.Owner().SetTag("Coin");
    coin.GetComponent<ContactProbe>()->onContact = [](ContactProbe& self, fw::Collider2D&) {
        self.GetWorld().Destroy(self.Owner());
    };
    bird.GetTransform().SetPosition({0, 0, 0});
    Steps(w);
    // Whichever side was told first destroyed the coin: the other side of that pair is not told.
    EXPECT_EQ(Count(log, "bird<coin") + Count(log, "coin<bird"), 1);
    Steps(w);
    EXPECT_EQ(w.Find("coin"), nullptr);

    bird.GetTransform().SetPosition({0, 3, 0});
    Steps(w);
    EXPECT_EQ(Count(log, "bird<rock"), 1);
    EXPECT_FLOAT_EQ(seen.x, -1);
    auto* rb = rock.Owner().GetComponent<fw::RigidBody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rock.AttachedBody(), rb);
    Steps(w, 5);
    EXPECT_EQ(Count(log, "bird<rock"), 1);  // moving onto its new body is no new overlap
    EXPECT_GT(rock.GetTransform().Position().y, 3);
    EXPECT_LT(bird.GetTransform().Position().x, 0);
}

TEST(TriggerContact, DestroyedCollidersLeaveTheSimulationAtOnce) {
    ContactLog log;
    fw::World w;
    auto& coin = MakeBox(w, "coin", 0, 0, {1, 1}, true, &log);
    fw::SceneObject& coinObject = coin.Owner();
    auto& bird = MakeBox(w, "bird", 5, 0, {0.5f, 0.5f}, false, &log);
    Float(bird.Owner());
    // Destroyed before the physics steps of this frame (say by a frame step): its pending memory is no target.
    w.Destroy(coin);
    bird.GetTransform().SetPosition({0, 0, 0});
    w.Frame(0.06f);  // three steps in one frame, the coin's destruction not processed until its end
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(coinObject.GetComponent<fw::BoxCollider2D>(), nullptr);
}

TEST(TriggerContact, ResizingKeepsAnOngoingOverlapAndFindsNewOnes) {
    ContactLog log;
    fw::World w;
    auto& pillar = MakeBox(w, "pillar", 0, 0, {1, 1}, false, &log);
    auto& bird = MakeBox(w, "bird", 0, 2, {0.5f, 0.5f}, true, &log);
    Float(bird.Owner());
    Steps(w);
    EXPECT_TRUE(log.empty());
    pillar.SetSize({1, 4});  // now reaches y = 2
    Steps(w);
    EXPECT_EQ(Count(log, "bird<pillar"), 1);
    pillar.SetSize({1, 5});
    pillar.SetOffset({0, 0.5f});
    Steps(w, 2);
    EXPECT_EQ(Count(log, "bird<pillar"), 1);
}

}  // namespace

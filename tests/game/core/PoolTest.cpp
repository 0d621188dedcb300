/*
 * Checks the object pool through a small pooled component whose counter and recorded position
 * reveal when its Inite hook runs. Objects go from a template through spwnObj to a parent, and
 * Return_Pool parks them in the queue of the pool filed under the template's name. The pool
 * manager is one object for the whole process and outlives each World here, so the tests clear it
 * before they use it.
 */
#include <gtest/gtest.h>

#include "engine/scene/Log.h"
#include "game/core/Pool.h"

using namespace fw;

namespace {
class Bullet : public IPool_Item {
    FW_COMPONENT(Bullet)
    int inits = 0;
    Vec3 positionAtInit;
    void Inite() override {
        ++inits;
        // Recorded inside the hook, because only a value taken here can show whether spwnObj
        // places the object before or after calling it.
        positionAtInit = GetTransform().Position();
    }
};

struct PoolFixture : ::testing::Test {
    World w;
    PoolManager& pm = PoolManager::instatnce();
    SceneObject& tpl = w.CreateTemplate("Bullet");
    Bullet& proto = tpl.AddComponent<Bullet>();
    SceneObject& parent = w.Create("Parent");
    void SetUp() override { pm.ClearPool(); }
    // The key is the template's name. SetUp has just cleared the pools, so call this only after a
    // spawn from proto.
    PoolData& Pool() { return pm.PoolDic.at("Bullet"); }
};
}  // namespace

TEST_F(PoolFixture, FreshCopyWhenNothingIsParked) {
    tpl.GetTransform().SetLocalPosition({1, 2, 0});
    auto* b = pm.spwnObj(proto, &parent.GetTransform());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner().Name(), "Bullet");
    EXPECT_EQ(b->GetTransform().LocalPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(static_cast<Bullet*>(b)->inits, 0) << "a fresh copy is not initialised";
}

TEST_F(PoolFixture, ReturningParksAndAnInactiveReturnChangesNothing) {
    auto* b = pm.spwnObj(proto, &parent.GetTransform());
    b->Return_Pool();
    ASSERT_EQ(Pool().PoolQueue.size(), 1u);
    EXPECT_FALSE(b->Owner().ActiveSelf());
    // Parked objects hang below the pool's own object, which itself hangs below the manager's
    // root.
    EXPECT_EQ(b->GetTransform().Parent(), &Pool().PoolDataObj->GetTransform());
    EXPECT_EQ(&Pool().PoolDataObj->GetTransform().Parent()->Owner(), pm.poolObject.Get());
    EXPECT_EQ(pm.poolObject->Name(), "Pool");
    b->Return_Pool();  // already parked
    EXPECT_EQ(Pool().PoolQueue.size(), 1u);
}

TEST_F(PoolFixture, HandingOutTheLastParkedLeavesTwoFreshCopies) {
    auto* b = pm.spwnObj(proto, &parent.GetTransform());
    b->Return_Pool();
    auto* again = pm.spwnObj(proto, Vec3{5, 6, 0}, &parent.GetTransform());
    EXPECT_EQ(again, b);
    EXPECT_TRUE(again->Owner().ActiveSelf());
    EXPECT_EQ(static_cast<Bullet*>(again)->inits, 1);
    EXPECT_NE(static_cast<Bullet*>(again)->positionAtInit, (Vec3{5, 6, 0})) << "Inite comes before the placement";
    EXPECT_EQ(again->GetTransform().Position(), (Vec3{5, 6, 0}));
    ASSERT_EQ(Pool().PoolQueue.size(), 2u);
    for (auto& r : Pool().PoolQueue) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Owner().Name(), "Bullet");
        EXPECT_FALSE(r->Owner().ActiveSelf());
    }
}

TEST_F(PoolFixture, HandingOutLeavingOneParkedRefillsAndOneOfThreeMakesNoCopies) {
    // Handing out leaves 2 - 1 = 1 parked, which is low enough to add two copies, giving 3. From
    // three, 3 - 1 = 2 remain and nothing is added.
    struct Case {
        int parked;
        size_t after;  // parked once one is handed out
    } cases[] = {{2, 3}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parked);
        pm.ClearPool();
        std::vector<IPool_Item*> items;
        // Spawn all before returning any: a spawn after a return would take the parked object and
        // set off the refill, and the queue would no longer hold c.parked items.
        for (int i = 0; i < c.parked; ++i) items.push_back(pm.spwnObj(proto, &parent.GetTransform()));
        for (auto* it : items) it->Return_Pool();
        pm.spwnObj(proto, &parent.GetTransform());
        EXPECT_EQ(Pool().PoolQueue.size(), c.after);
    }
}

TEST_F(PoolFixture, ADestroyedParkedObjectIsAMiss) {
    auto* b = pm.spwnObj(proto, &parent.GetTransform());
    auto* c = pm.spwnObj(proto, &parent.GetTransform());
    b->Return_Pool();
    c->Return_Pool();
    w.Destroy(b->Owner());
    w.Frame(0.01f);
    // b was returned first, so it is next in line. The miss uses up its entry without trying c,
    // which leaves 2 - 1 = 1.
    EXPECT_EQ(Pool().GetObj(&parent.GetTransform()), nullptr);
    EXPECT_TRUE(Log::Contains("miss"));
    EXPECT_EQ(Pool().PoolQueue.size(), 1u);
}

TEST(Pool, PoolsOfAnEarlierSceneAreForgotten) {
    PoolManager& pm = PoolManager::instatnce();
    pm.ClearPool();
    {
        World w;
        auto& tpl = w.CreateTemplate("Shell");
        auto& proto = tpl.AddComponent<Bullet>();
        // The world ends right after this while the manager still holds a pool for "Shell". The
        // second world reuses that name on purpose, so it meets the stale entry.
        pm.spwnObj(proto, nullptr)->Return_Pool();
    }
    World w;
    auto& tpl = w.CreateTemplate("Shell");
    auto& proto = tpl.AddComponent<Bullet>();
    auto* b = pm.spwnObj(proto, nullptr);
    ASSERT_NE(b, nullptr);
    b->Return_Pool();
    EXPECT_TRUE(pm.poolObject);
    // One entry, the object returned just now: the dead one from the first world is not counted.
    EXPECT_EQ(pm.PoolDic.at("Shell").PoolQueue.size(), 1u);
}

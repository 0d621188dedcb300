/*
 * Checks component lookups, scene loading, copying of objects, handles to destroyed objects and
 * the arithmetic of parented transforms. Each test builds its own World and drives it directly,
 * calling Frame where destruction or a scene load has to take effect. Where the order of moments
 * matters, Recorder components write into a Journal declared before the World: locals are
 * destroyed in reverse order, so the journal is still there when the world writes its last lines.
 * The log is static and shared between tests, unlike the worlds.
 */
#include <gtest/gtest.h>

#include "RecorderBehaviour.h"
#include "engine/scene/Log.h"

using namespace fw;

namespace {

// Carries one field for each case a copy has to settle: a handle into the copied tree, one to an
// object outside it, one to the component itself, a list that mixes both kinds, and a plain value.
class Holder : public Behaviour {
    FW_COMPONENT(Holder)
    Ref<SceneObject> inside;
    Ref<SceneObject> outside;
    Ref<Holder> self;
    std::vector<Ref<Transform>> list;
    float value = 0;
};

// A small family for component lookups: a base with two kinds below it, an unrelated one, and an interface beside.
struct Steerable {
    virtual ~Steerable() = default;
    virtual int Wheels() const = 0;
};
class Vehicle : public Behaviour {
    FW_COMPONENT(Vehicle)
};
// Steerable does not derive from Behaviour, so finding a cart by it means going from the component
// to an unrelated base, not just up the Behaviour chain.
class Cart final : public Vehicle, public Steerable {
    FW_COMPONENT(Cart)
    int Wheels() const override { return 4; }
};
class Sled final : public Vehicle {
    FW_COMPONENT(Sled)
};
class Rider final : public Behaviour {
    FW_COMPONENT(Rider)
};

}  // namespace

TEST(Components, LookupsByClassBaseAndInterfaceGiveTheSameAnswersEveryTime) {
    World w;
    auto& cart = w.Create("cart");
    Cart& c = cart.AddComponent<Cart>();
    auto& sled = w.Create("sled");
    Sled& s = sled.AddComponent<Sled>();
    Rider& r = sled.AddComponent<Rider>();
    for (int again = 0; again < 3; ++again) {  // the first asks the runtime, the later ones what it said
        SCOPED_TRACE(again);
        EXPECT_EQ(cart.GetComponent<Vehicle>(), &c);
        EXPECT_EQ(cart.GetComponent<Cart>(), &c);
        EXPECT_EQ(cart.GetComponent<Sled>(), nullptr);
        EXPECT_EQ(cart.GetComponent<Rider>(), nullptr);
        ASSERT_NE(cart.GetComponent<Steerable>(), nullptr);
        EXPECT_EQ(cart.GetComponent<Steerable>()->Wheels(), 4);
        EXPECT_EQ(sled.GetComponent<Vehicle>(), &s);
        EXPECT_EQ(sled.GetComponent<Rider>(), &r);
        EXPECT_EQ(sled.GetComponent<Steerable>(), nullptr);
        // Components come back in the order they were added. The Transform is not listed as a
        // Behaviour, though the next line finds it by its own type.
        EXPECT_EQ(sled.GetComponents<Behaviour>(), (std::vector<Behaviour*>{&s, &r}));
        EXPECT_EQ(sled.GetComponent<Transform>(), &sled.GetTransform());
        // A lookup through one component searches the whole object, so the rider finds the sled
        // beside it.
        EXPECT_EQ(r.GetComponent<Sled>(), &s);
    }
}

TEST(Scenes, LoadDestroysWhatDoesNotSurviveAndBuildsTheNewScene) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    w.RegisterScene("A", [&](World& world) {
        world.Create("a1").AddComponent<Recorder>(&j, "a1");
        auto& keep = world.Create("keeper");
        keep.AddComponent<Recorder>(&j, "keeper");
        world.DontDestroyOnLoad(keep);
    });
    w.RegisterScene("B", [&](World& world) { world.Create("b1").AddComponent<Recorder>(&j, "b1"); });
    w.LoadSceneNow("A");
    EXPECT_EQ(w.ActiveSceneName(), "A");
    // A handle rather than a pointer, so it can still be tested after the load has destroyed the
    // object.
    Ref<SceneObject> a1(w.Find("a1"));
    w.Frame(1.0f / 60);
    w.LoadScene("B");
    EXPECT_EQ(w.ActiveSceneName(), "A") << "loads wait for the end of the frame";
    // Drops what scene A wrote, so the journal holds only the frame that does the load.
    j.lines.clear();
    w.Frame(1.0f / 60);
    EXPECT_EQ(w.ActiveSceneName(), "B");
    EXPECT_FALSE(a1);
    EXPECT_NE(w.Find("keeper"), nullptr);
    EXPECT_NE(w.Find("b1"), nullptr);
    EXPECT_LT(j.IndexOf("a1:OnDestroyed"), j.IndexOf("b1:OnCreate"));
    EXPECT_FALSE(j.Has("keeper:OnDestroyed"));
}

TEST(Scenes, BuilderWiresReferencesBeforeCreationMoments) {
    World w;
    Ref<SceneObject> seenInCreate;
    struct Peer : Behaviour {
        FW_COMPONENT(Peer)
        Ref<SceneObject> other;
        Ref<SceneObject>* seen = nullptr;
        // Copies out what the handle held at the creation moment. Had OnCreate run inside
        // AddComponent, as it does for an active object outside a builder, both fields would still
        // be unset here.
        void OnCreate() override { *seen = other; }
    };
    w.RegisterScene("S", [&](World& world) {
        auto& a = world.Create("a");
        auto& p = a.AddComponent<Peer>();
        p.seen = &seenInCreate;
        p.other = &world.Create("b");  // created after the behaviour, wired before its creation moment
    });
    w.LoadSceneNow("S");
    ASSERT_TRUE(seenInCreate);
    EXPECT_EQ(seenInCreate->Name(), "b");
}

TEST(Scenes, UnknownSceneIsLoggedAndChangesNothing) {
    World w;
    w.RegisterScene("A", [](World& world) { world.Create("a"); });
    w.LoadSceneNow("A");
    w.LoadSceneNow("Nowhere");
    EXPECT_EQ(w.ActiveSceneName(), "A");
    EXPECT_NE(w.Find("a"), nullptr);
    ASSERT_FALSE(Log::Lines().empty());
    // Only the last line is looked at, because earlier tests in the same process may have left
    // lines in the log.
    EXPECT_EQ(Log::Lines().back().level, LogLevel::Error);
}

TEST(Copies, InternalHandlesPointIntoTheCopyExternalOnesKeepTheirTarget) {
    World w;
    auto& outsider = w.Create("outsider");
    auto& tpl = w.CreateTemplate("T");
    // Parenting to the template's transform makes the child part of the template, so it is copied
    // along and is not counted as a scene object.
    auto& child = w.Create("child", &tpl.GetTransform());
    child.GetTransform().SetLocalPosition({1, 2, 0});
    auto& h = tpl.AddComponent<Holder>();
    h.inside = &child;
    h.outside = &outsider;
    h.self = &h;
    h.list = {&child.GetTransform(), &outsider.GetTransform()};
    h.value = 4.5f;

    // The position given is for the copy's root. The child keeps its local (1, 2, 0), so it ends
    // at (10, 0, 0) + (1, 2, 0) = (11, 2, 0).
    auto& copy = w.Instantiate(tpl, Vec3{10, 0, 0}, Quat::Identity());
    auto* ch = copy.GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(ch->inside);
    EXPECT_NE(ch->inside.Get(), &child);
    EXPECT_EQ(&ch->inside->GetTransform().Parent()->Owner(), &copy);
    EXPECT_EQ(ch->outside.Get(), &outsider);
    EXPECT_EQ(ch->self.Get(), ch);
    EXPECT_EQ(&ch->list[0]->Owner(), ch->inside.Get());
    EXPECT_EQ(&ch->list[1]->Owner(), &outsider);
    EXPECT_FLOAT_EQ(ch->value, 4.5f);
    EXPECT_EQ(ch->inside->GetTransform().Position(), (Vec3{11, 2, 0}));
    // The template itself is never part of the scene.
    EXPECT_EQ(w.Find("T"), &copy);
    // The outsider, the copy and the copy's child; the template and its own child do not count.
    EXPECT_EQ(w.ObjectCount(), 3u);
}

TEST(Copies, CopyingALiveObjectAndGettingTheMatchingComponent) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& src = w.Create("src");
    src.SetTag("Coin");
    src.GetTransform().SetLocalPosition({3, 0, 0});
    auto& r = src.AddComponent<Recorder>(&j, "src");
    auto& parent = w.Create("parent");
    parent.GetTransform().SetLocalPosition({0, 5, 0});
    // Passing a component copies its whole object and returns the matching component of the copy.
    // The local (3, 0, 0) under a parent at (0, 5, 0) gives the world position (3, 5, 0).
    Recorder& rc = w.Instantiate(r, &parent.GetTransform());
    EXPECT_NE(&rc, &r);
    EXPECT_EQ(&rc.Owner().GetTransform().Parent()->Owner(), &parent);
    EXPECT_EQ(rc.Owner().GetTransform().Position(), (Vec3{3, 5, 0})) << "local pose kept relative to the parent";
    EXPECT_EQ(rc.Owner().Tag(), "Coin");
    // The copy takes over the journal pointer and the id, so its creation is written under the
    // same name as the source's.
    EXPECT_EQ(j.Count("src:OnCreate"), 2);
}

TEST(Copies, InactiveCopiesWaitForActivation) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& tpl = w.CreateTemplate("T");
    // The copy inherits the inactive state, which is why nothing is written until SetActive(true)
    // below.
    tpl.SetActive(false);
    tpl.AddComponent<Recorder>(&j, "t");
    auto& copy = w.Instantiate(tpl);
    EXPECT_TRUE(j.lines.empty());
    copy.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"t:OnCreate", "t:OnActivate"}));
}

TEST(Handles, TestFalseAfterDestructionAndStaySafe) {
    World w;
    auto& o = w.Create("o");
    auto& h = o.AddComponent<Holder>();
    Ref<SceneObject> ro(o);
    Ref<Holder> rh(h);
    Ref<Transform> rt(o.GetTransform());
    EXPECT_TRUE(ro && rh && rt);
    w.Destroy(o);
    w.Frame(0.01f);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rh);
    EXPECT_FALSE(rt);
    EXPECT_EQ(rh.Get(), nullptr);
    Ref<Holder> copy = rh;
    EXPECT_FALSE(copy);
    EXPECT_FALSE(Ref<SceneObject>());
}

TEST(Handles, OutliveTheirWorld) {
    Ref<SceneObject> r;
    {
        // The world ends here without a Destroy or a frame, and the handle declared outside the
        // block must still turn false.
        World w;
        r = &w.Create("o");
        EXPECT_TRUE(r);
    }
    EXPECT_FALSE(r);
}

TEST(Transforms, ParentsComposeAndReparentingKeepsTheWorldPose) {
    World w;
    auto& p = w.Create("p");
    p.GetTransform().SetLocalPosition({10, 0, 0});
    p.GetTransform().SetLocalEulerZ(90);
    p.GetTransform().SetLocalScale({2, 2, 1});
    auto& c = w.Create("c", &p.GetTransform());
    c.GetTransform().SetLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then position: (1, 0, 0) doubles to (2, 0, 0), turns by 90
    // degrees to (0, 2, 0) and moves to (10, 2, 0).
    Vec3 wp = c.GetTransform().Position();
    EXPECT_NEAR(wp.x, 10, 1e-5);
    EXPECT_NEAR(wp.y, 2, 1e-5);
    EXPECT_NEAR(c.GetTransform().EulerZ(), 90, 1e-4);

    c.GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(c.GetTransform().Position().x, 10, 1e-5);
    EXPECT_NEAR(c.GetTransform().Position().y, 2, 1e-5);
    EXPECT_NEAR(c.GetTransform().EulerZ(), 90, 1e-4);

    // The local position was rewritten to (10, 2, 0) when the child lost its parent. Passing false
    // carries those numbers over unchanged, so the world pose moves instead.
    c.GetTransform().SetParent(&p.GetTransform(), false);
    EXPECT_NEAR(c.GetTransform().LocalPosition().x, 10, 1e-5) << "without keeping, the local pose stays";

    auto& q = w.Create("q");
    q.GetTransform().SetPosition({3, 4, 5});
    c.GetTransform().SetParent(&q.GetTransform(), true);
    // Setting a world position under a parent at (3, 4, 5) stores the difference, so local x is 0
    // - 3 = -3.
    c.GetTransform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c.GetTransform().LocalPosition().x, -3, 1e-5);
    EXPECT_EQ(q.GetTransform().Find("c"), &c.GetTransform());
}

TEST(Transforms, SetRightTurnsLocalXAlongAVector) {
    World w;
    auto& o = w.Create("o");
    struct Case {
        Vec3 v;
        float degrees;
    };
    for (Case k : {Case{{1, 1, 0}, 45}, Case{{0, -3, 0}, -90}, Case{{-1, 0, 0}, 180}, Case{{2, 0, 0}, 0}}) {
        o.GetTransform().SetRight(k.v);
        Vec3 r = o.GetTransform().Right();
        Vec3 n = k.v.Normalized();
        EXPECT_NEAR(r.x, n.x, 1e-5);
        EXPECT_NEAR(r.y, n.y, 1e-5);
        // A half turn may read as 180 or -180, so only the size of the angle is compared; the x
        // and y checks above settle the direction.
        EXPECT_NEAR(std::fabs(o.GetTransform().EulerZ()), std::fabs(k.degrees), 1e-3);
    }
    Quat before = o.GetTransform().Rotation();
    o.GetTransform().SetRight({0, 0, 0});
    EXPECT_EQ(o.GetTransform().Rotation(), before) << "a zero vector leaves the rotation alone";
}

TEST(Transforms, ParentWithRotationMovesChildPoints) {
    World w;
    auto& p = w.Create("p");
    auto& c = w.Create("c", &p.GetTransform());
    c.GetTransform().SetLocalPosition({0, 1, 0});
    auto before = c.GetTransform().Stamp();
    // Turning by -90 degrees takes the child's offset (0, 1, 0) to (1, 0, 0). That point is then
    // the child's own origin, so the inverse transform below gives y = 0.
    p.GetTransform().SetLocalEulerZ(-90);
    EXPECT_GT(c.GetTransform().Stamp(), before) << "a moving parent moves the child";
    EXPECT_NEAR(c.GetTransform().Position().x, 1, 1e-5);
    EXPECT_NEAR(c.GetTransform().Position().y, 0, 1e-5);
    EXPECT_NEAR(c.GetTransform().InverseTransformPoint({1, 0, 0}).y, 0, 1e-5);
}

#include <gtest/gtest.h>

#include "RecorderBehaviour.h"
#include "engine/scene/Log.h"

using namespace fw;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class TimeProbe : public Behaviour {
    FW_COMPONENT(TimeProbe)
    int physicsSteps = 0;
    int frames = 0;
    std::vector<float> physicsDt;
    void OnPhysicsStep() override {
        ++physicsSteps;
        physicsDt.push_back(GetWorld().FrameTime());
    }
    void OnFrame() override { ++frames; }
};

// A recorder that takes its turn in each pass by its execution order rather than by creation alone.
class OrderedRecorder : public Recorder {
    FW_COMPONENT(OrderedRecorder)
    OrderedRecorder(Journal* j, std::string id, int order) : Recorder(j, std::move(id)), order(order) {}
    int order = 0;
    int ExecutionOrder() const override { return order; }
};
}  // namespace

TEST(FrameOrder, MomentsOfOneObjectAcrossItsFirstFrames) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& o = w.Create("a");
    o.AddComponent<Recorder>(&j, "a");
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:OnCreate", "a:OnActivate"}));
    w.Frame(0.02f);  // exactly one physics step
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:OnCreate", "a:OnActivate", "a:OnFirstFrame", "a:OnPhysicsStep",
                                                 "a:OnFrame", "a:AfterFrame"}));
    j.lines.clear();
    w.Destroy(o);
    EXPECT_TRUE(j.lines.empty()) << "destruction waits for the end of the frame";
    w.Frame(0.0f);
    // Destroyed before the frame's passes began: no more steps, then the destruction moments.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:OnDeactivate", "a:OnDestroyed"}));
}

TEST(FrameOrder, ObjectCreatedInactiveGetsItsCreationAtFirstActivation) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& o = w.Create("late");
    o.SetActive(false);
    o.AddComponent<Recorder>(&j, "late");
    w.Frame(kFrame);
    EXPECT_TRUE(j.lines.empty());
    o.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"late:OnCreate", "late:OnActivate"}));
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(j.Count("late:OnCreate"), 1);
    EXPECT_EQ(j.Count("late:OnActivate"), 2);
    EXPECT_EQ(j.Count("late:OnDeactivate"), 1);
    w.Frame(kFrame);
    EXPECT_EQ(j.Count("late:OnFirstFrame"), 1);
    EXPECT_TRUE(j.Has("late:OnFrame"));
}

TEST(FrameOrder, InactiveParentKeepsChildBehavioursAsleep) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& parent = w.Create("p");
    parent.SetActive(false);
    auto& child = w.Create("c", &parent.GetTransform());
    child.AddComponent<Recorder>(&j, "c");
    w.Frame(kFrame);
    EXPECT_TRUE(j.lines.empty());
    parent.SetActive(true);
    w.Frame(kFrame);
    EXPECT_TRUE(j.Has("c:OnCreate"));
    EXPECT_TRUE(j.Has("c:OnFrame"));
}

TEST(FrameOrder, BehaviourCreatedDuringAFrameJoinsFromTheNextPass) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& spawner = w.Create("spawner");
    auto& rec = spawner.AddComponent<Recorder>(&j, "s");
    rec.recordSteps = false;
    w.Frame(kFrame);
    rec.onFrame = [&](Recorder& self) {
        self.onFrame = nullptr;
        self.GetWorld().Create("new").AddComponent<Recorder>(&j, "n");
    };
    j.lines.clear();
    w.Frame(kFrame);
    // Created during the frame pass: not in that pass, not in this frame's after-frame pass (no first frame yet).
    EXPECT_EQ(j.lines, (std::vector<std::string>{"n:OnCreate", "n:OnActivate"}));
    j.lines.clear();
    w.Frame(0.02f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"n:OnFirstFrame", "n:OnPhysicsStep", "n:OnFrame", "n:AfterFrame"}));
}

TEST(FrameOrder, DestructionDuringAFramePassFinishesThatPassOnly) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& killer = w.Create("k");
    auto& kr = killer.AddComponent<Recorder>(&j, "k");
    auto& victim = w.Create("v");
    victim.AddComponent<Recorder>(&j, "v");
    Ref<SceneObject> victimRef(victim);
    w.Frame(kFrame);
    kr.onFrame = [&](Recorder& self) {
        self.onFrame = nullptr;
        self.GetWorld().Destroy(victim);
    };
    j.lines.clear();
    w.Frame(0.0f);
    EXPECT_FALSE(victimRef) << "a handle tests false as soon as destruction is asked for";
    EXPECT_EQ(w.Find("v"), nullptr) << "a destroyed object is not found";
    // The victim comes after the killer in creation order, so it still gets this pass, but no later one.
    EXPECT_TRUE(j.Has("v:OnFrame"));
    EXPECT_FALSE(j.Has("v:AfterFrame"));
    EXPECT_LT(j.IndexOf("k:AfterFrame"), j.IndexOf("v:OnDestroyed"));
    EXPECT_EQ(w.ObjectCount(), 1u);
}

TEST(FrameOrder, ChildrenAreDestroyedBeforeTheirParent) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& p = w.Create("p");
    p.AddComponent<Recorder>(&j, "p");
    auto& c = w.Create("c", &p.GetTransform());
    c.AddComponent<Recorder>(&j, "c");
    w.Destroy(p);
    w.Frame(kFrame);
    EXPECT_LT(j.IndexOf("c:OnDestroyed"), j.IndexOf("p:OnDestroyed"));
    EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST(FrameOrder, DestroyingOneBehaviourKeepsItsObject) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    auto& o = w.Create("o");
    auto& r = o.AddComponent<Recorder>(&j, "o");
    w.Destroy(r);
    w.Frame(kFrame);
    EXPECT_TRUE(j.Has("o:OnDestroyed"));
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(w.Find("o"), &o);
}

TEST(FrameOrder, ExecutionOrderComesBeforeCreationOrderInEveryPass) {
    Journal j;  // outlives the world, whose end still writes to it
    World w;
    // Created first, but a follower of what the others do in the frame: it goes last.
    auto& late = w.Create("late").AddComponent<OrderedRecorder>(&j, "late", 100);
    w.Create("a").AddComponent<Recorder>(&j, "a");
    w.Create("early").AddComponent<OrderedRecorder>(&j, "early", -5);
    w.Create("b").AddComponent<Recorder>(&j, "b");
    w.Frame(kFrame);
    j.lines.clear();
    w.Frame(0.02f);
    std::vector<std::string> expected;
    for (const char* pass : {"OnPhysicsStep", "OnFrame", "AfterFrame"})
        for (const char* id : {"early", "a", "b", "late"}) expected.push_back(std::string(id) + ":" + pass);
    EXPECT_EQ(j.lines, expected);

    // One that comes and goes during a pass takes part from the next, in its place; a destroyed one leaves none.
    late.onFrame = [&](Recorder& self) {
        self.onFrame = nullptr;
        self.GetWorld().Create("later").AddComponent<OrderedRecorder>(&j, "later", 200);
        self.GetWorld().Destroy(self.Owner());
    };
    w.Frame(0);
    j.lines.clear();
    w.Frame(0);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"later:OnFirstFrame", "early:OnFrame", "a:OnFrame", "b:OnFrame",
                                                 "later:OnFrame", "early:AfterFrame", "a:AfterFrame", "b:AfterFrame",
                                                 "later:AfterFrame"}));
}

TEST(FrameOrder, FixedStepsFollowScaledTimeWithACap) {
    World w;
    auto& probe = w.Create("p").AddComponent<TimeProbe>();
    for (int i = 0; i < 60; ++i) w.Frame(kFrame);
    EXPECT_EQ(probe.physicsSteps, 50);  // one second of 0.02 s steps
    EXPECT_EQ(probe.frames, 60);
    for (float dt : probe.physicsDt) EXPECT_FLOAT_EQ(dt, 0.02f);
    probe.physicsSteps = 0;
    w.Frame(2.0f);  // a long hitch runs at most 0.333 s of steps
    EXPECT_EQ(probe.physicsSteps, 16);
}

TEST(FrameOrder, TimeScaleZeroStopsPhysicsCallsAndRoutinesButNotFrames) {
    World w;
    auto& o = w.Create("o");
    auto& probe = o.AddComponent<TimeProbe>();
    int calls = 0, resumed = 0;
    struct Starter : Behaviour {
        FW_COMPONENT(Starter)
        int* resumed = nullptr;
        Routine Run() {
            co_await Wait(0.5f);
            ++*resumed;
        }
    };
    auto& starter = o.AddComponent<Starter>();
    starter.resumed = &resumed;
    starter.StartRoutine(starter.Run());
    probe.Invoke("Ping", 0.5f, [&] { ++calls; });
    w.SetTimeScale(0);
    for (int i = 0; i < 120; ++i) w.Frame(kFrame);
    EXPECT_EQ(probe.physicsSteps, 0);
    EXPECT_EQ(probe.frames, 120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(resumed, 0);
    EXPECT_DOUBLE_EQ(w.GameTime(), 0.0);
    EXPECT_FLOAT_EQ(w.FrameTime(), 0.0f);
    w.SetTimeScale(1);
    for (int i = 0; i < 31; ++i) w.Frame(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(resumed, 1);
    EXPECT_GT(probe.physicsSteps, 0);
}

TEST(FrameOrder, DelayedCallsRunInGameTimeAndDieWithTheirOwner) {
    World w;
    auto& o = w.Create("o");
    auto& b = o.AddComponent<TimeProbe>();
    std::vector<std::string> order;
    b.Invoke("Second", 0.2f, [&] { order.push_back("Second"); });
    b.Invoke("First", 0.1f, [&] { order.push_back("First"); });
    b.Invoke("Never", 0.3f, [&] { order.push_back("Never"); });
    EXPECT_TRUE(b.IsInvoking("Never"));
    w.SetTimeScale(2);  // 0.1 s of game time per 0.05 s frame
    w.Frame(0.05f);
    EXPECT_EQ(order, (std::vector<std::string>{"First"}));
    w.Frame(0.05f);
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second"}));
    b.CancelInvoke("Never");
    EXPECT_FALSE(b.IsInvoking("Never"));
    b.Invoke("Gone", 0.1f, [&] { order.push_back("Gone"); });
    w.Destroy(o);
    for (int i = 0; i < 5; ++i) w.Frame(0.05f);
    EXPECT_EQ(order.size(), 2u);
}

TEST(FrameOrder, RoutinesWaitFramesAndEndWithTheirOwner) {
    World w;
    struct Stepper : Behaviour {
        FW_COMPONENT(Stepper)
        std::vector<int>* seen = nullptr;
        Routine Run() {
            seen->push_back(0);
            co_await NextFrame();
            seen->push_back(1);
            co_await Wait(1.0f);
            seen->push_back(2);
        }
    };
    std::vector<int> seen;
    auto& o = w.Create("o");
    auto& s = o.AddComponent<Stepper>();
    s.seen = &seen;
    s.StartRoutine(s.Run());
    EXPECT_EQ(seen, (std::vector<int>{0})) << "runs to its first wait at once";
    w.Frame(kFrame);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    for (int i = 0; i < 59; ++i) w.Frame(kFrame);
    EXPECT_EQ(seen.size(), 2u);
    w.Frame(kFrame);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.RoutineCount(), 0u);

    // A routine whose owner is destroyed never resumes.
    seen.clear();
    s.StartRoutine(s.Run());
    w.Destroy(o);
    for (int i = 0; i < 120; ++i) w.Frame(kFrame);
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_EQ(w.RoutineCount(), 0u);
}

TEST(FrameOrder, SearchesFindFirstLiveActive) {
    Journal j;
    World w;
    auto& a = w.Create("a");
    a.SetTag("Player");
    a.SetActive(false);
    auto& b = w.Create("b");
    b.SetTag("Player");
    auto& c = w.Create("c");
    c.SetTag("Player");
    EXPECT_EQ(w.FindWithTag("Player"), &b);
    EXPECT_EQ(w.FindAllWithTag("Player").size(), 2u);
    w.Destroy(b);
    EXPECT_EQ(w.FindWithTag("Player"), &c);
    auto& r1 = a.AddComponent<Recorder>(&j, "1");
    auto& r2 = c.AddComponent<Recorder>(&j, "2");
    (void)r1;
    EXPECT_EQ(w.FindObjectOfType<Recorder>(), &r2);
    EXPECT_EQ(w.FindWithTag("Nobody"), nullptr);
}

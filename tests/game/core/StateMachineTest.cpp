/*
 * Checks the finite state machine with states that write their name and the hook called into one
 * trace, so a single list shows which calls came and in what order. The fixture owns the trace and
 * publishes it through a global pointer before the machine exists. The machine adds its states and
 * enters Walk in its first frame, which SetUp runs, so each test starts in Walk with one frame
 * already recorded.
 */
#include <gtest/gtest.h>

#include "engine/scene/Log.h"
#include "game/core/FiniteStateMachine.h"

using namespace fw;

namespace {
// AddState builds the states without arguments, so they cannot be handed the trace and reach it
// through this pointer. It is valid only from SetUp to TearDown.
std::vector<std::string>* gTrace = nullptr;

struct TracedState : BaseFiniteState {
    std::string name;
    explicit TracedState(std::string n) : name(std::move(n)) {}
    void OnEnter() override {
        BaseFiniteState::OnEnter();
        gTrace->push_back(name + ".enter");
    }
    void OnExit() override { gTrace->push_back(name + ".exit"); }
    void OnFixedUpdate() override { gTrace->push_back(name + ".fixed"); }
    void OnUpdate() override { gTrace->push_back(name + ".update"); }
    void OnLateUpdate() override { gTrace->push_back(name + ".late"); }
    float Start() const { return _stateStartTime; }
};
struct Walk : TracedState {
    Walk() : TracedState("walk") {}
};
struct Sprint : TracedState {
    // The trace name differs from the type name, so a test can tell that CurrentStateName reports
    // the type, "Sprint", and not this field.
    Sprint() : TracedState("run") {}
};
// Machine never adds this state, which makes it the unknown one to switch to.
struct Fly : TracedState {
    Fly() : TracedState("fly") {}
};

class Machine : public BaseFiniteStateMachine {
    FW_COMPONENT(Machine)
    void OnFirstFrame() override {
        AddState<Walk>();
        AddState<Sprint>();
        SwitchState<Walk>();
    }
};
}  // namespace

struct FsmFixture : ::testing::Test {
    std::vector<std::string> trace;
    World w;
    Machine* m = nullptr;
    void SetUp() override {
        gTrace = &trace;
        m = &w.Create("m").AddComponent<Machine>();
        w.Frame(0.02f);
    }
    // Runs before the members are destroyed, so no state hook may fire while w goes down: it would
    // write through a null pointer.
    void TearDown() override { gTrace = nullptr; }
};

TEST_F(FsmFixture, FirstSwitchOnlyEntersAndStepsAreForwarded) {
    EXPECT_EQ(trace, (std::vector<std::string>{"walk.enter", "walk.fixed", "walk.update", "walk.late"}));
    EXPECT_EQ(m->CurrentStateName(), "Walk");
}

TEST_F(FsmFixture, SwitchExitsThenEnters) {
    trace.clear();
    m->SwitchState<Sprint>();
    EXPECT_EQ(trace, (std::vector<std::string>{"walk.exit", "run.enter"}));
    EXPECT_EQ(m->CurrentStateName(), "Sprint");
}

TEST_F(FsmFixture, SwitchingToTheCurrentStateDoesNothing) {
    // Lets time pass since the entry; otherwise a wrong second entry would store the same start
    // time and go unnoticed.
    w.Frame(0.5f);
    float start = m->GetState<Walk>()->Start();
    trace.clear();
    m->SwitchState<Walk>();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(m->GetState<Walk>()->Start(), start);
}

TEST_F(FsmFixture, UnknownStateIsLoggedAndKeepsTheCurrentOne) {
    trace.clear();
    Log::Clear();
    m->SwitchState<Fly>();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(m->CurrentStateName(), "Walk");
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].text, "[FSM] Attempted to switch to unknown state: Fly");
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
}

TEST_F(FsmFixture, StateDurationRestartsAtEachEntry) {
    auto* walk = m->GetState<Walk>();
    w.Frame(1.0f);
    // Walk was entered during SetUp's frame, so those 0.02 s are not part of the duration.
    EXPECT_NEAR(walk->StateDuration(), 1.0f, 1e-4);
    m->SwitchState<Sprint>();
    w.Frame(0.5f);
    m->SwitchState<Walk>();
    // Counted from the first entry this would be 1 + 0.5 = 1.5, so 0 shows that the same state
    // object got a new start time.
    EXPECT_NEAR(walk->StateDuration(), 0.0f, 1e-6);
    w.Frame(0.25f);
    EXPECT_NEAR(walk->StateDuration(), 0.25f, 1e-4);
}

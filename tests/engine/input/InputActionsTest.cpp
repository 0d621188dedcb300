/*
 * Sends key, mouse and touch events to Input and checks which started, performed and canceled
 * notifications the actions built from JSON give. An event is only stored when sent; the next
 * World::Frame evaluates the enabled actions and runs their handlers, so a notification can be
 * tagged with its frame number. Events must therefore come before the Step that should see them.
 * Other tests cover the text itself: refused input, shared readings, lookups and control paths.
 * Input and Log are global, which is why tests reset or clear them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputActions.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"

using namespace fw;

namespace {

// The flight set as the game carries it: a plain button and a hold on the same controls, and two keys.
const char* kFlight = R"json({
  "name": "PlayerInput",
  "maps": [{
    "name": "Player", "id": "m1",
    "actions": [
      {"name": "Rise", "type": "Button", "id": "a1", "expectedControlType": "Button", "processors": "",
       "interactions": "", "initialStateCheck": false},
      {"name": "Glide", "type": "Button", "id": "a2", "expectedControlType": "Button", "processors": "",
       "interactions": "Hold", "initialStateCheck": false},
      {"name": "Kong_ming_Light", "type": "Button", "expectedControlType": "Button", "interactions": ""},
      {"name": "Slow", "type": "Button", "expectedControlType": "Button", "interactions": "Hold(duration=0.6)"}
    ],
    "bindings": [
      {"name": "", "path": "<Keyboard>/space", "action": "Rise", "interactions": "", "processors": "", "groups": "",
       "isComposite": false, "isPartOfComposite": false},
      {"path": "<Mouse>/leftButton", "action": "Rise", "interactions": ""},
      {"path": "<Touchscreen>/Press", "action": "Rise", "interactions": ""},
      {"path": "<Keyboard>/space", "action": "Glide", "interactions": ""},
      {"path": "<Mouse>/leftButton", "action": "Glide", "interactions": ""},
      {"path": "<Touchscreen>/Press", "action": "Glide", "interactions": ""},
      {"path": "<Keyboard>/p", "action": "Kong_ming_Light", "interactions": ""},
      {"path": "<Keyboard>/space", "action": "Slow", "interactions": ""}
    ]
  }],
  "controlSchemes": []
})json";

// Records every notification of an action as "<phase>@<frame>".
struct Recorder {
    std::vector<std::string> seen;
    // The handler keeps this recorder and the world by reference and is never removed, so both
    // have to exist for as long as the action can still notify.
    void Watch(InputAction& a, World& w) {
        // One handler serves all three events; the phase in the context tells them apart, and seen
        // keeps the order across them.
        for (auto* e : {&a.started, &a.performed, &a.canceled})
            e->Add([this, &w](const InputActionContext& c) {
                seen.push_back(std::string(PhaseName(c.phase)) + "@" + std::to_string(w.FrameCount()));
            });
    }
};

// Events sent beforehand take effect in the first of these frames. Further frames bring no new
// events, which is how a control is held down for a while.
void Step(World& w, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
        Input::BeginFrame();
        w.Frame(1.0f / 60.0f);
    }
}

struct FlightActions : ::testing::Test {
    void SetUp() override {
        // Input is global state, so a key left down by an earlier test would otherwise count as
        // held here.
        Input::Reset();
        EnsureInput(world);
        set = InputActionAsset::FromJson(kFlight);
        ASSERT_TRUE(set);
        // Actions take no notice of controls until their set is enabled.
        set->Enable();
        // Looks up one action by map and name and the others by name alone, so both forms are
        // needed for the fixture to work.
        rise = set->FindAction("Player/Rise");
        glide = set->FindAction("Glide");
        slow = set->FindAction("Slow");
        ASSERT_TRUE(rise && glide && slow);
    }
    Recorder r;  // declared before the world: handlers may run while it goes
    World world;
    // Owns the actions that the three pointers below refer to. Being declared after the world and
    // the recorder it is destroyed before them, so a handler called on the way out still finds
    // both.
    std::unique_ptr<InputActionAsset> set;
    InputAction *rise = nullptr, *glide = nullptr, *slow = nullptr;
};

using Vs = std::vector<std::string>;

}  // namespace

TEST_F(FlightActions, ButtonStartsAndPerformsOnPressAndCancelsOnReleaseForEveryControl) {
    struct Control {
        const char* name;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*press)(bool down);
    };
    const Control controls[] = {
        {"space", [](bool d) { d ? Input::KeyDown(Key::Space) : Input::KeyUp(Key::Space); }},
        {"mouse",
         [](bool d) {
             Input::MouseButton(0, d, {10, 10});
         }},
        {"touch",
         [](bool d) {
             // Uses finger 3, not the first one: a press of the touchscreen does not depend on
             // which finger makes it.
             d ? Input::TouchDown(3, {10, 10}) : Input::TouchUp(3, {10, 10});
         }},
    };
    for (auto& c : controls) {
        SCOPED_TRACE(c.name);
        // A set of its own for every control, so no handler or phase carries over from the
        // previous round. The fixture's set receives the same events, but nobody is subscribed to
        // it here.
        auto own = InputActionAsset::FromJson(kFlight);
        own->Enable();
        InputAction& a = *own->FindAction("Rise");
        Vs seen;
        // The "+" records that the button already reads as pressed inside the started handler.
        a.started.Add([&](auto& ctx) { seen.push_back(std::string("S") + (ctx.ReadValueAsButton() ? "+" : "-")); });
        a.performed.Add([&](auto&) { seen.push_back("P"); });
        a.canceled.Add([&](auto&) { seen.push_back("C"); });
        c.press(true);
        Step(world);
        EXPECT_EQ(seen, (Vs{"S+", "P"}));
        Step(world, 3);  // holding a button reports nothing more
        c.press(false);
        Step(world);
        EXPECT_EQ(seen, (Vs{"S+", "P", "C"}));
        // A released action goes back to Waiting and is ready for the next press; Disabled is the
        // phase of an action that is not enabled.
        EXPECT_EQ(a.Phase(), InputActionPhase::Waiting);
    }
}

TEST_F(FlightActions, HoldPerformsOnlyOnceHeldForItsTime) {
    r.Watch(*glide, world);
    Input::KeyDown(Key::Space);
    Step(world);  // frame 1: press
    Step(world, 10);
    Input::KeyUp(Key::Space);
    Step(world);  // released after 10/60 s: never performed
    // Frame 1 is the press, frames 2 to 11 hold it and frame 12 sees the release. A press that was
    // too short still ends with Canceled, so whatever began on Started gets its end.
    EXPECT_EQ(r.seen, (Vs{"Started@1", "Canceled@12"}));

    r.seen.clear();
    Input::KeyDown(Key::Space);
    Step(world);  // frame 13
    // The hold reaches from frame 14 to 43, past the performing frame 13 + 24 = 37. The release in
    // frame 44 cancels even though the action has performed.
    Step(world, 30);
    Input::KeyUp(Key::Space);
    Step(world);
    // 0.4 s at 60 frames a second is 24 frames after the press; released after 31 frames.
    EXPECT_EQ(r.seen, (Vs{"Started@13", "Performed@37", "Canceled@44"}));
}

TEST_F(FlightActions, HoldDurationParameterAndPressReleaseWithinOneFrame) {
    r.Watch(*slow, world);
    Input::KeyDown(Key::Space);
    Step(world);
    Step(world, 40);
    // Slow gives its own duration, which replaces the 0.4 s of a plain Hold. 36 frames after the
    // press in frame 1 is frame 37.
    EXPECT_EQ(r.seen, (Vs{"Started@1", "Performed@37"}));  // 0.6 s = 36 frames

    Input::KeyUp(Key::Space);
    Step(world);
    r.seen.clear();
    // This recorder is local and goes before the fixture's set does. The press has ended by then,
    // so no notification is left that could reach it.
    Recorder tap;
    tap.Watch(*rise, world);
    // A tap shorter than a frame still presses and releases the action, in that order.
    Input::KeyDown(Key::Space);
    Input::KeyUp(Key::Space);
    // Frame 43: the press, 40 frames of holding and the release took 42. Comparing only the key's
    // state at the frame would miss the tap, as the key is already up again.
    Step(world);
    EXPECT_EQ(tap.seen, (Vs{"Started@43", "Performed@43", "Canceled@43"}));
    // The hold sees the same tap but has had no time to perform, so its Performed is missing.
    EXPECT_EQ(r.seen, (Vs{"Started@43", "Canceled@43"}));
}

TEST_F(FlightActions, HoldTimeRunsOnUnscaledTimeWhilePaused) {
    r.Watch(*glide, world);
    world.SetTimeScale(0);
    Input::MouseButton(0, true, {1, 1});
    // The press is in the first of these frames and the 0.4 s are full 24 frames later, in the
    // last one. Counting scaled time would give no Performed at all.
    Step(world, 25);
    EXPECT_EQ(r.seen, (Vs{"Started@1", "Performed@25"}));
}

TEST_F(FlightActions, DisableCancelsAPressAndEnableIgnoresControlsAlreadyHeld) {
    r.Watch(*rise, world);
    Input::KeyDown(Key::Space);
    Step(world);
    // Cancels at once and not in the next frame, which is why the entry still says frame 1.
    set->Disable();
    EXPECT_EQ(r.seen, (Vs{"Started@1", "Performed@1", "Canceled@1"}));
    EXPECT_FALSE(set->Enabled());
    Step(world, 2);
    set->Enable();
    Step(world, 2);  // space is still held from before: no new press
    EXPECT_EQ(r.seen.size(), 3u);
    // The release is what makes the control usable again. Frames so far are 1, then 2 and 3
    // disabled, then 4 and 5 enabled; the release falls in 6 and the new press in 7.
    Input::KeyUp(Key::Space);
    Step(world);
    Input::KeyDown(Key::Space);
    Step(world);
    EXPECT_EQ(r.seen.back(), "Performed@7");
}

TEST_F(FlightActions, UnsubscribedHandlersAndOtherKeysStaySilent) {
    int calls = 0;
    auto id = rise->started.Add([&](auto&) { ++calls; });
    // Declared ahead of the handler, which captures it by reference: Add returns the id only after
    // the lambda has been made.
    InputActionEvent::Id self = 0;
    // A handler that removes itself while running is called once.
    self = rise->started.Add([&](auto&) {
        ++calls;
        // Removes the running handler from the list that is being called, so the event has to cope
        // with a change during its own calls.
        rise->started.Remove(self);
    });
    // Taken out before any press, so this handler adds nothing and the single call counted below
    // is that of the other one.
    rise->started.Remove(id);
    Input::KeyDown(Key::Space);
    Step(world);
    Input::KeyUp(Key::Space);
    Step(world);
    Input::KeyDown(Key::Space);
    Step(world);
    EXPECT_EQ(calls, 1);

    r.Watch(*rise, world);
    r.Watch(*glide, world);
    Input::KeyDown(Key::P);
    Input::KeyDown(Key::O);
    // Space is still down, so both watched actions are already in a press. One frame is far short
    // of Glide's 0.4 s, so no Performed is due, and neither P nor O is bound to them.
    Step(world);
    EXPECT_TRUE(r.seen.empty());
}

TEST_F(FlightActions, TwoControlsOnOneActionMakeOnePress) {
    r.Watch(*rise, world);
    Input::KeyDown(Key::Space);
    Step(world);
    // The action is pressed already, so a second control joins the press without a new Started.
    Input::MouseButton(0, true, {5, 5});
    Step(world);
    Input::KeyUp(Key::Space);
    Step(world);  // the mouse still holds it
    // Only when the last control is let go does the action cancel, here in frame 4.
    Input::MouseButton(0, false, {5, 5});
    Step(world);
    EXPECT_EQ(r.seen, (Vs{"Started@1", "Performed@1", "Canceled@4"}));
}

TEST(InputActionSet, MistakesAreNamedAndLoadNothing) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each row holds one mistake and a piece of text the message must contain, so the message has
    // to name the cause and not merely fail.
    const Case cases[] = {
        {"{\"maps\": [", "not valid JSON"},
        {"[]", "JSON object"},
        {"{\"name\": \"X\"}", "\"maps\""},
        {R"json({"maps": [{"actions": []}]})json", "no name"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": "A", "type": "Stick"}]}]})json", "Stick"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": "A", "interactions": "Tap"}]}]})json", "Tap"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": "A", "interactions": "Hold(duration=x)"}]}]})json",
         "duration"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": "A"}, {"name": "A"}]}]})json", "two actions"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": "A"}], "bindings": [{"path": "<Gamepad>/x", "action": "A"}]}]})json",
         "<Gamepad>/x"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": "A"}], "bindings": [{"path": "<Keyboard>/space", "action": "B"}]}]})json",
         "no action 'B'"},
        {R"json({"maps": [{"name": "P", "actions": [{"name": 5}]}]})json", "must be text"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        Log::Clear();
        EXPECT_FALSE(InputActionAsset::FromJson(c.json));
        EXPECT_FALSE(InputActionAsset::FromJson(c.json));  // a mistake is never kept as a reading of the text
        // The log folds equal messages into one line with a count, so two identical failures show
        // as one line counted twice.
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].count, 2u);
        EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
        EXPECT_NE(Log::Lines()[0].text.find(c.mentions), std::string::npos) << Log::Lines()[0].text;
    }
}

TEST(InputActionSet, SetsMadeFromOneTextShareItsReadingButNotTheirStateOrHandlers) {
    Input::Reset();
    World world;
    EnsureInput(world);
    std::string error;
    auto reading = InputActionDefinition::Parse(kFlight, error);
    ASSERT_TRUE(reading) << error;
    // The argument is a fresh copy of the text at another address, so the match goes by content.
    // Equal pointers mean that the same reading was returned.
    EXPECT_EQ(InputActionDefinition::Parse(std::string(kFlight), error), reading) << "the same text is read once";

    auto first = InputActionAsset::FromJson(kFlight), second = InputActionAsset::FromJson(kFlight);
    ASSERT_TRUE(first && second);
    InputAction *rise1 = first->FindAction("Rise"), *rise2 = second->FindAction("Rise");
    ASSERT_NE(rise1, rise2);
    int calls1 = 0, calls2 = 0;
    rise1->started.Add([&](auto&) { ++calls1; });
    rise2->started.Add([&](auto&) { ++calls2; });
    first->Enable();
    // Both sets bind this key, but only the first is enabled, so the press shows that enabling
    // belongs to a set and not to the shared reading.
    Input::KeyDown(Key::Space);
    Step(world);
    Input::KeyUp(Key::Space);
    Step(world);
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 0) << "a set that is not enabled hears nothing";
    EXPECT_EQ(rise2->Phase(), InputActionPhase::Disabled);

    // The first set goes; the second still has its bindings, hold times and controls.
    first.reset();
    // Gives up the test's own hold on the reading. With the first set gone too, the second has to
    // keep it alive for its bindings and hold times.
    reading.reset();
    second->Enable();
    EXPECT_EQ(second->FindActionMap("Player")->Bindings().size(), 8u);
    EXPECT_FLOAT_EQ(second->FindAction("Slow")->HoldTime(), 0.6f);
    Input::MouseButton(0, true, {5, 5});
    Step(world);
    EXPECT_EQ(calls2, 1);
    EXPECT_TRUE(rise2->IsPressed());
}

TEST(InputActionSet, MissingMapOrActionIsAnErrorLine) {
    Log::Clear();
    auto set = InputActionAsset::FromJson(kFlight);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Name(), "PlayerInput");
    ASSERT_EQ(set->Maps().size(), 1u);
    EXPECT_EQ(set->Maps()[0]->Actions().size(), 4u);
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_FALSE(set->FindActionMap("UI"));
    EXPECT_FALSE(set->FindActionMap("Player")->FindAction("Dive"));
    EXPECT_FALSE(set->FindAction("Player/Dive"));
    // Three failed lookups leave two lines, since both searches for 'Dive' write the same text.
    ASSERT_EQ(Log::Lines().size(), 2u);
    for (auto& l : Log::Lines()) EXPECT_EQ(l.level, LogLevel::Error);
    EXPECT_NE(Log::Lines()[0].text.find("'UI'"), std::string::npos);
    EXPECT_NE(Log::Lines()[1].text.find("'Dive'"), std::string::npos);
    EXPECT_EQ(Log::Lines()[1].count, 2u);  // both ways of asking for it
    // The binding data says only Hold, without a duration, so the default of 0.4 s applies.
    EXPECT_FLOAT_EQ(set->FindAction("Glide")->HoldTime(), 0.4f);
    EXPECT_FALSE(set->FindAction("Rise")->IsHold());
}

TEST(InputActionSet, ControlPaths) {
    struct Case {
        const char* path;
        bool ok;
        InputControl::Device device;
        // Which of the two it means depends on device; for a touchscreen row it is not compared.
        int code;  // key or button
    };
    const Case cases[] = {
        {"<Keyboard>/space", true, InputControl::Device::Keyboard, int(Key::Space)},
        {"<Keyboard>/p", true, InputControl::Device::Keyboard, int(Key::P)},
        {"<Keyboard>/enter", true, InputControl::Device::Keyboard, int(Key::Enter)},
        {"<Keyboard>/leftArrow", true, InputControl::Device::Keyboard, int(Key::Left)},
        {"<Mouse>/leftButton", true, InputControl::Device::Mouse, 0},
        {"<Mouse>/rightButton", true, InputControl::Device::Mouse, 1},
        {"<Touchscreen>/Press", true, InputControl::Device::Touchscreen, 0},
        {"<Touchscreen>/primaryTouch/press", true, InputControl::Device::Touchscreen, 0},
        {"<Keyboard>/f13", false, {}, 0},
        {"<Mouse>/scroll", false, {}, 0},
        {"Keyboard/space", false, {}, 0},
        {"", false, {}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        InputControl ctl;
        // An assertion, because a path wrongly refused would leave ctl without values worth
        // comparing. The refused rows are an unknown key, a mouse control that is no button, a
        // device without angle brackets and an empty path.
        ASSERT_EQ(ParseControlPath(c.path, ctl), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(ctl.device, c.device);
        // The parsed control keeps a key and a mouse button in separate fields, so only the one
        // that fits the device is looked at.
        if (c.device == InputControl::Device::Keyboard) {
            EXPECT_EQ(int(ctl.key), c.code);
        }
        if (c.device == InputControl::Device::Mouse) {
            EXPECT_EQ(ctl.button, c.code);
        }
    }
}

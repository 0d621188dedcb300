#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Log.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace fw;
using uitest::Frame;
using uitest::Tap;

TEST(UIPointer, ATapReachesOnlyTheTopmostWidget) {
    std::vector<std::string> clicks;
    World w;
    uitest::Canvas ui(w);
    Button& below = uitest::AddButton(w, *ui.root, "below", {500, 500}, {300, 300});
    Button& above = uitest::AddButton(w, *ui.root, "above", {600, 500}, {300, 300});  // later sibling: on top
    below.onClick.AddListener([&] { clicks.push_back("below"); });
    above.onClick.AddListener([&] { clicks.push_back("above"); });
    Frame(w);

    Tap(w, {620, 500});  // where they overlap
    Tap(w, {380, 500});  // only the lower one
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));

    // A panel image over both swallows the tap, even though it is no button; so does a non-interactable button.
    SceneObject& panel = uitest::Box(w, *ui.root, "panel", {0, 0}, {1920, 1080});
    panel.GetComponent<UIRect>()->pivot = {0, 0};
    panel.AddComponent<Image>();
    Tap(w, {620, 500});
    panel.SetActive(false);
    above.interactable = false;
    Tap(w, {620, 500});
    EXPECT_EQ(clicks.size(), 2u);

    // A label does not catch the pointer: the tap goes through it to the button.
    above.interactable = true;
    SceneObject& label = uitest::Box(w, above.Owner(), "label", {0.5f, 0.5f}, {300, 300});
    label.AddComponent<Text>().SetText("OK");
    Tap(w, {620, 500});
    EXPECT_EQ(clicks.back(), "above");
}

TEST(UIPointer, AClickNeedsTheReleaseOverTheSameButton) {
    int clicks = 0;
    World w;
    uitest::Canvas ui(w);
    Button& b = uitest::AddButton(w, *ui.root, "b", {500, 500}, {200, 200});
    b.onClick.AddListener([&] { ++clicks; });
    Frame(w);
    uitest::Press({500, 500});
    Frame(w);
    EXPECT_TRUE(b.IsPressed());
    Input::MouseMove({900, 900});
    Frame(w);
    uitest::Release({900, 900});
    Frame(w);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b.IsPressed());

    // Touch: the first finger is the pointer.
    Input::TouchDown(3, {520, 480});
    Frame(w);
    Input::TouchUp(3, {520, 480});
    Frame(w);
    EXPECT_EQ(clicks, 1);
}

TEST(UIPointer, ASecondFingerTapsAButtonWhileTheFirstHolds) {
    int clicks = 0;
    World w;
    uitest::Canvas ui(w);
    Button& b = uitest::AddButton(w, *ui.root, "skill", {1700, 200}, {160, 160});
    b.onClick.AddListener([&] { ++clicks; });
    Input::TouchDown(1, {400, 500});  // holding the glide, off the UI
    Frame(w);
    Input::TouchDown(2, {1700, 210});
    Frame(w);
    EXPECT_TRUE(b.IsPressed());
    EXPECT_FALSE(UI::PressStartedOnUI());  // the primary press is the game's
    Input::TouchUp(2, {1700, 210});
    Frame(w);
    EXPECT_EQ(clicks, 1);
    // A second finger that slides off before lifting does not click.
    Input::TouchDown(3, {1700, 210});
    Frame(w);
    Input::TouchMove(3, {1000, 210});
    Frame(w);
    Input::TouchUp(3, {1000, 210});
    Frame(w);
    EXPECT_EQ(clicks, 1);
    Input::TouchUp(1, {400, 500});
    Frame(w);
    EXPECT_EQ(clicks, 1);
}

TEST(UIPointer, GameInputCanTellAPressThatLandedOnTheUI) {
    World w;
    uitest::Canvas ui(w);
    uitest::AddButton(w, *ui.root, "hud", {1800, 1000}, {120, 120});
    Frame(w);
    EXPECT_FALSE(UI::PressStartedOnUI());

    uitest::Press({1800, 1000});
    Input::BeginFrame();
    // Asked before the UI's own step of the frame (input actions dispatch first): the answer is already right.
    EXPECT_TRUE(UI::PointerOverUI());
    EXPECT_TRUE(UI::PressStartedOnUI());
    w.Frame(1.0f / 60);
    Input::MouseMove({300, 300});
    Frame(w);
    EXPECT_FALSE(UI::PointerOverUI());
    EXPECT_TRUE(UI::PressStartedOnUI());  // still the same press
    uitest::Release({300, 300});
    Frame(w);
    EXPECT_TRUE(UI::PressStartedOnUI());  // the frame it ends
    Frame(w);
    EXPECT_FALSE(UI::PressStartedOnUI());

    uitest::Press({300, 300});
    Frame(w);
    EXPECT_FALSE(UI::PressStartedOnUI());
}

TEST(UIPointer, WorksWhileTimeStandsStill) {
    int clicks = 0;
    std::vector<float> values;
    World w;
    uitest::Canvas ui(w);
    Button& b = uitest::AddButton(w, *ui.root, "b", {300, 300}, {200, 200});
    b.onClick.AddListener([&] { ++clicks; });
    SceneObject& so = uitest::Box(w, *ui.root, "slider", {0, 0}, {1000, 40}, {1000, 800});
    so.AddComponent<Image>();
    Slider& s = so.AddComponent<Slider>();
    s.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    w.SetTimeScale(0);
    Frame(w);
    uitest::Press({300, 300});
    for (int i = 0; i < 10; ++i) Frame(w);
    // The pressed look animates on unscaled time.
    EXPECT_LT(b.LookScale(), 0.95f);
    uitest::Release({300, 300});
    Frame(w);
    EXPECT_EQ(clicks, 1);
    Tap(w, {1750, 800});
    EXPECT_EQ(values, std::vector<float>{0.75f});
    EXPECT_EQ(w.GameTime(), 0.0);
}

TEST(UISlider, DraggingCallsTheHandlerOnEachChange) {
    std::vector<float> values;
    World w;
    uitest::Canvas ui(w, 1280, 720);  // canvas scale 2/3: the slider spans screen x 200..800
    SceneObject& so = uitest::Box(w, *ui.root, "slider", {0, 0}, {900, 60}, {300, 300});
    so.GetComponent<UIRect>()->pivot = {0, 0};
    so.AddComponent<Image>();
    Slider& s = so.AddComponent<Slider>();
    SceneObject& fill = w.Create("fill", &so.GetTransform());
    UIRect& fr = fill.AddComponent<UIRect>();
    fr.sizeDelta = {0, 0};
    fill.AddComponent<Image>();
    SceneObject& handle = w.Create("handle", &so.GetTransform());
    UIRect& hr = handle.AddComponent<UIRect>();
    hr.sizeDelta = {60, 60};
    handle.AddComponent<Image>();
    s.fillRect = &fr;
    s.handleRect = &hr;
    s.minValue = 0;
    s.maxValue = 10;
    s.onValueChanged.AddListener([&](float v) { values.push_back(v); });

    s.SetValueWithoutNotify(4);
    EXPECT_TRUE(values.empty());
    EXPECT_FLOAT_EQ(s.Value(), 4);
    Frame(w);
    // Fill spans to the value, the handle sits on it.
    EXPECT_NEAR(fr.CanvasRect().XMax(), 300 + 360, 1e-3f);
    EXPECT_NEAR(hr.CanvasRect().x + 30, 300 + 360, 1e-3f);

    uitest::Press({260, 220});  // the track at value 1
    Frame(w);
    Input::MouseMove({440, 220});  // value 4
    Frame(w);
    Frame(w);                       // no movement, no call
    Input::MouseMove({2000, 220});  // past the end: clamped to 10
    Frame(w);
    uitest::Release({2000, 220});
    Frame(w);
    EXPECT_EQ(values, (std::vector<float>{1, 4, 10}));

    // A press on the handle drags it from where it was grabbed: the value does not jump.
    values.clear();
    s.SetValueWithoutNotify(5);
    Frame(w);
    uitest::Press({512, 220});  // the handle's centre is at x 500 on screen
    Frame(w);
    EXPECT_TRUE(values.empty());
    Input::MouseMove({572, 220});  // 60 screen pixels = 90 canvas = value +1
    Frame(w);
    uitest::Release({572, 220});
    Frame(w);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 6, 1e-4f);

    s.wholeNumbers = true;
    s.SetValue(7.4f);
    EXPECT_FLOAT_EQ(s.Value(), 7);
    Log::Clear();
    s.SetValue(std::nanf(""));
    s.SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s.Value(), 7);
    EXPECT_EQ(Log::Lines().size(), 1u);
}

TEST(UIInputField, TypingAndEndingTheEdit) {
    std::vector<std::string> ended;
    World w;
    uitest::Canvas ui(w);
    SceneObject& fo = uitest::Box(w, *ui.root, "field", {0, 0}, {400, 80}, {500, 500});
    fo.AddComponent<Image>();
    InputField& f = fo.AddComponent<InputField>();
    SceneObject& label = w.Create("text", &fo.GetTransform());
    label.AddComponent<UIRect>().Stretch(8);
    f.textComponent = &label.AddComponent<Text>();
    f.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    f.SetText("5");
    Frame(w);
    EXPECT_FALSE(UI::WantsTextInput());

    Tap(w, {500, 500});
    EXPECT_TRUE(f.IsFocused());
    EXPECT_TRUE(UI::WantsTextInput());
    Input::KeyDown(Key::Backspace);
    Frame(w);
    Input::KeyUp(Key::Backspace);
    Input::TextTyped("7.5");
    Frame(w);
    EXPECT_EQ(f.GetText(), "7.5");
    EXPECT_EQ(f.textComponent->GetText(), "7.5");
    EXPECT_TRUE(ended.empty());
    Input::KeyDown(Key::Enter);
    Frame(w);
    Input::KeyUp(Key::Enter);
    EXPECT_EQ(ended, std::vector<std::string>{"7.5"});
    EXPECT_FALSE(f.IsFocused());

    // Chinese text, backspace by whole characters, and a tap elsewhere also ends the edit.
    Tap(w, {500, 500});
    Input::TextTyped("飞羽");
    Frame(w);
    Input::KeyDown(Key::Backspace);
    Frame(w);
    Input::KeyUp(Key::Backspace);
    Tap(w, {1500, 900});
    EXPECT_EQ(ended.back(), "7.5飞");
    EXPECT_EQ(ended.size(), 2u);

    // Typed text does not reach a field without focus; a newline in typed text ends the edit like enter.
    Input::TextTyped("x");
    Frame(w);
    EXPECT_EQ(f.GetText(), "7.5飞");
    Tap(w, {500, 500});
    Input::TextTyped("9\n");
    Frame(w);
    EXPECT_EQ(ended.back(), "7.5飞9");

    // Hiding a field that is being edited ends the edit with what was typed.
    Tap(w, {500, 500});
    Input::TextTyped("!");
    Frame(w);
    fo.SetActive(false);
    Frame(w);
    EXPECT_EQ(ended.back(), "7.5飞9!");
    EXPECT_FALSE(UI::WantsTextInput());
}

TEST(UIScript, ClickByObjectName) {
    int clicks = 0;
    World w;
    uitest::Canvas ui(w, 1280, 720);
    Button& b = uitest::AddButton(w, *ui.root, "Button_Start", {960, 540}, {300, 120});
    b.onClick.AddListener([&] { ++clicks; });
    Button& hidden = uitest::AddButton(w, *ui.root, "Button_Hidden", {300, 300}, {100, 100});
    hidden.Owner().SetActive(false);
    Frame(w);

    std::string error;
    Vec2 c;
    ASSERT_TRUE(UI::ScreenCentre(w, "Button_Start", c, error)) << error;
    EXPECT_NEAR(c.x, 640, 1e-3f);
    EXPECT_NEAR(c.y, 360, 1e-3f);
    ASSERT_TRUE(UI::ClickButton(w, "Button_Start", error)) << error;
    EXPECT_EQ(clicks, 0);  // at the start of the next frame
    Frame(w);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));  // the game's pointer saw nothing

    struct Case {
        const char* name;
        const char* error;
    } cases[] = {{"Nope", "no object named \"Nope\""},
                 {"Button_Hidden", "\"Button_Hidden\" is hidden"},
                 {"Canvas", "\"Canvas\" has no button"}};
    for (const Case& k : cases) {
        EXPECT_FALSE(UI::ClickButton(w, k.name, error));
        EXPECT_EQ(error, k.error);
    }
    SceneObject& cover = uitest::Box(w, *ui.root, "Cover", {0.5f, 0.5f}, {500, 500});
    cover.AddComponent<Image>();
    EXPECT_FALSE(UI::ClickButton(w, "Button_Start", error));
    EXPECT_EQ(error, "\"Button_Start\" is covered by \"Cover\"");
    cover.SetActive(false);
    b.interactable = false;
    EXPECT_FALSE(UI::ClickButton(w, "Button_Start", error));
    EXPECT_EQ(error, "\"Button_Start\" is not interactable");
    Frame(w);
    EXPECT_EQ(clicks, 1);
}

TEST(UIEvent, HandlersMayChangeTheListWhileItRuns) {
    UIEvent<> e;
    std::vector<int> calls;
    e.AddListener([&] {
        calls.push_back(1);
        e.RemoveAllListeners();
        e.AddListener([&] { calls.push_back(3); });
    });
    int second = e.AddListener([&] { calls.push_back(2); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(e.ListenerCount(), 1u);
    e.RemoveListener(second);  // already gone: nothing happens
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST(UITree, BuiltOnceAFrameWhenDrawnAndInputUsesWhatWasDrawn) {
    std::vector<std::string> clicks;
    World w;
    uitest::Canvas ui(w);
    Button& ok = uitest::AddButton(w, *ui.root, "ok", {500, 500}, {300, 200});
    ok.onClick.AddListener([&] { clicks.push_back("ok"); });
    UISystem& system = EnsureUI(w);
    DrawList list;
    auto drawnFrame = [&] {
        Frame(w);
        system.DrawLayer(list, 1920, 1080);
        // What game code asks during a frame reuses the frame's tree.
        UI::PointerOverUI();
        UI::PressStartedOnUI();
    };
    drawnFrame();
    unsigned long long before = system.Builds();
    for (int i = 0; i < 10; ++i) drawnFrame();
    EXPECT_EQ(system.Builds() - before, 10u) << "one tree a frame, not one for input and one for drawing";

    uitest::Press({500, 500});
    uitest::Release({500, 500});
    drawnFrame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok"})) << "a tap on what the last frame showed";

    // A button removed after the tree was drawn takes no press, though the tree still has its place.
    w.Destroy(ok);
    uitest::Press({500, 500});
    uitest::Release({500, 500});
    drawnFrame();
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(UIPointer, WhatOnlyAGestureMayDoRunsInsideTheReleaseWhereThePlatformHandsItOver) {
    World w;
    uitest::Canvas ui(w);
    Button& b = uitest::AddButton(w, *ui.root, "fullscreen", {500, 500}, {200, 200});
    uitest::AddButton(w, *ui.root, "other", {900, 500}, {200, 200});
    std::vector<std::string> calls;
    b.onGestureClick.AddListener([&] { calls.push_back("gesture"); });
    b.onClick.AddListener([&] { calls.push_back("click"); });
    Frame(w);

    // A platform without such rules (the desktop, the headless runner): both run with the click, gesture first.
    Tap(w, {500, 500});
    EXPECT_EQ(calls, (std::vector<std::string>{"gesture", "click"}));

    // The browser: the release is handed over from inside its event, before the devices hear of it.
    UISystem::HandOverGestureReleases(true);
    calls.clear();
    auto& sys = *w.GetSystem<UISystem>();
    uitest::Press({500, 500});
    Frame(w);
    sys.GestureRelease({510, 490});
    EXPECT_EQ(calls, (std::vector<std::string>{"gesture"}));
    uitest::Release({510, 490});
    Frame(w);
    EXPECT_EQ(calls, (std::vector<std::string>{"gesture", "click"}));

    // A press that began on another button, a release beside every button, or a greyed button: nothing.
    calls.clear();
    uitest::Press({900, 500});
    Frame(w);
    sys.GestureRelease({500, 500});
    uitest::Release({500, 500});
    Frame(w);
    sys.GestureRelease({1500, 900});
    b.interactable = false;
    sys.GestureRelease({500, 500});
    EXPECT_TRUE(calls.empty());
    UISystem::HandOverGestureReleases(false);
}

/*
 * Taps a Toggle with simulated pointer input and checks its state, its knob position and the calls
 * to its listeners. Switch builds the widget on a test canvas and records reported values in
 * changes; the tests then run frames, because the knob's slide after a tap takes several of them.
 */
#include <gtest/gtest.h>

#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"
#include "tests/engine/ui/UITestSupport.h"

namespace {

// The listener captures this, so a Switch must stay where it was built and outlive any change of
// its toggle.
struct Switch {
    explicit Switch(fw::World& w) : canvas(w) {
        fw::SceneObject& o = uitest::Box(w, *canvas.root, "Switch", {0, 0}, {176, 88}, {400, 300});
        // Moving the pivot to the centre after Box has placed it makes (400, 300) the middle of
        // the switch, which then covers x 312 to 488 and y 256 to 344.
        o.GetComponent<fw::UIRect>()->pivot = {0.5f, 0.5f};
        o.AddComponent<fw::Image>();
        toggle = &o.AddComponent<fw::Toggle>();
        fw::SceneObject& knob = uitest::Box(w, o, "Knob", {0.25f, 0.5f}, {76, 76});
        face = &uitest::Box(w, o, "On", {0.5f, 0.5f}, {176, 88}).AddComponent<fw::Image>();
        toggle->knobRect = knob.GetComponent<fw::UIRect>();
        toggle->onGraphic = face;
        toggle->onValueChanged.AddListener([this](bool on) { changes.push_back(on); });
    }
    float KnobX() const { return toggle->knobRect->anchorMin.x; }
    uitest::Canvas canvas;
    fw::Toggle* toggle = nullptr;
    fw::Image* face = nullptr;
    std::vector<bool> changes;
};

}  // namespace

TEST(Toggle, ATapFlipsItAndItsKnobSlidesAcross) {
    fw::World w;
    Switch s(w);
    uitest::Frame(w);
    EXPECT_FLOAT_EQ(s.KnobX(), s.toggle->knobOff);

    uitest::Tap(w, {400, 300});
    EXPECT_TRUE(s.toggle->IsOn());
    EXPECT_EQ(s.changes, std::vector<bool>{true});
    // On its way, then there: the face fades in as the knob goes.
    uitest::Frame(w);
    EXPECT_GT(s.KnobX(), s.toggle->knobOff);
    EXPECT_LT(s.KnobX(), s.toggle->knobOn);
    // Twenty frames are a third of a second, enough for the slide to finish.
    for (int i = 0; i < 20; ++i) uitest::Frame(w);
    EXPECT_FLOAT_EQ(s.KnobX(), s.toggle->knobOn);
    EXPECT_FLOAT_EQ(s.face->color.a, 1);

    // A press that slides off before letting go is no tap; a switch that is not interactable ignores taps.
    uitest::Press({400, 300});
    // This frame lets the press register on the switch before the release arrives far outside it.
    uitest::Frame(w);
    uitest::Release({900, 900});
    uitest::Frame(w);
    s.toggle->interactable = false;
    uitest::Tap(w, {400, 300});
    EXPECT_TRUE(s.toggle->IsOn());
    EXPECT_EQ(s.changes.size(), 1u);
}

TEST(Toggle, SetFromOutsideItShowsAtOnceWithoutCallingItsHandlers) {
    fw::World w;
    Switch s(w);
    s.toggle->SetIsOnWithoutNotify(true);
    // No frame has run yet, so the knob and the face must be set by the call itself, not by the
    // slide.
    EXPECT_FLOAT_EQ(s.KnobX(), s.toggle->knobOn);
    EXPECT_FLOAT_EQ(s.face->color.a, 1);
    s.toggle->SetIsOn(true);  // no change, no call
    EXPECT_TRUE(s.changes.empty());
    s.toggle->SetIsOn(false);
    EXPECT_EQ(s.changes, std::vector<bool>{false});
}

// An on/off switch: a tap flips it and calls its value-change handlers. It shows its state through two optional
// children: a knob that slides between the ends of the switch and an "on" face that fades in over the track.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace fw {

class UIRect;

class Toggle final : public Selectable {
    FW_COMPONENT(Toggle)
    Toggle() = default;

    // The knob's horizontal anchor goes from knobOff (off) to knobOn (on).
    Ref<UIRect> knobRect;
    float knobOff = 0.25f, knobOn = 0.75f;
    // Shown fully when on, hidden when off.
    Ref<Graphic> onGraphic;

    UIEvent<bool> onValueChanged;

    bool IsOn() const { return on_; }
    // Calls the handlers when the state changes.
    void SetIsOn(bool on);
    // The knob jumps there too: a switch set from outside shows its state at once.
    void SetIsOnWithoutNotify(bool on);
    // The eased look between off (0) and on (1), for tests and dumps.
    float Look() const { return look_; }

    void PointerUp(const PointerEvent& e) override;
    void Tick(float unscaledDt) override;
    void BeforeLayout() override;

  private:
    bool on_ = false;
    float look_ = 0;
};

}  // namespace fw

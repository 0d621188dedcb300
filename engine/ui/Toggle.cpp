/*
 * Keeps a switch's state and a 0 to 1 look that Tick moves toward that state; BeforeLayout turns
 * the look into the knob's anchor and the face's alpha.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/UIRect.h"

namespace fw {

namespace {
constexpr float kSlideSeconds = 0.16f;
}

void Toggle::SetIsOn(bool on) {
    if (on == on_) return;
    on_ = on;
    onValueChanged.Invoke(on_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    on_ = on;
    look_ = on ? 1.0f : 0.0f;
    BeforeLayout();
}

void Toggle::PointerUp(const PointerEvent& e) {
    // The press flag is read before the base handler runs, because that call may change it.
    bool was = pressed_;
    Selectable::PointerUp(e);
    if (was && e.over && IsInteractable()) SetIsOn(!on_);
}

void Toggle::Tick(float unscaledDt) {
    Selectable::Tick(unscaledDt);
    float target = on_ ? 1.0f : 0.0f, step = unscaledDt / kSlideSeconds;
    // Clamped at the target: a 0.04 s frame moves the look by 0.25, and a long frame cannot
    // overshoot.
    look_ = look_ < target ? std::min(target, look_ + step) : std::max(target, look_ - step);
}

void Toggle::BeforeLayout() {
    // Eased, so the knob leaves and lands softly.
    float t = look_ * look_ * (3 - 2 * look_);
    if (UIRect* k = knobRect.Get()) {
        float x = Lerp(knobOff, knobOn, t);
        k->anchorMin = {x, k->anchorMin.y};
        k->anchorMax = {x, k->anchorMax.y};
    }
    if (Graphic* g = onGraphic.Get()) g->color.a = t;
}

}  // namespace fw

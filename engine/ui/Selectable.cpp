/*
 * Decides whether a widget takes the pointer and how it looks while held. PointerDown and
 * PointerUp set pressed_, Tick moves pressLook_ towards it, and LookScale and LookTint turn that
 * into a size and a colour.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"

namespace fw {

namespace {
constexpr float kPressLookSeconds = 0.08f;
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsAlive() || !IsActiveAndEnabled()) return false;
    // Starts at the widget's own object; one enabled group that is switched off is enough to block
    // it.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* g = t->Owner().GetComponent<UIGroup>(); g && g->Enabled() && !g->interactable) return false;
    return true;
}

void Selectable::PointerDown(const PointerEvent&) {
    pressed_ = true;
}
void Selectable::PointerUp(const PointerEvent&) {
    pressed_ = false;
}

void Selectable::Tick(float unscaledDt) {
    float target = pressed_ ? 1.0f : 0.0f;
    float step = unscaledDt / kPressLookSeconds;
    // Constant speed, with min and max stopping overshoot: a 0.02 s frame moves it by 0.25.
    pressLook_ = pressLook_ < target ? std::min(target, pressLook_ + step) : std::max(target, pressLook_ - step);
}

float Selectable::LookScale() const {
    // Eased so the squash starts and lands softly.
    float t = pressLook_ * pressLook_ * (3 - 2 * pressLook_);
    return Lerp(1.0f, 0.94f, t);
}

Color Selectable::LookTint() const {
    if (!IsInteractable()) return {0.78f, 0.78f, 0.78f, 0.6f};
    float k = Lerp(1.0f, 0.84f, pressLook_);
    return {k, k, k, 1};
}

Graphic* Selectable::TargetGraphic() const {
    if (targetGraphic) return targetGraphic.Get();
    return Owner().GetComponent<Graphic>();
}

void Selectable::Deactivated() {
    pressed_ = false;
    // Reset at once, so a widget hidden while held does not come back half pressed.
    pressLook_ = 0;
}

}  // namespace fw

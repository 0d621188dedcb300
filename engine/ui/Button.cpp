/*
 * Turns a press and release over the button, or a direct Click call, into handler calls while it
 * is interactable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/UI.h"

namespace fw {

bool Button::Click() {
    if (!IsInteractable()) return false;
    if (!UISystem::GestureReleasesHandedOver()) onGestureClick.Invoke();
    onClick.Invoke();
    return true;
}

void Button::PointerUp(const PointerEvent& e) {
    // Read before the base class handles the release, which may change it.
    bool was = pressed_;
    Selectable::PointerUp(e);
    if (was && e.over) Click();
}

}  // namespace fw

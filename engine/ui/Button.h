// A button: a press and release over it is a click, which calls its handlers.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace fw {

class Button final : public Selectable {
    FW_COMPONENT(Button)
    Button() = default;

    UIEvent<> onClick;
    // What only the player's own gesture may do (a browser enters full screen only inside one). Where the
    // platform hands releases over from inside their input event (UISystem::GestureRelease), these run there, as
    // the finger lifts over the button; elsewhere they run with the click, before onClick.
    UIEvent<> onGestureClick;

    // A click as if the player had tapped it (nothing happens when it is not interactable); true when it ran.
    bool Click();

    void PointerUp(const PointerEvent& e) override;
};

}  // namespace fw

// The base of the widgets that take the pointer: buttons, sliders and input fields.
#pragma once

#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace fw {

class UIRect;

// A pointer press, drag or release as a widget sees it.
struct PointerEvent {
    Vec2 screen;       // screen pixels, origin bottom-left
    Vec2 local;        // in the widget's layout coordinates (canvas pixels, the Transform's effects undone)
    Rect rect;         // the widget's laid-out rectangle
    bool over = true;  // the pointer is over the widget (for releases: whether the release counts as a click)
};

class Selectable : public Component {
  public:
    // False greys the widget out and ignores the pointer.
    bool interactable = true;
    // Tinted when pressed or not interactable; when unset, the first Graphic on the same object.
    Ref<Graphic> targetGraphic;

    // Interactable, enabled, on an active object, and not switched off by a UIGroup above it.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    // --- called by the UI system ------------------------------------------------------------------------------
    virtual void PointerDown(const PointerEvent& e);
    virtual void PointerDrag(const PointerEvent& /*e*/) {}
    virtual void PointerUp(const PointerEvent& e);
    // Look animation, in unscaled time so it runs while the game is paused.
    virtual void Tick(float unscaledDt);
    // Before layout each frame (sliders move their fill and handle here).
    virtual void BeforeLayout() {}
    // How the widget's rectangle is scaled about its pivot while drawn (a gentle squash when pressed).
    virtual float LookScale() const;
    // Multiplies the target graphic's colour.
    virtual Color LookTint() const;
    Graphic* TargetGraphic() const;

    void Deactivated() override;

  protected:
    Selectable() = default;
    Selectable(const Selectable& o) : Component(o), interactable(o.interactable), targetGraphic(o.targetGraphic) {}

    bool pressed_ = false;
    float pressLook_ = 0;  // 0 at rest, 1 fully pressed
};

}  // namespace fw

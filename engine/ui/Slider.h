// A horizontal slider: a value between min and max, a fill stretched from the left edge to the value and a
// handle at the value; dragging with the mouse or a finger changes it and calls the value-change handlers.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace fw {

class Slider final : public Selectable {
    FW_COMPONENT(Slider)
    Slider() = default;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Children that show the value: the fill's anchors span from 0 to the value's fraction, the handle's
    // anchors sit at it. Either may be absent.
    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;

    UIEvent<float> onValueChanged;

    float Value() const;
    // Clamps to [min, max] (rounding for whole numbers); calls the handlers when the value changes.
    // A value that is not a number is ignored with a warning.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction of the range (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void PointerDown(const PointerEvent& e) override;
    void PointerDrag(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e) override;
    void BeforeLayout() override { UpdateVisuals(); }
    float LookScale() const override { return 1; }

  private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    float ValueAt(const PointerEvent& e) const;

    float value_ = 0;
    float grabOffset_ = 0;  // where on the handle the drag began, so the handle does not jump to the finger
    bool warnedNaN_ = false;
};

}  // namespace fw

#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/scene/Log.h"
#include "engine/ui/UIRect.h"

namespace fw {

float Slider::Value() const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = Clamp(value_, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    float range = maxValue - minValue;
    if (!(std::fabs(range) > 0)) return 0;
    return Clamp01((Value() - minValue) / range);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}
void Slider::SetNormalizedValue(float t) {
    Set(Lerp(minValue, maxValue, Clamp01(t)), true);
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) {
        if (!warnedNaN_) Log::Warning("Slider " + Owner().Name() + ": ignored a value that is not a number");
        warnedNaN_ = true;
        return;
    }
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    float before = Value();
    value_ = v;
    UpdateVisuals();
    if (notify && Value() != before) onValueChanged.Invoke(Value());
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    if (UIRect* f = fillRect.Get()) {
        f->anchorMin = {0, f->anchorMin.y};
        f->anchorMax = {t, f->anchorMax.y};
    }
    if (UIRect* h = handleRect.Get()) {
        h->anchorMin = {t, h->anchorMin.y};
        h->anchorMax = {t, h->anchorMax.y};
    }
}

float Slider::ValueAt(const PointerEvent& e) const {
    // The handle's centre travels the whole rectangle (its knob overhangs the track's ends).
    float t = e.rect.width > 0 ? (e.local.x - grabOffset_ - e.rect.x) / e.rect.width : 0;
    return Lerp(minValue, maxValue, Clamp01(t));
}

void Slider::PointerDown(const PointerEvent& e) {
    Selectable::PointerDown(e);
    grabOffset_ = 0;
    // A press on the handle drags it from where it was grabbed; elsewhere the handle jumps to the finger.
    // The handle is laid out in the same canvas space as the slider's own rectangle.
    if (UIRect* h = handleRect.Get()) {
        Rect hr = h->CanvasRect();
        if (hr.Contains(e.local)) grabOffset_ = e.local.x - (hr.x + hr.width * 0.5f);
    }
    Set(ValueAt(e), true);
}

void Slider::PointerDrag(const PointerEvent& e) {
    if (pressed_) Set(ValueAt(e), true);
}

void Slider::PointerUp(const PointerEvent& e) {
    if (pressed_) Set(ValueAt(e), true);
    Selectable::PointerUp(e);
}

}  // namespace fw

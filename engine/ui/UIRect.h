// The layout rectangle of a UI object, beside its Transform: anchors in the parent's rectangle, a pivot, an
// anchored position and a size difference, all in canvas pixels (origin bottom-left, y up).
#pragma once

#include "engine/scene/SceneObject.h"

namespace fw {

class UIRect final : public Component {
    FW_COMPONENT(UIRect)
    UIRect() = default;

    // Fractions of the parent's rectangle; equal min and max pin a corner point, different ones stretch.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of this rectangle that the anchored position places: (0, 0) bottom-left, (1, 1) top-right.
    Vec2 pivot{0.5f, 0.5f};
    // From the anchor point (interpolated by the pivot between the anchors) to the pivot.
    Vec2 anchoredPosition{};
    // Size minus the size of the anchor span: with pinned anchors it is the size itself.
    Vec2 sizeDelta{100, 100};

    // The laid-out rectangle in canvas pixels. The object's Transform adds its local position (canvas pixels),
    // scale and z rotation about the pivot on top when drawing and hit testing; they do not change this.
    Rect CanvasRect() const;
    float Width() const { return CanvasRect().width; }
    float Height() const { return CanvasRect().height; }
    Vec2 Size() const {
        Rect r = CanvasRect();
        return {r.width, r.height};
    }

    // --- conveniences for scene builders ---------------------------------------------------------------------
    // Pinned anchors at `anchor`, the pivot there too, a fixed size at an offset.
    void Place(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivotAt = {-1, -1});
    // Fills the parent, inset by `inset` pixels on every side.
    void Stretch(float inset = 0);
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Sets sizeDelta so that the rectangle has this size with the current anchors.
    void SetSize(Vec2 size);

    // The layout rule itself: this rectangle inside a parent rectangle.
    Rect Compute(const Rect& parent) const;
    // The rectangle of any UI object: an object without a UIRect fills its parent; the root of a canvas is the
    // canvas; outside any canvas the parent is the 1920×1080 reference.
    static Rect RectOf(const Transform& t);
};

}  // namespace fw

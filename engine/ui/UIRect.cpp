/*
 * Turns anchors, pivot, offset and size difference into rectangles in canvas pixels. RectOf climbs
 * the parent chain to a root canvas, and Compute is then applied for each UIRect on the way back
 * down. Nothing is cached, so every query walks the chain again and sees the current anchors.
 */
#include "engine/ui/UIRect.h"

#include "engine/ui/Canvas.h"

namespace fw {

// Stretch(10) in a parent 1920 wide gives w = 1920 - 20 = 1900; with a centred pivot px is 960, so
// x = 960 - 950 = 10.
Rect UIRect::Compute(const Rect& parent) const {
    float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    float px = Lerp(ax0, ax1, pivot.x) + anchoredPosition.x;
    float py = Lerp(ay0, ay1, pivot.y) + anchoredPosition.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Rect UIRect::RectOf(const Transform& t) {
    const SceneObject& o = t.Owner();
    if (auto* c = o.GetComponent<Canvas>(); c && c->IsRoot()) {
        Vec2 s = c->CanvasSize();
        return {0, 0, s.x, s.y};
    }
    Rect parent = t.Parent() ? RectOf(*t.Parent()) : Rect{0, 0, 1920, 1080};
    if (auto* r = o.GetComponent<UIRect>()) return r->Compute(parent);
    return parent;
}

Rect UIRect::CanvasRect() const {
    return RectOf(GetTransform());
}

void UIRect::Place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotAt) {
    anchorMin = anchorMax = anchor;
    // A negative pivotAt.x, as in the default, makes the anchor double as the pivot.
    pivot = pivotAt.x < 0 ? anchor : pivotAt;
    sizeDelta = size;
    anchoredPosition = position;
}

void UIRect::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {-2 * inset, -2 * inset};
}

void UIRect::SetSize(Vec2 size) {
    const Transform* p = GetTransform().Parent();
    Rect parent = p ? RectOf(*p) : Rect{0, 0, 1920, 1080};
    // Compute solved for sizeDelta, so the anchors must be set before this call.
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * parent.width,
                 size.y - (anchorMax.y - anchorMin.y) * parent.height};
}

}  // namespace fw

// The root of a UI tree, and the two components that act on whole subtrees (a group alpha, a clipping mask).
#pragma once

#include "engine/scene/Properties.h"
#include "engine/scene/SceneObject.h"

namespace fw {

// Lays its children out for a reference resolution and scales them to the screen by the smaller of the two
// ratios, so the whole reference always fits; on landscape phones (wider than 16:9) that is the height ratio,
// and a 120-pixel button stays a ninth of the screen's height. The canvas then spans screen / scale pixels.
// Canvases draw after the world, in sortingOrder, each in hierarchy order (later siblings on top).
class Canvas final : public Component {
    FW_COMPONENT(Canvas)
    Canvas() = default;

    Vec2 referenceResolution{1920, 1080};
    int sortingOrder = 0;

    static float ScaleFor(Vec2 reference, float screenWidth, float screenHeight);
    // For the current screen (fw::Input's screen size).
    float ScaleFactor() const;
    Vec2 CanvasSize() const;
    // Not nested inside another canvas (a nested one lays out like any other child).
    bool IsRoot() const;

    void Activated() override;
    void Deactivated() override;
    void Destroyed() override;
};

// Fades, disables or makes click-through a whole subtree; its colour's alpha is the group's alpha, so tweens that
// fade a Tintable fade a whole panel.
class UIGroup final : public Component, public Tintable {
    FW_COMPONENT(UIGroup)
    UIGroup() = default;

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    Color GetColor() const override { return {1, 1, 1, alpha}; }
    void SetColor(Color c) override { alpha = c.a; }
};

// Clips the object's descendants (and their pointer hits) to its rectangle.
class RectMask final : public Component {
    FW_COMPONENT(RectMask)
    RectMask() = default;
};

// Keeps the object's rectangle (so what is laid out inside it) clear of the screen's covered edges: a notch,
// rounded corners, a home bar (fw::Input::SafeArea). Meant for a full-screen object just under a canvas, such as
// a HUD.
class SafeArea final : public Component {
    FW_COMPONENT(SafeArea)
    SafeArea() = default;
};

}  // namespace fw

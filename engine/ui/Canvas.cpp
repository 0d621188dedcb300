/*
 * Scales a canvas to fit the screen, tells whether it is nested, and enters it in the world's UI
 * system while it is active.
 */
#include "engine/ui/Canvas.h"

#include "engine/input/Input.h"
#include "engine/ui/UI.h"

namespace fw {

float Canvas::ScaleFor(Vec2 reference, float screenWidth, float screenHeight) {
    if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    // A 2400x1080 screen with a 1920x1080 reference gives min(1.25, 1) = 1, so CanvasSize is
    // 2400x1080.
    return std::min(screenWidth / reference.x, screenHeight / reference.y);
}

float Canvas::ScaleFactor() const {
    Vec2 s = UISystem::ScreenSize();
    return ScaleFor(referenceResolution, s.x, s.y);
}

Vec2 Canvas::CanvasSize() const {
    Vec2 s = UISystem::ScreenSize();
    float k = ScaleFor(referenceResolution, s.x, s.y);
    return {s.x / k, s.y / k};
}

bool Canvas::IsRoot() const {
    // A disabled canvas further up does not count, so the nearest enabled one below it is still a
    // root.
    for (Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (auto* c = p->Owner().GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

void Canvas::Activated() {
    EnsureUI(GetWorld()).AddCanvas(*this);
}

void Canvas::Deactivated() {
    if (auto* ui = GetWorld().GetSystem<UISystem>()) ui->RemoveCanvas(*this);
}

void Canvas::Destroyed() {
    if (auto* ui = GetWorld().GetSystem<UISystem>()) ui->RemoveCanvas(*this);
}

}  // namespace fw

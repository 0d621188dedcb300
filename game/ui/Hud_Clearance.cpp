/*
 * Fades HUD pieces that have something behind them. Each frame it projects the bounds of the
 * simulated obstacles and of the active bird to the screen, scales them to canvas units, and tests
 * them against each piece's rectangle. The list is rebuilt every frame, so the only state carried
 * over is each piece's own alpha.
 */
#include "game/ui/Hud_Clearance.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"

void Hud_Clearance::OnFrame() {
    auto* g = Game_Manager::Instance.Get();
    fw::Camera* camera = g ? g->MainCamera() : nullptr;
    if (!camera) return;
    float w = float(fw::Input::ScreenWidth()), h = float(fw::Input::ScreenHeight());
    float scale = fw::Canvas::ScaleFor({1920, 1080}, w, h);
    if (scale <= 0) return;
    // What is behind the HUD, in canvas pixels: every obstacle's shape and the bird, where they are drawn.
    std::vector<fw::Rect> behind;
    auto add = [&](fw::Rect world) {
        // Both corners are projected and then sorted with min and abs, so the rectangle keeps a
        // positive size even if the screen's y axis runs against the world's.
        fw::Vec3 a = camera->WorldToScreen({world.x, world.y, 0});
        fw::Vec3 b = camera->WorldToScreen({world.XMax(), world.YMax(), 0});
        behind.push_back({std::min(a.x, b.x) / scale, std::min(a.y, b.y) / scale, std::abs(b.x - a.x) / scale,
                          std::abs(b.y - a.y) / scale});
    };
    for (fw::Collider2D* c : fw::EnsurePhysics(GetWorld()).Colliders())
        if (c->CompareTag("Obstacle") && c->Simulated()) add(c->Bounds());
    if (g->Player && g->Player->Owner().ActiveInHierarchy()) {
        fw::Vec3 p = g->Player->GetTransform().DrawnPosition();
        add({p.x - 0.5f, p.y - 0.45f, 1.0f, 0.9f});
    }
    // Unscaled time keeps fades moving while the settings panel holds the time scale at 0. The
    // step is measured against a full 0 to 1 change, so going from 1 to 0.3 at 0.15 takes about
    // 0.105 s.
    float step = GetWorld().UnscaledFrameTime() / Fade_Seconds;
    for (auto& piece : pieces) {
        if (!piece) continue;
        auto* rect = piece->GetComponent<fw::UIRect>();
        if (!rect) continue;
        fw::Rect r = rect->CanvasRect();
        bool covering = std::any_of(behind.begin(), behind.end(), [&](const fw::Rect& o) { return o.Overlaps(r); });
        float target = covering ? Ghost_Alpha : 1.0f;
        piece->alpha =
            piece->alpha < target ? std::min(target, piece->alpha + step) : std::max(target, piece->alpha - step);
    }
}

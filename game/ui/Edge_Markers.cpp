#include "game/ui/Edge_Markers.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/ObstacleController.h"
#include "game/run/Game_Manager.h"

using fw::Vec3;

namespace {

// The bird's own size, on either side of its path.
constexpr float kBirdReach = 0.5f;
// Markers keep this far inside the view's sides, so that none is cut in half.
constexpr float kSideMargin = 0.45f;
constexpr float kIconScale = 0.62f;
constexpr float kBirdIconScale = 0.5f;
constexpr float kPointerHeight = 0.24f;
constexpr int kOrder = 5000;

}  // namespace

bool Edge_Markers::View(fw::Rect& out) {
    Game_Manager* g = Game_Manager::Instance.Get();
    fw::Camera* cam = g ? g->MainCamera() : nullptr;
    if (!cam || !g->Camera_Root) return false;
    fw::Vec2 half = cam->HalfExtents();
    Vec3 c = g->Camera_Root->Position();
    out = {c.x - half.x, c.y - half.y, 2 * half.x, 2 * half.y};
    return true;
}

bool Edge_Markers::Marks(const fw::Collider2D& part) const {
    for (const Marker& m : shown_)
        for (const fw::Ref<fw::Collider2D>& p : m.parts)
            if (p.Get() == &part) return true;
    return false;
}

void Edge_Markers::AfterFrame() {
    clock_ += GetWorld().FrameTime();
    fw::Rect view;
    shown_.clear();
    if (View(view)) Find_Markers(view);
    Draw_Markers(view);
}

void Edge_Markers::Find_Markers(const fw::Rect& view) {
    Game_Manager* g = Game_Manager::Instance.Get();
    PlayerDataController* bird = g ? g->Player.Get() : nullptr;
    // Only a bird in flight: not on a launcher, in the car, dead, or after the run's end.
    if (!bird || !bird->Owner().ActiveInHierarchy() || bird->On_Dead || g->On_Car_State || !g->Ended.empty() ||
        bird->GetTransform().Parent())
        return;
    auto inside = [&](float x) { return fw::Clamp(x, view.x + kSideMargin, view.XMax() - kSideMargin); };
    Vec3 b = bird->GetTransform().Position();
    if (b.y > view.YMax() || b.y < view.y) shown_.push_back({"bird", b.y > view.YMax(), inside(b.x), {}});

    float speed = bird->ForwardSpeed;
    if (bird->Rb) speed = std::max(speed, bird->Rb->Velocity().x);
    float from = b.x - kBirdReach, to = b.x + std::max(speed, 0.0f) * kLookAhead + kBirdReach;
    // One marker per obstacle and edge: a hammer's head and post, a crusher's head and rod.
    size_t threatsFrom = shown_.size();
    std::vector<std::pair<const fw::SceneObject*, bool>> keys;
    for (fw::Collider2D* c : fw::EnsurePhysics(GetWorld()).Colliders()) {
        if (!c->Enabled() || !c->CompareTag("Obstacle")) continue;
        fw::Rect r = c->Bounds();
        if (r.XMax() < from || r.x > to || r.Overlaps(view)) continue;
        bool top = r.y >= view.YMax();
        if (!top && r.YMax() > view.y) continue;  // beside the view, not above or below it
        ObstacleController* whole = ObstacleController::Whole_Of(c->GetTransform());
        std::pair<const fw::SceneObject*, bool> key{whole ? &whole->Owner() : &c->Owner(), top};
        auto same = std::find(keys.begin(), keys.end(), key);
        if (same != keys.end()) {
            shown_[threatsFrom + size_t(same - keys.begin())].parts.push_back(c);
            continue;
        }
        keys.push_back(key);
        shown_.push_back({whole ? whole->Kind() : "obstacle", top, inside(r.x + r.width / 2), {c}});
    }
}

void Edge_Markers::Draw_Markers(const fw::Rect& view) {
    while (looks_.size() < shown_.size()) {
        fw::SceneObject& o = GetWorld().Create("Edge_Marker", &GetTransform());
        fw::SceneObject& p = GetWorld().Create("Pointer", &o.GetTransform());
        Look look;
        look.icon = &o.AddComponent<fw::SpriteRenderer>(Warning);
        look.icon->SetSortingOrder(kOrder);
        look.pointer = &p.AddComponent<fw::SpriteRenderer>(Pointer);
        look.pointer->SetSortingOrder(kOrder + 1);
        looks_.push_back(look);
    }
    // Drawn where the camera is drawn, so the markers hold still on the screen between physics steps.
    Game_Manager* g = Game_Manager::Instance.Get();
    float dy = g && g->Camera_Root ? g->Camera_Root->DrawnPosition().y - g->Camera_Root->Position().y : 0.0f;
    float dx = g && g->Camera_Root ? g->Camera_Root->DrawnPosition().x - g->Camera_Root->Position().x : 0.0f;
    for (size_t i = 0; i < looks_.size(); ++i) {
        Look& look = looks_[i];
        if (!look.icon) continue;
        fw::SceneObject& o = look.icon->Owner();
        bool on = i < shown_.size();
        o.SetActive(on);
        if (!on) continue;
        const Marker& m = shown_[i];
        bool isBird = m.kind == "bird";
        look.icon->SetSprite(isBird ? Bird_Icon : Warning);
        // A warning beats gently, so it reads as one among the scenery.
        float scale = isBird ? kBirdIconScale : kIconScale * (1 + 0.08f * std::sin(clock_ * 9));
        float iconHalf = look.icon->GetSprite().WorldSize().y * scale / 2;
        float edge = m.top ? view.YMax() : view.y;
        float sign = m.top ? -1.0f : 1.0f;
        o.GetTransform().SetPosition({m.x + dx, edge + dy + sign * (kPointerHeight + iconHalf), 0});
        o.GetTransform().SetLocalScale({scale, scale, 1});
        fw::Transform& p = look.pointer->GetTransform();
        // The pointer's tip is its pivot: on the edge, pointing out of the view.
        p.SetPosition({m.x + dx, edge + dy, 0});
        p.SetLocalScale({1 / scale, 1 / scale, 1});
        p.SetRotation(m.top ? fw::Quat::Identity() : fw::Quat::EulerZ(180));
    }
}

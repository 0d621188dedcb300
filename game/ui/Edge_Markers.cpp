#include "game/ui/Edge_Markers.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/ObstacleController.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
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

float Edge_Markers::Reach_Ahead(float seconds) {
    Game_Manager* g = Game_Manager::Instance.Get();
    PlayerDataController* bird = g ? g->Player.Get() : nullptr;
    if (!bird) return -1;
    float forward = std::max(bird->ForwardSpeed, 0.0f);
    const fw::Transform* seat = bird->GetTransform().Parent();
    if (!seat) {
        float vx = bird->Rb ? bird->Rb->Velocity().x : 0.0f;
        return std::max(forward, vx) * seconds;
    }
    // Riding: only the thrown projectile carries the bird forward (not the launcher before the throw, nor the car).
    Shooter_Control* launcher = g->Cur_shoot.Get();
    Shoot_Item* ride = launcher ? launcher->Bird.Get() : nullptr;
    if (!ride || seat != &ride->GetTransform() || !ride->is_Enbale || ride->Spawn_player) return -1;
    float vx = ride->rb ? std::max(ride->rb->Velocity().x, 0.0f) : 0.0f;
    // A ride with no time on its clock runs until something ends it; one coasting backward is left to physics.
    if (!ride->Shoot_State || ride->Cur_Shoot_Time <= 0) return vx * seconds;
    // The ride's speed moves linearly to the flight's as its time runs out, then the bird flies on by itself.
    float riding = std::min(seconds, ride->Cur_Shoot_Time);
    float atHandover = std::max(ride->BlendedSpeed(ride->shoot_Normal_velocity, ride->Cur_Shoot_Time - riding), 0.0f);
    return (vx + atHandover) / 2 * riding + std::max(forward, atHandover) * (seconds - riding);
}

const char* Edge_Markers::Edge_Name(Edge e) {
    switch (e) {
        case Edge::Top:
            return "top";
        case Edge::Bottom:
            return "bottom";
        case Edge::Right:
            return "right";
    }
    return "";
}

void Edge_Markers::Find_Markers(const fw::Rect& view) {
    Game_Manager* g = Game_Manager::Instance.Get();
    PlayerDataController* bird = g ? g->Player.Get() : nullptr;
    // Only a bird thrown or in flight: not seated on a launcher, in the car, dead, or after the run's end.
    if (!bird || !bird->Owner().ActiveInHierarchy() || bird->On_Dead || g->On_Car_State || !g->Ended.empty()) return;
    float reach = Reach_Ahead(kLookAhead);
    if (reach < 0) return;
    auto insideX = [&](float x) { return fw::Clamp(x, view.x + kSideMargin, view.XMax() - kSideMargin); };
    auto insideY = [&](float y) { return fw::Clamp(y, view.y + kSideMargin, view.YMax() - kSideMargin); };
    Vec3 b = bird->GetTransform().Position();
    if (b.y > view.YMax() || b.y < view.y)
        shown_.push_back({"bird", b.y > view.YMax() ? Edge::Top : Edge::Bottom, insideX(b.x), 0, {}});

    // The rampage smashes whatever it meets and bounces about the held view: nothing is lethal to it.
    if (bird->On_State_离人泪) return;
    float from = b.x - kBirdReach, to = b.x + reach + kBirdReach;
    // One marker per obstacle and edge: a hammer's head and post, a crusher's head and rod.
    size_t threatsFrom = shown_.size();
    std::vector<std::pair<const fw::SceneObject*, Edge>> keys;
    for (fw::Collider2D* c : fw::EnsurePhysics(GetWorld()).Colliders()) {
        if (!c->Enabled() || !c->CompareTag("Obstacle")) continue;
        fw::Rect r = c->Bounds();
        if (r.Overlaps(view)) continue;
        ObstacleController* whole = ObstacleController::Whole_Of(c->GetTransform());
        // A swinging or turning part reaches anywhere within its obstacle's footprint, not only where it is now.
        float left = r.x, right = r.XMax();
        if (whole) {
            float wx = whole->GetTransform().Position().x;
            left = std::min(left, wx - whole->Width / 2);
            right = std::max(right, wx + whole->Width / 2);
        }
        if (right < from || left > to) continue;
        Edge edge;
        if (r.y >= view.YMax())
            edge = Edge::Top;
        else if (r.YMax() <= view.y)
            edge = Edge::Bottom;
        else if (r.x >= view.XMax())
            edge = Edge::Right;
        else
            continue;  // behind the bird
        std::pair<const fw::SceneObject*, Edge> key{whole ? &whole->Owner() : &c->Owner(), edge};
        auto same = std::find(keys.begin(), keys.end(), key);
        if (same != keys.end()) {
            shown_[threatsFrom + size_t(same - keys.begin())].parts.push_back(c);
            continue;
        }
        keys.push_back(key);
        // On the right edge, at the middle of what of it stands within the view's height.
        float y = insideY((std::max(r.y, view.y) + std::min(r.YMax(), view.YMax())) / 2);
        shown_.push_back({whole ? whole->Kind() : "obstacle", edge, insideX(r.x + r.width / 2), y, {c}});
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
        // The pointer's tip is its pivot: on the edge, pointing out of the view; the sign stands just inside it.
        Vec3 tip, inward;
        fw::Quat turn = fw::Quat::Identity();
        switch (m.edge) {
            case Edge::Top:
                tip = {m.x, view.YMax(), 0}, inward = {0, -1, 0};
                break;
            case Edge::Bottom:
                tip = {m.x, view.y, 0}, inward = {0, 1, 0}, turn = fw::Quat::EulerZ(180);
                break;
            case Edge::Right:
                tip = {view.XMax(), m.y, 0}, inward = {-1, 0, 0}, turn = fw::Quat::EulerZ(-90);
                break;
        }
        tip += Vec3{dx, dy, 0};
        o.GetTransform().SetPosition(tip + inward * (kPointerHeight + iconHalf));
        o.GetTransform().SetLocalScale({scale, scale, 1});
        fw::Transform& p = look.pointer->GetTransform();
        p.SetPosition(tip);
        p.SetLocalScale({1 / scale, 1 / scale, 1});
        p.SetRotation(turn);
    }
}

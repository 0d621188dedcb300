/*
 * Maps between screen pixels and world units from one half-height, the screen's aspect and the
 * transform's position and z rotation. HalfExtents feeds both point conversions, ViewRect and
 * View, so a new size or screen shape reaches them all on the next call. The point conversions use
 * Position(), while ViewRect and View use DrawnPosition(), so the two pairs can differ whenever
 * those positions do.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/Renderable.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "engine/scene/World.h"

namespace fw {

Camera::Camera() : serial_(NextRenderSerial()) {}
// The copy takes a new serial and leaves system_ null, so it does not pass for registered before
// its own activation.
Camera::Camera(const Camera& o)
    : Component(o), serial_(NextRenderSerial()), size_(o.size_), background_(o.background_) {}

Camera::~Camera() {
    if (system_) system_->Remove(*this);
}

void Camera::Activated() {
    if (RenderSystem* rs = GetWorld().GetSystem<RenderSystem>()) rs->Add(*this);
}

void Camera::Deactivated() {
    if (system_) system_->Remove(*this);
}

void Camera::SetOrthographicSize(float s) {
    // NaN would slip past the comparison alone, and a zero size would make WorldToScreen divide by
    // zero.
    if (!std::isfinite(s) || s <= 0) {
        Log::Warning("Camera size must be a positive number, not " + FormatFloat(s) + "; keeping " +
                     FormatFloat(size_));
        return;
    }
    size_ = s;
}

int Camera::PixelWidth() const {
    if (RenderSystem* rs = GetWorld().GetSystem<RenderSystem>()) return rs->ScreenWidth();
    return 1920;
}

int Camera::PixelHeight() const {
    if (RenderSystem* rs = GetWorld().GetSystem<RenderSystem>()) return rs->ScreenHeight();
    return 1080;
}

Vec2 Camera::HalfExtents() const {
    return {size_ * Aspect(), size_};
}

Vec3 Camera::ScreenToWorld(Vec3 s) const {
    const Transform& t = GetTransform();
    Vec2 he = HalfExtents();
    // Pixels become −1..1, then world offsets: at 1920x1080 and size 5, x = 1440 gives 0.5 * 8.89
    // = 4.44 units right of centre.
    Vec3 local{(s.x / float(PixelWidth()) * 2 - 1) * he.x, (s.y / float(PixelHeight()) * 2 - 1) * he.y, 0};
    Vec3 p = t.Position();
    Vec3 w = Quat::EulerZ(t.EulerZ()) * local;
    return {p.x + w.x, p.y + w.y, p.z + s.z};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    const Transform& t = GetTransform();
    Vec3 p = t.Position();
    Vec3 local = Quat::EulerZ(-t.EulerZ()) * Vec3{world.x - p.x, world.y - p.y, 0};
    Vec2 he = HalfExtents();
    return {(local.x / he.x + 1) * 0.5f * float(PixelWidth()), (local.y / he.y + 1) * 0.5f * float(PixelHeight()),
            world.z - p.z};
}

Rect Camera::ViewRect() const {
    const Transform& t = GetTransform();
    Vec3 p = t.DrawnPosition();
    Vec2 he = HalfExtents();
    // Absolute values give the box around the turned view at any angle; at 90 degrees the
    // half-width becomes he.y and the half-height he.x.
    float a = t.EulerZ() * kDeg2Rad, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    float hw = he.x * c + he.y * s, hh = he.x * s + he.y * c;
    return {p.x - hw, p.y - hh, 2 * hw, 2 * hh};
}

ViewMatrix Camera::View() const {
    const Transform& t = GetTransform();
    Vec2 he = HalfExtents();
    return ViewMatrix::OrthoAround(t.DrawnPosition().XY(), he.x, he.y, t.EulerZ());
}

Camera* Camera::Main() {
    World* w = World::CurrentOrNull();
    return w ? Main(*w) : nullptr;
}

Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    // True only for a tagged camera, which ends the search; the first usable untagged one is kept
    // as the fallback.
    auto pick = [&](Camera* c) {
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) return false;
        if (c->Owner().CompareTag("MainCamera")) return true;
        if (!first) first = c;
        return false;
    };
    if (RenderSystem* rs = world.GetSystem<RenderSystem>()) {
        for (Camera* c : rs->Cameras())
            if (pick(c)) return c;
        return first;
    }
    // Before the render system exists (it is made on first use): look through the scene.
    std::vector<Camera*> all = world.FindComponents<Camera>();
    // Creation order makes the choice independent of the order FindComponents returns.
    std::sort(all.begin(), all.end(), [](Camera* a, Camera* b) { return a->CreationSerial() < b->CreationSerial(); });
    for (Camera* c : all)
        if (pick(c)) return c;
    return first;
}

}  // namespace fw

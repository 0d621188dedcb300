// The base of everything the world view draws: sprites, lines, trails, meshes, particle bursts.
// Drawing order is sorting order first, then creation order.
#pragma once

#include <cstdint>

#include "engine/render/DrawList.h"
#include "engine/scene/SceneObject.h"

namespace fw {

class RenderSystem;

// One counter for renderers and cameras, taken when each is made (a copy takes a new one).
uint64_t NextRenderSerial();

struct DrawContext {
    Rect view;  // the world-space rectangle the camera sees (axis-aligned, covers a turned view)
    double gameTime = 0;
};

class Renderable : public Component {
  public:
    ~Renderable() override;

    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    // Increases with every renderer made (copies too): ties in sorting order draw in this order.
    uint64_t CreationSerial() const { return serial_; }

    // Adds this renderer's triangles, in world units.
    virtual void Draw(DrawList& list, const DrawContext& ctx) = 0;
    // True when nothing of it can reach the view (skips Draw).
    virtual bool OutsideView(const Rect& /*view*/) const { return false; }
    // Called once a frame, in the frame's animation step, with the scaled frame time.
    virtual void Advance(float /*scaledDt*/) {}

    void Activated() override;
    void Deactivated() override;

  protected:
    Renderable();
    Renderable(const Renderable& o);
    // The renderer starts taking part in drawing (its object became active or it was enabled).
    virtual void OnRenderActivated() {}

  private:
    friend class RenderSystem;
    int sortingOrder_ = 0;
    uint64_t serial_ = 0;
    RenderSystem* system_ = nullptr;
};

// Colour helpers shared by the renderers.
inline Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
inline bool AllFinite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool AllFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace fw

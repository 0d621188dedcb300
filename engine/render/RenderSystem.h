// The world's drawing system: knows the screen's pixel size, the cameras and every active renderer, advances
// trails and particle bursts in the frame's animation step, and turns the world into draw lists for a backend.
#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/scene/World.h"

namespace fw {

class Camera;
class Renderable;

// What one frame draws: the world through the main camera, then each screen layer on top.
struct FrameLists {
    bool hasCamera = false;
    Color clearColor{0.1f, 0.1f, 0.12f, 1};
    DrawList world;
    std::vector<DrawList> layers;  // in layer order
    size_t layerCount = 0;         // layers[0, layerCount) are this frame's
};

class RenderSystem final : public System {
  public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // The drawable's size in pixels; the platform sets it every frame (1920×1080 until it does).
    void SetScreenSize(int widthPx, int heightPx);
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }

    // The world through the main camera, then every ScreenLayer of the world by LayerOrder (each list starts with
    // a view of the drawable's pixels, origin bottom-left, which the layer may replace). Sets the screen size.
    void BuildFrame(FrameLists& frame, int widthPx, int heightPx);
    // Only the world part; false (and an empty list) without an active camera.
    bool BuildWorld(DrawList& list, Color& clearColor);

    void Advance(float scaledDt, float unscaledDt) override;

    // Active renderers in drawing order, and active cameras in creation order.
    const std::vector<Renderable*>& DrawOrder();
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    // How many renderers the last world list skipped as out of view, and drew.
    size_t LastCulled() const { return culled_; }
    size_t LastDrawn() const { return drawn_; }

    World& GetWorld() const { return world_; }

    // Called by the components.
    void Add(Renderable& r);
    void Remove(Renderable& r);
    void OrderChanged() { sorted_ = 0; }
    void Add(Camera& c);
    void Remove(Camera& c);

  private:
    World& world_;
    int width_ = 1920, height_ = 1080;
    std::vector<Renderable*> renderables_;
    size_t sorted_ = 0;  // renderables_[0, sorted_) are in drawing order; those after were added since
    std::vector<Renderable*> merged_;
    std::vector<Camera*> cameras_;
    size_t culled_ = 0, drawn_ = 0;
};

// The world's render system, made (and filled with the renderers that already exist) on first use.
RenderSystem& EnsureRender(World& world);

}  // namespace fw

// The orthographic camera: it shows a rectangle of the x-y plane, OrthographicSize() units above and below its
// position, as wide as the screen's aspect makes it. Screen points are pixels with the origin at the bottom left.
// By convention the main camera rests at (0, 0, −10) inside its rig; z never matters for drawing.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/scene/SceneObject.h"

namespace fw {

class RenderSystem;

class Camera final : public Component {
    FW_COMPONENT(Camera)
    Camera();
    Camera(const Camera& o);
    ~Camera() override;

    // Half the view's height in world units (5 by default).
    float OrthographicSize() const { return size_; }
    // A size that is not a positive finite number is refused with a warning.
    void SetOrthographicSize(float halfHeight);
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    // The screen this camera draws to, in pixels (set by the platform through the render system).
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const { return float(PixelWidth()) / float(PixelHeight()); }

    // A screen point (pixels, origin bottom-left) to the world; z becomes the camera's z plus the point's z.
    Vec3 ScreenToWorld(Vec3 screenPx) const;
    // A world point to screen pixels; z is the distance in front of the camera.
    Vec3 WorldToScreen(Vec3 world) const;
    // Visible half-extents in world units.
    Vec2 HalfExtents() const;
    // The world-space rectangle the camera shows (covering it when the camera is turned), from its drawn pose.
    Rect ViewRect() const;
    // World units to clip space, for the screen's aspect, from the drawn pose.
    ViewMatrix View() const;

    // The first active camera tagged "MainCamera", else the first active camera; null when there is none.
    static Camera* Main();
    static Camera* Main(const World& world);

    void Activated() override;
    void Deactivated() override;
    uint64_t CreationSerial() const { return serial_; }

  private:
    friend class RenderSystem;
    uint64_t serial_ = 0;
    float size_ = 5.0f;
    Color background_ = Color::Hex(0xF6C99A);
    RenderSystem* system_ = nullptr;
};

}  // namespace fw

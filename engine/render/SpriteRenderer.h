// A picture on a scene object: a sprite drawn at its world size (pixels / pixels per unit) times the object's
// scale, around its pivot, tinted by a colour with alpha.
#pragma once

#include "engine/render/Renderable.h"
#include "engine/render/Texture.h"
#include "engine/scene/Properties.h"

namespace fw {

class SpriteRenderer final : public Renderable, public Tintable {
    FW_COMPONENT(SpriteRenderer)
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite sprite) : sprite_(std::move(sprite)) {}
    SpriteRenderer(const SpriteRenderer&) = default;

    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite sprite) { sprite_ = std::move(sprite); }

    Color GetColor() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }

    // Mirrors the picture about its pivot along x or y.
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool on) { flipX_ = on; }
    bool FlipY() const { return flipY_; }
    void SetFlipY(bool on) { flipY_ = on; }

    // The material's texture scale: (2, 1) shows the picture twice side by side within the same size, a negative
    // component mirrors it. Works for pictures packed in an atlas too.
    Vec2 TextureScale() const { return textureScale_; }
    void SetTextureScale(Vec2 s);

    // The sprite's own world size (pixels / pixels per unit), without the object's scale.
    Vec2 SpriteSize() const { return sprite_.Valid() ? sprite_.WorldSize() : Vec2{}; }
    // What it covers: the sprite's size times the object's world scale (absolute values).
    Vec2 DrawnSize() const;
    // The world-space box around the picture (pivot, rotation and scale included) at the object's simulated pose;
    // empty at the object's position when there is no picture.
    Rect Bounds() const;

    void Draw(DrawList& list, const DrawContext& ctx) override;
    bool OutsideView(const Rect& view) const override;

  private:
    // The picture's four corners in world space: bottom-left, bottom-right, top-right, top-left; at the simulated
    // pose, or at the drawn one.
    void Corners(Vec2 out[4], bool drawn) const;
    Sprite sprite_;
    Color color_ = Color::White();
    // The corners OutsideView worked out, reused by the Draw that follows it.
    mutable Vec2 corners_[4];
    mutable bool cornersFresh_ = false;
    bool flipX_ = false, flipY_ = false;
    Vec2 textureScale_{1, 1};
};

}  // namespace fw

// A line through a list of points, drawn as a triangle strip of a width that runs from the start width to the end
// width, coloured from the start colour to the end colour, optionally textured along its length.
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Renderable.h"
#include "engine/render/Texture.h"
#include "engine/scene/Properties.h"

namespace fw {

enum class LineTextureMode {
    Stretch,  // the picture spans the whole line once (times the texture scale's x)
    Tile,     // the picture repeats every world unit of length (times the texture scale's x)
};

// One point of a strip as the strip builder takes it.
struct StripPoint {
    Vec2 position;  // world units
    float width;
    Color color;
};

struct StripStyle {
    const Sprite* sprite = nullptr;  // null: flat colour
    Vec2 textureScale{1, 1};
    LineTextureMode textureMode = LineTextureMode::Stretch;
    bool roundJoins = false;
    bool roundCaps = false;
};

// Adds a strip through the points (points closer than 0.00001 to the one before, and non-finite ones, are
// skipped). The +normal side (left of the direction of travel) shows the top of the picture.
void AddStrip(DrawList& list, const std::vector<StripPoint>& points, const StripStyle& style);

class LineRenderer final : public Renderable, public Tintable {
    FW_COMPONENT(LineRenderer)
    LineRenderer() = default;
    LineRenderer(const LineRenderer&) = default;

    int PositionCount() const { return int(positions_.size()); }
    // New points start at (0, 0, 0); a negative count is refused with a warning.
    void SetPositionCount(int count);
    // An index outside 0..PositionCount()−1 is refused with a warning (once per line).
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> points) { positions_ = std::move(points); }
    const std::vector<Vec3>& Positions() const { return positions_; }

    // Points are world positions, or (false) positions in the object's local space.
    bool UseWorldSpace() const { return worldSpace_; }
    void SetUseWorldSpace(bool on) { worldSpace_ = on; }
    // Point `index` in world space.
    Vec3 WorldPosition(int index) const;

    float StartWidth() const { return startWidth_; }
    float EndWidth() const { return endWidth_; }
    void SetStartWidth(float w);
    void SetEndWidth(float w);
    void SetWidth(float start, float end) {
        SetStartWidth(start);
        SetEndWidth(end);
    }

    Color StartColor() const { return startColor_; }
    Color EndColor() const { return endColor_; }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }
    // Tintable: a tint over both colours (fades the whole line).
    Color GetColor() const override { return tint_; }
    void SetColor(Color c) override { tint_ = c; }

    // The line's picture; without one it is drawn in flat colour.
    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite s) {
        sprite_ = std::move(s);
        textured_ = sprite_.Valid();
    }
    bool Textured() const { return textured_; }
    // The picture's scale: the "_MainTex" scale of the line's own material.
    Vec2 TextureScale() const { return material_.GetTextureScale(Material::kMainTex); }
    void SetTextureScale(Vec2 s);
    Material& GetMaterial() { return material_; }
    const Material& GetMaterial() const { return material_; }
    LineTextureMode TextureMode() const { return textureMode_; }
    void SetTextureMode(LineTextureMode m) { textureMode_ = m; }

    bool RoundJoins() const { return roundJoins_; }
    void SetRoundJoins(bool on) { roundJoins_ = on; }
    bool RoundCaps() const { return roundCaps_; }
    void SetRoundCaps(bool on) { roundCaps_ = on; }

    void Draw(DrawList& list, const DrawContext& ctx) override;

  private:
    void Refuse(const char* what) const;
    std::vector<Vec3> positions_;
    bool worldSpace_ = true;
    float startWidth_ = 0.1f, endWidth_ = 0.1f;
    Color startColor_ = Color::White(), endColor_ = Color::White(), tint_ = Color::White();
    Sprite sprite_;
    bool textured_ = false;
    Material material_;
    LineTextureMode textureMode_ = LineTextureMode::Stretch;
    bool roundJoins_ = false, roundCaps_ = false;
    mutable bool warned_ = false;
    mutable std::vector<StripPoint> scratch_;
};

}  // namespace fw

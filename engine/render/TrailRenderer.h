// A trail behind a moving object: while emitting it leaves points along its object's world path; a point older
// than Time() seconds of game time has faded to the end colour and width and goes. It stands still while the
// time scale is 0.
#pragma once

#include <vector>

#include "engine/render/LineRenderer.h"

namespace fw {

class TrailRenderer final : public Renderable, public Tintable {
    FW_COMPONENT(TrailRenderer)
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer&) = default;

    bool Emitting() const { return emitting_; }
    // Off: no new points; the trail left so far fades away.
    void SetEmitting(bool on) { emitting_ = on; }
    // Forgets every point at once.
    void Clear() { points_.clear(); }

    // Seconds a point lives (0.5 by default); a value that is not a positive finite number is refused.
    float Time() const { return time_; }
    void SetTime(float seconds);
    // A new point is left once the object is this far from the last one (0.1 by default).
    float MinVertexDistance() const { return minDistance_; }
    void SetMinVertexDistance(float d);

    float StartWidth() const { return startWidth_; }
    float EndWidth() const { return endWidth_; }
    void SetWidth(float start, float end);

    // From the head (start) to the oldest point (end).
    Color StartColor() const { return startColor_; }
    Color EndColor() const { return endColor_; }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }
    Color GetColor() const override { return tint_; }
    void SetColor(Color c) override { tint_ = c; }

    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite s) {
        sprite_ = std::move(s);
        textured_ = sprite_.Valid();
    }
    void SetTextureScale(Vec2 s) { textureScale_ = s; }
    void SetRoundJoins(bool on) { roundJoins_ = on; }

    // Points that are still alive, oldest first (world positions and the game time they were left at).
    struct Point {
        Vec3 position;
        double born;
    };
    const std::vector<Point>& Points() const { return points_; }

    void Advance(float scaledDt) override;
    void Draw(DrawList& list, const DrawContext& ctx) override;

  protected:
    void OnRenderActivated() override { points_.clear(); }

  private:
    void Expire(double now);
    std::vector<Point> points_;
    bool emitting_ = true;
    float time_ = 0.5f, minDistance_ = 0.1f;
    float startWidth_ = 0.2f, endWidth_ = 0.0f;
    Color startColor_ = Color::White(), endColor_{1, 1, 1, 0}, tint_ = Color::White();
    Sprite sprite_;
    bool textured_ = false;
    Vec2 textureScale_{1, 1};
    bool roundJoins_ = true;
    std::vector<StripPoint> scratch_;
};

}  // namespace fw

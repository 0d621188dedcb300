// A picture or a flat colour filling its rectangle: simple or nine-sliced, optionally with rounded corners
// (flat colour) and a fill amount that shows only part of it.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace fw {

class Image final : public Graphic {
    FW_COMPONENT(Image)
    Image() = default;

    enum class Type { Simple, Sliced };
    enum class FillMethod { None, Horizontal, Vertical };
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
    };

    // The white texture by default: a flat colour.
    Sprite sprite;
    Type type = Type::Simple;
    // Sliced: the sprite's corners in its own pixels, which stay unstretched.
    Border border;
    // Canvas pixels per sprite pixel for the corners (UI art is drawn at twice the size it shows at).
    float borderScale = 0.5f;
    // For a flat colour: the corner radius in canvas pixels (0 = square corners).
    float cornerRadius = 0;
    // Simple: keep the sprite's aspect ratio, centred in the rectangle.
    bool preserveAspect = false;

    // Horizontal fills from the left edge (or the right with fillFromEnd), vertical from the bottom (or the top).
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    bool fillFromEnd = false;

    void SetSprite(const Sprite& s) { sprite = s; }

    void Populate(UIQuadSink& sink, const Rect& rect, Color tint, float pixelsPerCanvasPixel) override;
    void DescribeLook(UILookBytes& out) override;

    // The texture behind rounded flat colours: a soft-edged white disc.
    static TextureId RoundTexture();
};

}  // namespace fw

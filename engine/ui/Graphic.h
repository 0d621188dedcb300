// What every drawn UI element shares: a colour (for tweens and fades) and whether it catches the pointer.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/scene/Properties.h"
#include "engine/scene/SceneObject.h"

namespace fw {

// Receives an element's quads in its layout coordinates (canvas pixels, before the Transform's effects).
class UIQuadSink {
  public:
    virtual ~UIQuadSink() = default;
    // uv: (x, y) the top-left texture coordinate, then width and height, as in Sprite::region.
    virtual void Quad(TextureId texture, const Rect& position, const Rect& uv, Color color) = 0;
};

class Graphic : public Component, public Tintable {
  public:
    Color color = Color::White();
    // The pointer stops at this element (and its widgets get the press); false lets it through.
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // Emits the element's quads for its laid-out rectangle; `tint` multiplies the colour. `pixelsPerCanvasPixel`
    // is how many screen pixels one canvas pixel covers (text is rasterised to match).
    virtual void Populate(UIQuadSink& sink, const Rect& rect, Color tint, float pixelsPerCanvasPixel) = 0;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace fw

// What every drawn UI element shares: a colour (for tweens and fades) and whether it catches the pointer.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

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

// What a layer's quads are made of, as bytes: the same bytes make the same quads, so a layer whose bytes did not
// change can show the quads it made before.
class UILookBytes {
  public:
    template <class T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    void AddText(std::string_view s) {
        Add(s.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    void Clear() { bytes_.clear(); }
    bool operator==(const UILookBytes& o) const { return bytes_ == o.bytes_; }
    void Swap(UILookBytes& o) { bytes_.swap(o.bytes_); }

  private:
    std::vector<uint8_t> bytes_;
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
    // Adds everything of its own that Populate reads (all but the rectangle, tint and scale it is given).
    virtual void DescribeLook(UILookBytes& out) = 0;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace fw

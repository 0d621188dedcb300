// Small scenes for drawing tests: a camera, textures of known colours, sprites on objects.
#pragma once

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"

namespace fwtest {

// A captured log line contains the text.
inline bool LogHas(std::string_view text) {
    for (const auto& l : fw::Log::Lines())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

// A w×h texture of one colour.
inline fw::TextureId SolidTexture(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                                  uint8_t a = 255) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return fw::TextureStore::Create(name, w, h, std::move(px));
}

// A picture of sizePx pixels shown at ppu, covering `region` of a texture.
inline fw::Sprite MakeSprite(fw::TextureId tex, fw::Vec2 sizePx, float ppu = 100, fw::Vec2 pivot = {0.5f, 0.5f},
                             fw::Rect region = {0, 0, 1, 1}) {
    fw::Sprite s;
    s.texture = tex;
    s.sizePixels = sizePx;
    s.pixelsPerUnit = ppu;
    s.pivot = pivot;
    s.region = region;
    return s;
}

inline fw::Camera& AddCamera(fw::World& w, fw::Vec3 at = {0, 0, -10}, float size = 5) {
    auto& o = w.Create("Main Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition(at);
    auto& c = o.AddComponent<fw::Camera>();
    c.SetOrthographicSize(size);
    return c;
}

inline fw::SpriteRenderer& AddSprite(fw::World& w, const fw::Sprite& s, fw::Vec3 at = {}, int order = 0) {
    auto& o = w.Create("sprite");
    o.GetTransform().SetPosition(at);
    auto& r = o.AddComponent<fw::SpriteRenderer>(s);
    r.SetSortingOrder(order);
    return r;
}

}  // namespace fwtest

// The texture store: pictures known by name and id, kept as pixels on the CPU side; a backend uploads them
// when it first draws with them (and again after a lost context). A painted texture keeps no pixels here: the
// backend makes it blank and a painter outside the engine fills it straight on the GPU (the browser's art).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"

namespace fw {

// A rectangle of pixels that changed, and the version it made.
struct TextureChange {
    uint32_t version = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

struct TextureInfo {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, top row first
    uint32_t version = 0;       // increases when the pixels change
    bool smooth = true;         // linear filtering (and mipmaps where the size allows and they are wanted)
    bool mipmaps = true;
    // The latest changes of parts of the pixels, oldest first: a backend that has at least `changesFrom` needs
    // to upload only the rectangles of the changes newer than what it has.
    std::vector<TextureChange> changes;
    uint32_t changesFrom = 0;
    bool painted = false;  // no pixels here: filled from outside (see TextureStore::CreatePainted)
    uint32_t paints = 0;   // increases each time a painter has filled a part of it
};

class TextureStore {
  public:
    // A texture from straight-alpha RGBA pixels (top row first); a name already in use is replaced in place,
    // keeping its id. Pixels that do not match the size give an error line and the white texture.
    static TextureId Create(std::string_view name, int width, int height, std::vector<uint8_t> rgba, bool smooth = true,
                            bool mipmaps = true);
    // Replaces a rectangle of a stored texture's pixels with `rgba` (width × height pixels, top row first), so a
    // backend uploads just that rectangle. False with an error line when the rectangle is not inside the texture.
    static bool UpdateRegion(TextureId id, int x, int y, int width, int height, const uint8_t* rgba);
    // Decodes a PNG (or any format stb_image reads) from a file; 0 with an error line when it can't.
    static TextureId Load(std::string_view name, const std::string& path);
    static TextureId LoadFromMemory(std::string_view name, const uint8_t* bytes, size_t size);
    // A texture of that size whose pixels never pass through here: a backend makes it transparent, a painter
    // fills parts of it on the GPU and calls Painted (a backend then remakes its smaller levels). A lost context
    // loses what was painted, and the painter paints again.
    static TextureId CreatePainted(std::string_view name, int width, int height);
    static void Painted(TextureId id);
    // The id of a named texture, or 0 (the white texture) when there is none.
    static TextureId Find(std::string_view name);
    static const TextureInfo* Info(TextureId id);
    static size_t Count();
    // Forgets every texture but the white one (tests).
    static void Clear();
};

// Decodes PNG (or JPEG, ...; PNG only in the browser build) bytes to straight-alpha RGBA; false with a reason in
// `error`.
bool DecodeImage(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                 std::string& error);

// A region of a texture drawn as a picture: what a sprite renderer or a UI image shows.
struct Sprite {
    TextureId texture = kWhiteTexture;
    Rect region{0, 0, 1, 1};    // in texture coordinates, (0, 0) top-left
    Vec2 sizePixels{1, 1};      // the region's size in the picture's pixels
    Vec2 pivot{0.5f, 0.5f};     // (0, 0) bottom-left of the picture, (1, 1) top-right
    float pixelsPerUnit = 100;  // world units = pixels / pixelsPerUnit
    std::string name;
    bool tileX = false, tileY = false;  // drawn repeated along that axis (its edges meet seamlessly)
    bool Valid() const { return sizePixels.x > 0 && sizePixels.y > 0 && pixelsPerUnit > 0; }
    Vec2 WorldSize() const {
        return pixelsPerUnit > 0 ? Vec2{sizePixels.x / pixelsPerUnit, sizePixels.y / pixelsPerUnit} : Vec2{};
    }
    // The whole of a stored texture as a picture.
    static Sprite FromTexture(TextureId id, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
};

}  // namespace fw

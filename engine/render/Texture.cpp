/*
 * Keeps every texture in one process-wide list whose index is the texture's id, with the white
 * texture at index 0. Load reads a file and passes it to LoadFromMemory, which decodes it and
 * hands the pixels to Create; a failure on the way logs an error and returns the white texture.
 * Create and CreatePainted both take their entry from Slot, which reuses a named one or appends.
 * Backends learn of new work by comparing numbers: version and the list of changed rectangles for
 * stored pixels, paints for painted textures. The list has no lock, so callers must not use it
 * from several threads at once.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/scene/Log.h"

// Kept private to this file so that another library's copy of stb_image cannot clash with ours.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#if defined(__EMSCRIPTEN__)
// The page rasterises the browser build's art itself, so it decodes PNG at most: the other formats' decoders
// would only add to the download.
#define STBI_ONLY_PNG
#endif
#if defined(__GNUC__) && !defined(__clang__)
// stb_image's own code, inlined into this file's functions, trips these in optimised builds.
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb_image.h>

namespace fw {

namespace {

// Entries are held by pointer, so a TextureInfo stays at its address while the list grows. The
// white texture takes version 1 and Slot increments before use, so the next one is 2.
struct Store {
    std::vector<std::unique_ptr<TextureInfo>> textures;
    uint32_t nextVersion = 1;
    Store() { AddWhite(); }
    void AddWhite() {
        auto t = std::make_unique<TextureInfo>();
        t->name = "white";
        t->width = t->height = 1;
        t->rgba = {255, 255, 255, 255};
        t->version = 1;
        t->smooth = false;
        textures.push_back(std::move(t));
    }
};

// Built on the first call, so the store also works when another file's static initialiser reaches
// it first.
Store& S() {
    static Store s;
    return s;
}

// The texture of that name (made anew if there is none; an unnamed one always is) at a new size, with a new
// version. Versions never repeat, even across Clear, so a backend never mistakes new pixels for ones it has.
TextureInfo& Slot(std::string_view name, int width, int height, TextureId& id) {
    auto& s = S();
    // The empty name is tested here because Find would match an earlier unnamed texture and
    // overwrite it. The white id stands for "not found" and leads to a new entry.
    id = name.empty() ? kWhiteTexture : TextureStore::Find(name);
    if (id == kWhiteTexture) {
        id = TextureId(s.textures.size());
        s.textures.push_back(std::make_unique<TextureInfo>());
        s.textures.back()->name = std::string(name);
    }
    TextureInfo& t = *s.textures[id];
    t.width = width;
    t.height = height;
    t.version = ++s.nextVersion;
    return t;
}

}  // namespace

bool DecodeImage(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                 std::string& error) {
    if (!bytes || size == 0) {
        error = "no image data";
        return false;
    }
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds; n receives the file's own
    // count and isn't needed.
    unsigned char* px = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!px) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
        return false;
    }
    // Widened to size_t before multiplying, so a large picture can't overflow int. The outputs are
    // written only after a successful decode.
    rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    width = w;
    height = h;
    return true;
}

TextureId TextureStore::Create(std::string_view name, int width, int height, std::vector<uint8_t> rgba, bool smooth,
                               bool mipmaps) {
    // Checked before Slot, so a refused call leaves a texture already using the name as it was.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        Log::Error("Texture '" + std::string(name) + "' has " + std::to_string(rgba.size()) +
                   " bytes of pixels for a size of " + std::to_string(width) + "x" + std::to_string(height));
        return kWhiteTexture;
    }
    TextureId id;
    TextureInfo& t = Slot(name, width, height, id);
    t.rgba = std::move(rgba);
    t.smooth = smooth;
    t.mipmaps = mipmaps;
    t.painted = false;
    t.changes.clear();
    // No rectangles lead up to this version, so a backend with an older one needs the whole
    // picture. If this is version 5 and UpdateRegion then makes 6, a backend at 5 uploads one
    // rectangle and one at 3 uploads everything.
    t.changesFrom = t.version;
    return id;
}

bool TextureStore::UpdateRegion(TextureId id, int x, int y, int width, int height, const uint8_t* rgba) {
    auto& s = S();
    if (id == kWhiteTexture || id >= s.textures.size()) {
        Log::Error("Texture " + std::to_string(id) + " can't be changed: there is no such texture");
        return false;
    }
    TextureInfo& t = *s.textures[id];
    if (!rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > t.width || y + height > t.height) {
        Log::Error("Texture '" + t.name + "' has no rectangle " + std::to_string(width) + "x" + std::to_string(height) +
                   " at " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    // The source rows are packed with no padding, while the target rows are the whole texture's
    // width apart: at x 2, y 3 in a texture 10 wide, the first byte is (3 * 10 + 2) * 4 = 128.
    for (int row = 0; row < height; ++row)
        std::copy_n(rgba + size_t(row) * size_t(width) * 4, size_t(width) * 4,
                    &t.rgba[(size_t(y + row) * size_t(t.width) + size_t(x)) * 4]);
    t.version = ++s.nextVersion;
    t.changes.push_back({t.version, x, y, width, height});
    // A backend that fell further behind than the changes kept uploads the whole texture again.
    constexpr size_t kKeptChanges = 64;
    if (t.changes.size() > kKeptChanges) {
        // A backend that already has the dropped change's version lacks only the later ones, so
        // that version becomes the new limit. It must be read before the erase.
        t.changesFrom = t.changes.front().version;
        t.changes.erase(t.changes.begin());
    }
    return true;
}

TextureId TextureStore::CreatePainted(std::string_view name, int width, int height) {
    if (width <= 0 || height <= 0 || name.empty()) {
        Log::Error("Painted texture '" + std::string(name) + "' needs a name and a size, not " + std::to_string(width) +
                   "x" + std::to_string(height));
        return kWhiteTexture;
    }
    TextureId id;
    TextureInfo& t = Slot(name, width, height, id);
    // A name that held stored pixels until now gives them up here; clear alone would keep the
    // memory.
    t.rgba.clear();
    t.rgba.shrink_to_fit();
    t.smooth = true;
    t.painted = true;
    t.paints = 0;
    return id;
}

// Only paints moves, not version, so a fill can be told from a remade texture. Other ids are
// ignored without a log line.
void TextureStore::Painted(TextureId id) {
    auto& s = S();
    if (id != kWhiteTexture && id < s.textures.size() && s.textures[id]->painted) ++s.textures[id]->paints;
}

TextureId TextureStore::LoadFromMemory(std::string_view name, const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!DecodeImage(bytes, size, rgba, w, h, error)) {
        Log::Error("Texture '" + std::string(name) + "' couldn't be decoded: " + error);
        return kWhiteTexture;
    }
    return Create(name, w, h, std::move(rgba));
}

TextureId TextureStore::Load(std::string_view name, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::Error("Texture '" + std::string(name) + "' couldn't be loaded: no file " + path);
        return kWhiteTexture;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    // An empty file arrives with size 0 and is reported as "no image data".
    return LoadFromMemory(name, bytes.data(), bytes.size());
}

TextureId TextureStore::Find(std::string_view name) {
    auto& s = S();
    // Starts past the white texture, so looking up "white" finds only a texture created under that
    // name.
    for (size_t i = 1; i < s.textures.size(); ++i)
        if (s.textures[i]->name == name) return TextureId(i);
    return kWhiteTexture;
}

// Null for an id past the end. The pointer lasts until Clear, and shows the new contents when the
// name is created again.
const TextureInfo* TextureStore::Info(TextureId id) {
    auto& s = S();
    return id < s.textures.size() ? s.textures[id].get() : nullptr;
}

size_t TextureStore::Count() {
    return S().textures.size();
}

void TextureStore::Clear() {
    auto& s = S();
    // Ids are handed out from 1 again afterwards, so an id or sprite kept from before may show a
    // different texture.
    s.textures.resize(1);
}

Sprite Sprite::FromTexture(TextureId id, float ppu, Vec2 pivot) {
    Sprite s;
    s.texture = id;
    s.pixelsPerUnit = ppu;
    s.pivot = pivot;
    // The size is copied now and doesn't follow a later change of the texture. An unknown id keeps
    // the default 1 × 1 size.
    if (const TextureInfo* t = TextureStore::Info(id)) {
        s.sizePixels = {float(t->width), float(t->height)};
        s.name = t->name;
    }
    return s;
}

}  // namespace fw

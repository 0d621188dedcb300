/*
 * Decodes UTF-8 text and turns its characters into glyph bitmaps packed into one growing atlas.
 * Loading a font starts an empty atlas; GetGlyph then rasterises each new character and size into
 * a buffer in memory, and Flush copies what changed to the texture, which Atlas also does before
 * it hands out the id. Glyph pointers and positions hold until the atlas starts over, which raises
 * the generation, so whoever keeps them must compare it. Growing keeps pixel positions but changes
 * the atlas size, so normalised coordinates must be worked out again.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/render/Texture.h"
#include "engine/scene/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace fw {

// The cut-down font generated at build time from the characters the game's sources show.
extern const unsigned char kBuiltInFont[];
extern const size_t kBuiltInFontSize;

namespace {
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kAtlasName = "fw/ui-font";
// The atlas can double once, from 1024 to 2048 a side: its coverage goes from 1 MB to 4 MB, the
// uploaded RGBA copy from 4 MB to 16 MB.
constexpr int kFirstAtlas = 1024;
constexpr int kMaxAtlas = 2048;
// Empty pixels on each side of a glyph, so that linear filtering at its edge doesn't pick up a
// neighbour.
constexpr int kPad = 1;
}  // namespace

struct UIFont::Impl {
    std::vector<uint8_t> bytes;
    // Points into `bytes`, which must therefore stay unchanged for as long as the font is in use.
    stbtt_fontinfo info{};
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::vector<uint8_t> coverage;
    // The open shelf: the next free x, its bottom row in y, and the height of its tallest glyph so
    // far.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool dirty = true;  // the whole atlas must go to the texture store again
    // The rectangle of pixels added since the last flush (x0 >= x1: none).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<uint8_t> scratch;
    TextureId texture = 0;
    bool haveTexture = false;
    // Widens the pending rectangle to cover one more glyph. A 10x12 glyph at (1, 1) and an 8x16
    // one at (20, 1) give x 1 to 28 and y 1 to 17, uploaded as one 27x16 block.
    void Added(int x, int y, int w, int h) {
        if (x0 >= x1) {
            x0 = x, y0 = y, x1 = x + w, y1 = y + h;
            return;
        }
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + w), y1 = std::max(y1, y + h);
    }
};

// The caller must make sure that i < s.size(), as the first byte is read unchecked. At least one
// byte is consumed on every call, so a loop over malformed text still ends.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte, then adds six per following byte. E4 BD A0 gives 4,
    // then 0x13D, then 0x4F60.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed; the next call reads it as the start
        // of a character.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

UIFont::UIFont() : impl_(new Impl) {}
UIFont::~UIFont() {
    delete impl_;
}

const uint8_t* UIFont::BuiltInBytes(size_t& size) {
    size = kBuiltInFontSize;
    return kBuiltInFont;
}

UIFont& UIFont::Default() {
    static UIFont font;
    // One attempt per run: after a failure later calls return the unloaded font without logging
    // again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!font.loaded_) {
            size_t n = 0;
            const uint8_t* b = BuiltInBytes(n);
            std::vector<uint8_t> builtIn(b, b + n);
#if defined(__EMSCRIPTEN__)
            // The browser has no system fonts on its file system: the built-in cut-down copy is the font.
            if (!(n > 0 && font.LoadMemory(std::move(builtIn), "the built-in font"))) font.LoadFile(kSystemFont);
#else
            // Tried here first because LoadFile logs an error for a missing file, and here a
            // missing system font only means falling back to the built-in copy.
            FILE* f = std::fopen(kSystemFont, "rb");
            if (f) {
                std::fclose(f);
                font.LoadFile(kSystemFont);
            }
            if (!font.loaded_ && n > 0) font.LoadMemory(std::move(builtIn), "the built-in font");
#endif
            if (!font.loaded_) Log::Error(std::string("UI font not found: ") + kSystemFont + ", and no built-in copy");
        }
    }
    return font;
}

bool UIFont::LoadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::Error("UI font not found: " + path);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return LoadMemory(std::move(bytes), path);
}

bool UIFont::LoadMemory(std::vector<uint8_t> bytes, std::string_view what) {
    // stb_truetype is given no length, so data too short for a font header is refused before it
    // reads any.
    if (bytes.size() < 12) {
        Log::Error("UI font is not a font: " + std::string(what));
        return false;
    }
    int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    stbtt_fontinfo info{};
    if (offset < 0 || size_t(offset) >= bytes.size() || !stbtt_InitFont(&info, bytes.data(), offset)) {
        Log::Error("UI font is not a font: " + std::string(what));
        return false;
    }
    impl_->bytes = std::move(bytes);
    // Checked on the local copy first so a bad file leaves the current font in place.
    stbtt_InitFont(&impl_->info, impl_->bytes.data(), offset);
    loaded_ = true;
    source_ = std::string(what);
    ResetAtlas(kFirstAtlas, kFirstAtlas);
    return true;
}

bool UIFont::HasGlyph(uint32_t cp) const {
    // Index 0 is the font's own "missing character" glyph.
    return loaded_ && stbtt_FindGlyphIndex(&impl_->info, int(cp)) != 0;
}

UIFont::Metrics UIFont::MetricsAt(float px) const {
    Metrics m;
    if (!loaded_) return m;
    int a, d, g;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
    // The size is that of the em square: with 2048 units per em, 32 px gives a scale of 1/64, and
    // an ascent of 1920 units becomes 30 px.
    float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
    m.ascent = a * s;
    m.descent = d * s;
    m.lineGap = g * s;
    return m;
}

// Clearing the map leaves every Glyph pointer handed out before dangling, hence the new
// generation. The texture id is kept until the next Flush replaces it.
void UIFont::ResetAtlas(int w, int h) {
    atlasW_ = w;
    atlasH_ = h;
    impl_->coverage.assign(size_t(w) * size_t(h), 0);
    impl_->glyphs.clear();
    impl_->shelfX = impl_->shelfY = impl_->shelfH = 0;
    impl_->dirty = true;
    impl_->x0 = impl_->x1 = 0;
    ++generation_;
}

void UIFont::ForgetGlyphs() {
    if (loaded_) ResetAtlas(kFirstAtlas, kFirstAtlas);
}

// Fills shelves from left to right and opens a new one below when the width runs out: at x 1000 of
// 1024, a 30-pixel box starts the next shelf. Space left on closed shelves is not used again.
bool UIFont::Pack(int w, int h, int& x, int& y) {
    Impl& m = *impl_;
    if (w > atlasW_ || h > atlasH_) return false;
    if (m.shelfX + w > atlasW_) {
        m.shelfY += m.shelfH;
        m.shelfX = 0;
        m.shelfH = 0;
    }
    if (m.shelfY + h > atlasH_) return false;
    x = m.shelfX;
    y = m.shelfY;
    m.shelfX += w;
    m.shelfH = std::max(m.shelfH, h);
    return true;
}

const UIFont::Glyph* UIFont::GetGlyph(uint32_t cp, int px) {
    if (!loaded_) return nullptr;
    px = std::clamp(px, 1, 256);
    // Sizes go up to 256, which takes nine bits, so character and size never overlap in the key.
    uint64_t key = (uint64_t(cp) << 9) | uint64_t(px);
    Impl& m = *impl_;
    if (auto it = m.glyphs.find(key); it != m.glyphs.end()) return &it->second;

    // A character the font lacks gets index 0 and so shows the missing-character glyph instead of
    // failing.
    int index = stbtt_FindGlyphIndex(&m.info, int(cp));
    float s = stbtt_ScaleForMappingEmToPixels(&m.info, float(px));
    int adv, lsb, x0, y0, x1, y1;
    stbtt_GetGlyphHMetrics(&m.info, index, &adv, &lsb);
    stbtt_GetGlyphBitmapBox(&m.info, index, s, s, &x0, &y0, &x1, &y1);
    ++rasterised_;
    Glyph g;
    g.advance = adv * s;
    g.xoff = float(x0);
    // stb_truetype measures y downwards from the baseline: a box from -12 to 4 reaches 4 pixels
    // below it, so yoff is -4.
    g.yoff = float(-y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        int ax, ay;
        if (!Pack(w + 2 * kPad, h + 2 * kPad, ax, ay)) {
            // Full: grow while we may (positions stay valid), else start over with what is needed from now on.
            if (atlasW_ < kMaxAtlas) {
                int nw = atlasW_ * 2, nh = atlasH_ * 2;
                std::vector<uint8_t> grown(size_t(nw) * size_t(nh), 0);
                for (int row = 0; row < atlasH_; ++row)
                    std::copy_n(&m.coverage[size_t(row) * atlasW_], atlasW_, &grown[size_t(row) * nw]);
                m.coverage.swap(grown);
                // Shelves continue below the old area, full width.
                m.shelfY += m.shelfH;
                m.shelfX = 0;
                m.shelfH = 0;
                atlasW_ = nw;
                atlasH_ = nh;
                m.dirty = true;
            } else {
                ResetAtlas(atlasW_, atlasH_);
            }
            // After growing or starting over, only a glyph too big for the atlas still fails.
            if (!Pack(w + 2 * kPad, h + 2 * kPad, ax, ay)) return nullptr;
        }
        g.x = ax + kPad;
        g.y = ay + kPad;
        g.w = w;
        g.h = h;
        // Must come after packing, which may have replaced the buffer and changed the row length.
        stbtt_MakeGlyphBitmap(&m.info, &m.coverage[size_t(g.y) * atlasW_ + g.x], w, h, atlasW_, s, s, index);
        m.Added(g.x, g.y, w, h);
    }
    // Blank glyphs are cached too, with zero size and their advance. The insertion follows any
    // reset, so the new glyph survives it.
    return &m.glyphs.emplace(key, g).first->second;
}

uint8_t UIFont::Coverage(int x, int y) const {
    if (x < 0 || y < 0 || x >= atlasW_ || y >= atlasH_) return 0;
    return impl_->coverage[size_t(y) * atlasW_ + x];
}

TextureId UIFont::Atlas() {
    Impl& m = *impl_;
    if (m.haveTexture) {
        // The id alone is not enough: the store's entry must still carry the atlas's name,
        // otherwise the whole atlas is uploaded again from memory.
        const TextureInfo* info = TextureStore::Info(m.texture);
        if (!info || info->name != kAtlasName) m.dirty = true;
    } else {
        m.dirty = true;
    }
    Flush();
    return m.texture;
}

namespace {
// White letters whose alpha is the coverage; the vertex colour gives them their colour.
void CoverageToRgba(const uint8_t* coverage, size_t stride, int w, int h, std::vector<uint8_t>& rgba) {
    rgba.resize(size_t(w) * size_t(h) * 4);
    uint8_t* out = rgba.data();
    for (int row = 0; row < h; ++row) {
        // Rows are `stride` apart in the source but packed tightly in the output, so a part of the
        // atlas can be converted by itself.
        const uint8_t* in = coverage + size_t(row) * stride;
        for (int i = 0; i < w; ++i, out += 4) {
            out[0] = out[1] = out[2] = 255;
            out[3] = in[i];
        }
    }
}
}  // namespace

void UIFont::Flush() {
    Impl& m = *impl_;
    // No font has been loaded yet, so there is no atlas to upload.
    if (atlasW_ == 0) return;
    if (m.dirty) {
        m.dirty = false;
        // The full upload includes any pending rectangle.
        m.x0 = m.x1 = 0;
        std::vector<uint8_t> rgba;
        CoverageToRgba(m.coverage.data(), size_t(atlasW_), atlasW_, atlasH_, rgba);
        // Text is drawn at the size it was rasterised for: no mipmaps, which a change of a few glyphs would have
        // to make again for the whole atlas.
        m.texture = TextureStore::Create(kAtlasName, atlasW_, atlasH_, std::move(rgba), true, false);
        m.haveTexture = true;
        return;
    }
    if (m.x0 >= m.x1) return;
    // Only the glyphs added since the last flush go to the texture.
    int w = m.x1 - m.x0, h = m.y1 - m.y0;
    CoverageToRgba(&m.coverage[size_t(m.y0) * size_t(atlasW_) + size_t(m.x0)], size_t(atlasW_), w, h, m.scratch);
    TextureStore::UpdateRegion(m.texture, m.x0, m.y0, w, h, m.scratch.data());
    m.x0 = m.x1 = 0;
}

}  // namespace fw

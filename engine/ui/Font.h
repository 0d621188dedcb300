// The UI font: a TrueType face rasterised with stb_truetype into one atlas texture, glyph by glyph as text
// needs them, at the pixel size the text shows at on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"

namespace fw {

class UIFont {
  public:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas; w or h 0 for blank glyphs (space)
        float xoff = 0, yoff = 0;        // from the pen on the baseline to the bitmap's bottom-left, pixels, y up
        float advance = 0;               // pixels
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0;  // pixels at the given size (descent negative)
    };

    // The font the UI uses. On first use it loads: the file set with UseFile, else (desktop) the system's
    // WenQuanYi Micro Hei and then the cut-down copy built into the program, else (browser) the built-in copy.
    static UIFont& Default();

    // Loads a font file (.ttf, or the first face of a .ttc); false with an error line when it can't.
    bool LoadFile(const std::string& path);
    bool LoadMemory(std::vector<uint8_t> bytes, std::string_view what);
    bool Loaded() const { return loaded_; }
    const std::string& Source() const { return source_; }
    bool HasGlyph(uint32_t codepoint) const;

    Metrics MetricsAt(float pixelSize) const;
    // Rasterises on first use; null when no font is loaded. Pixel sizes are whole pixels from 1 to 256.
    const Glyph* GetGlyph(uint32_t codepoint, int pixelSize);
    // How many glyphs have been rasterised since the font loaded.
    unsigned long long Rasterised() const { return rasterised_; }

    // The atlas texture, made again if the texture store forgot it.
    TextureId Atlas();
    int AtlasWidth() const { return atlasW_; }
    int AtlasHeight() const { return atlasH_; }
    // Changes whenever glyph positions are no longer valid (the atlas was full and started over, or remade).
    unsigned Generation() const { return generation_; }
    // Coverage (0..255) of one atlas pixel, for tests.
    uint8_t Coverage(int x, int y) const;
    // Uploads pixels added since the last call (once per drawn frame).
    void Flush();
    // Forgets every glyph and starts the atlas over (tests and measurements that need a fresh start).
    void ForgetGlyphs();

    static const uint8_t* BuiltInBytes(size_t& size);

    UIFont();
    ~UIFont();
    UIFont(const UIFont&) = delete;
    UIFont& operator=(const UIFont&) = delete;

  private:
    struct Impl;
    Impl* impl_;
    bool loaded_ = false;
    std::string source_;
    int atlasW_ = 0, atlasH_ = 0;
    unsigned generation_ = 1;
    unsigned long long rasterised_ = 0;
    void ResetAtlas(int w, int h);
    bool Pack(int w, int h, int& x, int& y);
};

// Decodes the next UTF-8 character at `i` (advancing it); malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace fw

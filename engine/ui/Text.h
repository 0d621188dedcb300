// A text label: UTF-8 (Latin and Chinese), a size in canvas pixels, alignment in its rectangle, wrapping,
// a colour and an optional outline that keeps it readable over any background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace fw {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The glyphs of a laid-out text, relative to the bottom-left of its rectangle, in canvas pixels.
struct TextLayout {
    struct Glyph {
        Rect position;
        int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // pixels in the font atlas
    };
    struct Caret {
        size_t byte;  // offset in the text
        float x;      // left edge of the character at that offset
        int line;
    };
    std::vector<Glyph> glyphs;
    std::vector<Caret> carets;     // one per character, plus one after the last
    std::vector<float> baselines;  // per line
    float lineHeight = 0, ascent = 0, descent = 0;
    Vec2 size;           // of the text block
    float fontSize = 0;  // used (best fit may shrink it)
};

class Text final : public Graphic, public TextTarget {
    FW_COMPONENT(Text)
    // Labels let the pointer through unless asked: a score over the play field must not swallow taps.
    Text() { raycastTarget = false; }

    float fontSize = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
    // Breaks lines at the rectangle's width (between words, and between any two Chinese characters).
    bool wrap = true;
    // Shrinks the size (down to minFontSize) until the text fits its rectangle.
    bool bestFit = false;
    float minFontSize = 12;
    // An outline this many canvas pixels wide, drawn under the letters (0 = none).
    float outlineWidth = 0;
    Color outlineColor{0.2f, 0.13f, 0.08f, 0.85f};
    // Characters the label may show later besides its text (a button that says one thing or another): rasterised
    // with its text before play, so showing them never waits for the font.
    std::string extraGlyphs;

    const std::string& GetText() const override { return text_; }
    void SetText(std::string text) override;

    // The layout for a rectangle and a screen scale (cached while nothing changes).
    const TextLayout& Layout(const Rect& rect, float pixelsPerCanvasPixel);
    // The screen scale of the last layout (1 before any).
    float LastScale() const { return key_.scale > 0 ? key_.scale : 1; }
    // The size the text takes without wrapping, at its font size.
    Vec2 PreferredSize();
    // Rasterises the label's text, its extra glyphs and the characters of numbers at the size it shows at for that
    // screen scale (the size best fit gives it in its rectangle, too), so that a score that counts up or a panel
    // that opens finds its letters ready.
    void WarmGlyphs(float pixelsPerCanvasPixel);

    void Populate(UIQuadSink& sink, const Rect& rect, Color tint, float pixelsPerCanvasPixel) override;
    // The font's own state (its atlas and the generation its glyphs' places belong to) is the UI system's to add,
    // once for every label.
    void DescribeLook(UILookBytes& out) override;

  private:
    std::string text_;
    TextLayout layout_;
    struct Key {
        std::string text;
        float fontSize = -1, lineSpacing = 0, minFontSize = 0, width = 0, height = 0, scale = 0;
        int alignment = -1;
        bool wrap = false, bestFit = false;
        unsigned generation = 0;
    } key_;
};

}  // namespace fw

/*
 * Turns a label's string into placed glyphs and caret positions, and those into textured quads.
 * DoLayout decodes the text, measures it through the shared font, breaks it into lines and aligns
 * them; Layout wraps that in a one-entry cache and the best-fit shrink, and Populate draws from
 * the result. Positions are canvas pixels from the rectangle's bottom-left with y up, while glyphs
 * are rasterised at whole pixel sizes. WarmGlyphs asks the font for the same raster sizes ahead of
 * need.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/ui/UIRect.h"

namespace fw {

namespace {

// Code points beside which a line may break without a space: CJK, Hangul and full-width forms. The
// ranges hold punctuation too, which NoBreakBefore then keeps off the start of a line.
bool IsWide(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Punctuation that must not start a line.
bool NoBreakBefore(uint32_t cp) {
    switch (cp) {
        case 0xFF0C:
        case 0x3002:
        case 0xFF01:
        case 0xFF1F:
        case 0x3001:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF09:
        case 0x300B:
        case 0x300D:
        case 0x300F:
        case 0x201D:
        case 0x2019:
        case '!':
        case '?':
        case ',':
        case '.':
        case ':':
        case ';':
        case ')':
        case 0x2026:
            return true;
        default:
            return false;
    }
}

// The raster size of a font size at a screen scale, whole pixels from 1 to 256.
int RasterSize(float fontSize, float ppc) {
    // A size of 48 at scale 1.5 gives 72. DoLayout scales the glyphs back by the ratio of font
    // size to this result, so rounding or clamping here changes sharpness, not the layout's units.
    return std::clamp(int(std::lround(fontSize * ppc)), 1, 256);
}

// What counting labels, scores and typed numbers are made of.
constexpr std::string_view kNumberGlyphs = "0123456789,.-+:%/ ";

struct Item {
    uint32_t cp;
    size_t byte;
    float advance;  // canvas pixels
    UIFont::Glyph glyph;
    bool hasGlyph;
};

// Works in three passes: characters to items, items to lines, lines to glyphs and carets. It
// touches no label state, so PreferredSize can use it without disturbing the cached layout.
TextLayout DoLayout(const std::string& text, float fontSize, float lineSpacing, bool wrap, TextAnchor alignment,
                    float width, float height, float ppc) {
    TextLayout out;
    out.fontSize = fontSize;
    UIFont& font = UIFont::Default();
    int px = RasterSize(fontSize, ppc);
    float k = fontSize / float(px);  // canvas pixels per raster pixel
    UIFont::Metrics m = font.MetricsAt(float(px));
    out.ascent = m.ascent * k;
    out.descent = m.descent * k;
    // The descent counts as negative, so subtracting it adds the depth below the baseline. Line
    // spacing changes the distance between baselines but not the height of a single line.
    out.lineHeight = (m.ascent - m.descent + m.lineGap) * k * lineSpacing;

    std::vector<Item> items;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        uint32_t cp = NextCodepoint(text, i);
        // Newlines and characters without a glyph stay in the list with no advance, so their byte
        // offsets are still there for the carets.
        Item it{cp, at, 0, {}, false};
        if (cp != '\n' && cp != '\r') {
            if (const UIFont::Glyph* g = font.GetGlyph(cp == '\t' ? ' ' : cp, px)) {
                it.glyph = *g;
                it.hasGlyph = true;
                it.advance = g->advance * k;
            }
        }
        items.push_back(it);
    }

    // Lines as [begin, end) ranges of items; `end` may point at the newline or the space that broke it.
    struct Line {
        // `next` differs from `end` only where a newline ended the line; the caret code at the
        // bottom relies on that.
        size_t begin, end, next;
        float width;
    };
    std::vector<Line> lines;
    auto widthOf = [&](size_t b, size_t e) {
        // Trailing spaces do not count for alignment.
        while (e > b && (items[e - 1].cp == ' ' || items[e - 1].cp == '\t')) --e;
        float w = 0;
        for (size_t j = b; j < e; ++j) w += items[j].advance;
        return w;
    };
    size_t begin = 0;
    float x = 0;
    long lastBreak = -1;  // break allowed after this item
    for (size_t i = 0; i < items.size(); ++i) {
        uint32_t cp = items[i].cp;
        if (cp == '\n') {
            lines.push_back({begin, i, i + 1, widthOf(begin, i)});
            begin = i + 1;
            x = 0;
            lastBreak = -1;
            continue;
        }
        if (cp == '\r') continue;
        bool space = cp == ' ' || cp == '\t';
        // Spaces never wrap but hang past the edge. Requiring i > begin puts at least one
        // character on each line, so a rectangle narrower than a letter still makes progress; the
        // small tolerance absorbs rounding in the summed advances.
        if (wrap && !space && i > begin && x + items[i].advance > width + 0.01f) {
            // With advances of 10 and a width of 80, "hello world" overflows at the 'r' (index 8).
            // The last break was the space at 5, so the line is [0, 6), 50 wide without its space,
            // and "wo" carries over with x = 20. With no break seen, the word is cut at i.
            size_t cut = lastBreak >= long(begin) ? size_t(lastBreak) + 1 : i;
            lines.push_back({begin, cut, cut, widthOf(begin, cut)});
            begin = cut;
            while (begin < i && (items[begin].cp == ' ' || items[begin].cp == '\t')) ++begin;
            x = 0;
            for (size_t j = begin; j < i; ++j) x += items[j].advance;
            lastBreak = -1;
        }
        x += items[i].advance;
        bool nextWide = i + 1 < items.size() && IsWide(items[i + 1].cp);
        bool nextNoBreak = i + 1 < items.size() && NoBreakBefore(items[i + 1].cp);
        if (space || ((IsWide(cp) || nextWide) && !nextNoBreak)) lastBreak = long(i);
    }
    // Pushed even when empty, so there is at least one line: empty text, or text ending in a
    // newline, still gets a baseline and a caret.
    lines.push_back({begin, items.size(), items.size(), widthOf(begin, items.size())});

    // The anchors are listed in rows of three: MiddleRight is 5, so h = 2 (right) and v = 1
    // (middle).
    int h = int(alignment) % 3, v = int(alignment) / 3;
    float blockH = float(lines.size() - 1) * out.lineHeight + (out.ascent - out.descent);
    // The top edge of the block, measured upwards. For a height of 100 and a block of 40 it is
    // 100, 70 or 40 for upper, middle and lower.
    float top = v == 0 ? height : v == 1 ? (height + blockH) * 0.5f : blockH;
    float maxW = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& L = lines[li];
        float baseline = top - out.ascent - float(li) * out.lineHeight;
        // Whole screen pixels keep the letters crisp.
        baseline = std::round(baseline * ppc) / ppc;
        float pen = h == 0 ? 0 : h == 1 ? (width - L.width) * 0.5f : width - L.width;
        pen = std::round(pen * ppc) / ppc;
        out.baselines.push_back(baseline);
        maxW = std::max(maxW, L.width);
        for (size_t j = L.begin; j < L.end; ++j) {
            const Item& it = items[j];
            out.carets.push_back({it.byte, pen, int(li)});
            if (it.hasGlyph && it.glyph.w > 0 && it.cp != ' ') {
                TextLayout::Glyph g;
                g.position = {pen + it.glyph.xoff * k, baseline + it.glyph.yoff * k, it.glyph.w * k, it.glyph.h * k};
                g.atlasX = it.glyph.x;
                g.atlasY = it.glyph.y;
                g.atlasW = it.glyph.w;
                g.atlasH = it.glyph.h;
                out.glyphs.push_back(g);
            }
            pen += it.advance;
        }
        // The caret after the last character of the line (for the last line: the end of the text).
        size_t endByte = L.end < items.size() ? items[L.end].byte : text.size();
        // A wrapped line adds no end caret, because its end is the byte offset at which the next
        // line starts. A newline has an offset of its own, so the line before it does get one.
        if (li + 1 == lines.size() || L.next != L.end) out.carets.push_back({endByte, pen, int(li)});
    }
    out.size = {maxW, blockH};
    return out;
}

}  // namespace

void Text::SetText(std::string text) {
    text_ = std::move(text);
}

const TextLayout& Text::Layout(const Rect& rect, float ppc) {
    if (!(ppc > 0) || !std::isfinite(ppc)) ppc = 1;
    float size = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 1;
    // Compared in place, since every label asks every frame: a key made to compare would copy the text each time.
    const Key& k = key_;
    // The text is compared last, after the cheap fields. The font's generation is part of the key
    // because glyph places in the atlas belong to one generation.
    if (k.fontSize == size && k.lineSpacing == lineSpacing && k.minFontSize == minFontSize && k.width == rect.width &&
        k.height == rect.height && k.scale == ppc && k.alignment == int(alignment) && k.wrap == wrap &&
        k.bestFit == bestFit && k.generation == UIFont::Default().Generation() && k.text == text_)
        return layout_;
    layout_ = DoLayout(text_, size, lineSpacing, wrap, alignment, rect.width, rect.height, ppc);
    if (bestFit) {
        // The floor never exceeds the set size, so best fit only shrinks. From 48 the tries are
        // 48, 44.16, about 40.6 and so on; the last is exactly the floor, kept even if it does not
        // fit.
        float floor = std::max(1.0f, std::min(minFontSize, size));
        while (size > floor && (layout_.size.x > rect.width + 0.5f || layout_.size.y > rect.height + 0.5f)) {
            size = std::max(floor, size * 0.92f);
            layout_ = DoLayout(text_, size, lineSpacing, wrap, alignment, rect.width, rect.height, ppc);
        }
    }
    // Stores the size asked for, not the shrunk `size`; otherwise a best-fit label would miss the
    // cache every frame.
    key_ = {text_,
            std::isfinite(fontSize) && fontSize > 0 ? fontSize : 1,
            lineSpacing,
            minFontSize,
            rect.width,
            rect.height,
            ppc,
            int(alignment),
            wrap,
            bestFit,
            UIFont::Default().Generation()};
    return layout_;
}

void Text::WarmGlyphs(float ppc) {
    UIFont& font = UIFont::Default();
    if (!font.Loaded() || !(ppc > 0) || !std::isfinite(ppc)) return;
    float size = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 1;
    // Laid out in its rectangle now, a label that does not fit at its size has its glyphs at the size it shows at.
    if (!text_.empty()) Layout(UIRect::RectOf(GetTransform()), ppc);
    // The set size and the size the last layout used, which differ when best fit shrank the text.
    // Both are warmed, since a shorter text may later fit at the full size.
    int sizes[2] = {RasterSize(size, ppc), RasterSize(layout_.fontSize > 0 ? layout_.fontSize : size, ppc)};
    for (int px : sizes)
        for (std::string_view s : {std::string_view(text_), kNumberGlyphs, std::string_view(extraGlyphs)})
            for (size_t i = 0; i < s.size();) {
                uint32_t cp = NextCodepoint(s, i);
                if (cp != '\n' && cp != '\r') font.GetGlyph(cp == '\t' ? ' ' : cp, px);
            }
}

Vec2 Text::PreferredSize() {
    TextLayout l = DoLayout(text_, fontSize > 0 ? fontSize : 1, lineSpacing, false, alignment, 1e9f, 0, 1);
    return l.size;
}

// Whatever Populate reads from the label's own fields has to be added here, or the UI system would
// keep replaying quads made from the old value. The rectangle, scale and tint are added by
// UISystem::DescribeNode.
void Text::DescribeLook(UILookBytes& out) {
    out.AddText(text_);
    out.Add(fontSize);
    out.Add(alignment);
    out.Add(lineSpacing);
    out.Add(wrap);
    out.Add(bestFit);
    out.Add(minFontSize);
    out.Add(outlineWidth);
    out.Add(outlineColor);
    out.Add(color);
}

void Text::Populate(UIQuadSink& sink, const Rect& rect, Color tint, float ppc) {
    if (text_.empty()) return;
    const TextLayout& L = Layout(rect, ppc);
    UIFont& font = UIFont::Default();
    if (!font.Loaded() || L.glyphs.empty()) return;
    TextureId atlas = font.Atlas();
    float aw = float(font.AtlasWidth()), ah = float(font.AtlasHeight());
    auto emit = [&](Vec2 offset, Color c) {
        for (const auto& g : L.glyphs) {
            Rect p{rect.x + g.position.x + offset.x, rect.y + g.position.y + offset.y, g.position.width,
                   g.position.height};
            Rect uv{g.atlasX / aw, g.atlasY / ah, g.atlasW / aw, g.atlasH / ah};
            sink.Quad(atlas, p, uv, c);
        }
    };
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    if (outlineWidth > 0) {
        // The outline's alpha is also multiplied by the text's own, so fading the letters fades
        // their outline with them.
        Color oc{outlineColor.r * tint.r, outlineColor.g * tint.g, outlineColor.b * tint.b,
                 outlineColor.a * tint.a * color.a};
        // Eight copies of the text, 45 degrees apart on a circle, form the outline; the letters go
        // on top afterwards. An outlined label therefore costs nine quads per glyph.
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * kPi / 4;
            emit({std::cos(a) * outlineWidth, std::sin(a) * outlineWidth}, oc);
        }
    }
    emit({}, c);
}

}  // namespace fw

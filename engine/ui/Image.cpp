/*
 * Turns an image's settings into textured quads: one for a simple picture, up to nine for a sliced
 * one. Populate first settles texture, region and borders, then fits the aspect ratio, works out
 * the filled part, and passes each quad through ClipQuad on its way to the sink. DescribeLook has
 * to list every field Populate reads, because quads are reused while those bytes stay the same; a
 * field added to one belongs in the other.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace fw {

namespace {

constexpr const char* kRoundName = "fw/ui-round";
constexpr int kRoundSize = 128;

// Cuts a quad to the part inside `keep`, moving its texture coordinates along.
bool ClipQuad(Rect& p, Rect& uv, const Rect& keep) {
    float x0 = std::max(p.x, keep.x), x1 = std::min(p.XMax(), keep.XMax());
    float y0 = std::max(p.y, keep.y), y1 = std::min(p.YMax(), keep.YMax());
    // Quads that only touch the kept area count as outside.
    if (x1 <= x0 || y1 <= y0) return false;
    if (p.width > 0) {
        // Cutting a quad from 0..100 down to 0..40 takes u from 0..1 to 0..0.4, so the picture is
        // cropped, not squeezed.
        float u0 = uv.x + (x0 - p.x) / p.width * uv.width, u1 = uv.x + (x1 - p.x) / p.width * uv.width;
        uv.x = u0;
        uv.width = u1 - u0;
    }
    if (p.height > 0) {
        // Texture rows run top-down while positions run bottom-up.
        float v0 = uv.y + (p.YMax() - y1) / p.height * uv.height;
        // Keeping the bottom quarter of a quad of height 100 gives v from 0.75 to 1, the last rows
        // of the texture.
        float v1 = uv.y + (p.YMax() - y0) / p.height * uv.height;
        uv.y = v0;
        uv.height = v1 - v0;
    }
    p = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

// Built on first use and again when the store no longer holds it under this name, so the id can
// change between calls.
TextureId Image::RoundTexture() {
    static TextureId id = 0;
    if (id) {
        const TextureInfo* info = TextureStore::Info(id);
        if (info && info->name == kRoundName) return id;
    }
    std::vector<uint8_t> px(size_t(kRoundSize) * kRoundSize * 4);
    float r = kRoundSize * 0.5f;
    for (int y = 0; y < kRoundSize; ++y)
        for (int x = 0; x < kRoundSize; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // Alpha falls from 1 to 0 across one pixel at the rim: with radius 64, a distance of
            // 63.5 gives 1, 64 gives 0.5 and 64.5 gives 0.
            float a = Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f);
            uint8_t* p = &px[(size_t(y) * kRoundSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255 + 0.5f);
        }
    id = TextureStore::Create(kRoundName, kRoundSize, kRoundSize, std::move(px), true);
    return id;
}

void Image::DescribeLook(UILookBytes& out) {
    out.Add(color);
    out.Add(sprite.texture);
    out.Add(sprite.region);
    out.Add(sprite.sizePixels);
    out.Add(type);
    out.Add(border);
    out.Add(borderScale);
    out.Add(cornerRadius);
    out.Add(preserveAspect);
    out.Add(fillMethod);
    out.Add(fillAmount);
    out.Add(fillFromEnd);
    // Same condition as in Populate. If the disc was made again under another id, the bytes differ
    // and quads naming the old id are not reused.
    if (sprite.texture == kWhiteTexture && cornerRadius > 0) out.Add(RoundTexture());
}

void Image::Populate(UIQuadSink& sink, const Rect& rectIn, Color tint, float /*ppc*/) {
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    if (c.a <= 0 || rectIn.width <= 0 || rectIn.height <= 0) return;

    TextureId tex = sprite.texture;
    Rect region = sprite.region;
    Vec2 spritePx = sprite.sizePixels;
    Border b = border;
    float bscale = borderScale;
    Type t = type;
    bool flat = tex == kWhiteTexture;
    if (flat && cornerRadius > 0) {
        // A rounded flat colour is the soft disc sliced so its quarters become the corners.
        tex = RoundTexture();
        region = {0, 0, 1, 1};
        spritePx = {float(kRoundSize), float(kRoundSize)};
        float half = kRoundSize * 0.5f;
        b = {half, half, half, half};
        // The border is half the disc, 64 pixels, so a radius of 16 gives a scale of 0.25 and
        // corners of 16 canvas pixels. The middle slices get no texture width and stretch the
        // disc's centre line.
        bscale = cornerRadius / half;
        t = Type::Sliced;
    }

    Rect rect = rectIn;
    if (t == Type::Simple && preserveAspect && !flat && spritePx.x > 0 && spritePx.y > 0) {
        // A 200x100 sprite in a 300x100 rectangle wants 2 and has 3, so it becomes 200 wide and
        // moves right by 50.
        float want = spritePx.x / spritePx.y, have = rect.width / rect.height;
        if (have > want) {
            float w = rect.height * want;
            rect.x += (rect.width - w) * 0.5f;
            rect.width = w;
        } else {
            float h = rect.width / want;
            rect.y += (rect.height - h) * 0.5f;
            rect.height = h;
        }
    }

    // The fill keeps part of the rectangle; a non-number shows nothing rather than everything.
    Rect keep = rect;
    if (fillMethod != FillMethod::None) {
        float f = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0;
        if (f <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            keep.width = rect.width * f;
            if (fillFromEnd) keep.x = rect.XMax() - keep.width;
        } else {
            keep.height = rect.height * f;
            if (fillFromEnd) keep.y = rect.YMax() - keep.height;
        }
    }

    auto emit = [&](Rect p, Rect uv) {
        if (ClipQuad(p, uv, keep)) sink.Quad(tex, p, uv, c);
    };

    // Without a sprite size the slice coordinates below would divide by zero, so the whole region
    // is drawn as one quad.
    if (t == Type::Simple || spritePx.x <= 0 || spritePx.y <= 0) {
        emit(rect, region);
        return;
    }

    // Nine slices: corners keep their size (shrunk together when the rectangle is too small for them).
    float l = b.left * bscale, r = b.right * bscale, bo = b.bottom * bscale, tp = b.top * bscale;
    if (l + r > rect.width && l + r > 0) {
        // Borders of 30 and 30 in a width of 40 shrink to 20 each and leave no middle column.
        // Width and height shrink independently.
        float k = rect.width / (l + r);
        l *= k;
        r *= k;
    }
    if (bo + tp > rect.height && bo + tp > 0) {
        float k = rect.height / (bo + tp);
        bo *= k;
        tp *= k;
    }
    float xs[4] = {rect.x, rect.x + l, rect.XMax() - r, rect.XMax()};
    float ys[4] = {rect.y, rect.y + bo, rect.YMax() - tp, rect.YMax()};
    // Texture units per sprite pixel: a 200-pixel sprite covering half the texture's width has
    // 0.0025, so a 20-pixel border spans 0.05.
    float du = region.width / spritePx.x, dv = region.height / spritePx.y;
    float us[4] = {region.x, region.x + b.left * du, region.x + region.width - b.right * du, region.x + region.width};
    // v runs down the texture: the sprite's top row is at region.y.
    float vs[4] = {region.y + region.height, region.y + region.height - b.bottom * dv, region.y + b.top * dv, region.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect p{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (p.width <= 0 || p.height <= 0) continue;
            // Row 0 is the bottom one; vs falls as j rises, so vs[j + 1] is the slice's top edge
            // and the height stays positive.
            Rect uv{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            emit(p, uv);
        }
}

}  // namespace fw

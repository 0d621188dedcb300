/*
 * Turns a sprite on a scene object into textured quads. Corners applies size, pivot, flips and
 * pose to get four world points; Bounds takes them at the simulated pose, OutsideView and Draw at
 * the drawn one. OutsideView leaves its corners behind for the next Draw, which uses them once, so
 * the object must not move between the two calls. Draw emits one quad when the texture scale is 1
 * or -1 on both axes, and otherwise one quad per repeat of the picture.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextureCells.h"
#include "engine/scene/Log.h"

namespace fw {

void SpriteRenderer::SetTextureScale(Vec2 s) {
    if (!AllFinite(s)) {
        Log::Warning("Sprite texture scale must be finite; keeping the old one on " + Owner().Path());
        return;
    }
    textureScale_ = s;
}

Vec2 SpriteRenderer::DrawnSize() const {
    Vec2 s = SpriteSize();
    Vec3 ls = GetTransform().LossyScale();
    return {std::fabs(s.x * ls.x), std::fabs(s.y * ls.y)};
}

void SpriteRenderer::Corners(Vec2 out[4], bool drawn) const {
    Vec3 pos, sc;
    Quat rot;
    GetTransform().WorldPose(drawn, pos, rot, sc);
    Vec2 size = SpriteSize();
    float x0 = -sprite_.pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -sprite_.pivot.y * size.y, y1 = y0 + size.y;
    // Flipping mirrors about the pivot, which is the local origin.
    float fx = flipX_ ? -sc.x : sc.x, fy = flipY_ ? -sc.y : sc.y;
    // World steps for one local unit along each side of the picture. With size.x 2 and pivot.x
    // 0.25, x runs from -0.5 to 1.5. Only x and y of the rotated steps are used below, so a tilt
    // out of the plane shortens the picture.
    Vec3 ax = rot * Vec3{fx, 0, 0};
    Vec3 ay = rot * Vec3{0, fy, 0};
    auto at = [&](float x, float y) { return Vec2{pos.x + ax.x * x + ay.x * y, pos.y + ax.y * x + ay.y * y}; };
    out[0] = at(x0, y0);
    out[1] = at(x1, y0);
    out[2] = at(x1, y1);
    out[3] = at(x0, y1);
}

namespace {
Rect BoundsOf(const Vec2 c[4]) {
    float xa = c[0].x, xb = xa, ya = c[0].y, yb = ya;
    for (int i = 1; i < 4; ++i) {
        xa = std::min(xa, c[i].x);
        xb = std::max(xb, c[i].x);
        ya = std::min(ya, c[i].y);
        yb = std::max(yb, c[i].y);
    }
    return {xa, ya, xb - xa, yb - ya};
}
}  // namespace

Rect SpriteRenderer::Bounds() const {
    if (!sprite_.Valid()) {
        Vec3 p = GetTransform().Position();
        return {p.x, p.y, 0, 0};
    }
    Vec2 c[4];
    Corners(c, false);
    return BoundsOf(c);
}

bool SpriteRenderer::OutsideView(const Rect& view) const {
    if (!sprite_.Valid()) return true;
    Corners(corners_, true);
    cornersFresh_ = true;
    return !BoundsOf(corners_).Overlaps(view);
}

void SpriteRenderer::Draw(DrawList& list, const DrawContext&) {
    // Read and cleared ahead of the early returns, so a skipped draw can't leave old corners for a
    // later Draw that had no OutsideView before it.
    bool fresh = cornersFresh_;
    cornersFresh_ = false;
    if (!sprite_.Valid() || color_.a <= 0) return;
    Vec2 c[4];
    if (fresh)
        std::copy(corners_, corners_ + 4, c);
    else
        Corners(c, true);
    if (!AllFinite(c[0]) || !AllFinite(c[2])) return;
    Vertex2D proto{};
    DrawList::PackColor(color_, proto);
    const Rect& rg = sprite_.region;
    // A picture that tiles reaches half a texel past its edges on the axes it tiles along (into the atlas gutter,
    // which holds its opposite edge), so strips laid edge to edge overlap instead of leaving a hairline gap.
    Vec2 gx = sprite_.tileX ? (c[1] - c[0]) * (0.5f / sprite_.sizePixels.x) : Vec2{};
    Vec2 gy = sprite_.tileY ? (c[3] - c[0]) * (0.5f / sprite_.sizePixels.y) : Vec2{};
    // The same half texel as a fraction of the picture: 64 pixels give 0.5 / 64 = 0.0078125.
    // Position and coordinate grow by the same share, so the picture keeps its scale.
    float du = sprite_.tileX ? 0.5f / sprite_.sizePixels.x : 0, dv = sprite_.tileY ? 0.5f / sprite_.sizePixels.y : 0;

    if (std::fabs(textureScale_.x) == 1 && std::fabs(textureScale_.y) == 1) {
        float fu0 = -du, fu1 = 1 + du, fv0 = -dv, fv1 = 1 + dv;  // picture fractions, v from the bottom
        // Mirroring swaps coordinates only. The half texel is already added, so it stays on the
        // outer ends.
        if (textureScale_.x < 0) std::swap(fu0, fu1);
        if (textureScale_.y < 0) std::swap(fv0, fv1);
        float u0 = rg.x + fu0 * rg.width, u1 = rg.x + fu1 * rg.width;
        float vb = rg.y + (1 - fv0) * rg.height, vt = rg.y + (1 - fv1) * rg.height;  // texture rows run downward
        Vec2 p[4] = {c[0] - gx - gy, c[1] + gx - gy, c[2] + gx + gy, c[3] - gx + gy};
        Vertex2D* v = list.AddQuads(sprite_.texture, 1);
        const float uv[4][2] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
        for (int i = 0; i < 4; ++i) {
            v[i] = proto;
            v[i].x = p[i].x;
            v[i].y = p[i].y;
            v[i].u = uv[i][0];
            v[i].v = uv[i][1];
        }
        return;
    }

    // Repeats: one quad per repeat, each mapped onto the picture's region, so atlas neighbours never show.
    TextureCells cx(textureScale_.x), cy(textureScale_.y);
    // A scale of (2.5, 1) gives 3 × 1 quads, the last one covering 0.8..1 of the width with the
    // picture's left half.
    size_t quads = cx.Count() * cy.Count();
    if (quads == 0) return;
    Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
    // How far the shape's outer edges reach past the picture (see above), in picture fractions per cell end.
    auto reach = [](float s, float f0, float f1, float d) {
        // The push follows the way the coordinate runs: a mirrored cell going from 1 to 0 starts
        // at 1 + d. A scale of 0 has f0 == f1 and gets no push.
        float dir = f1 > f0 ? 1.0f : (f1 < f0 ? -1.0f : 0.0f);
        return s == 0 ? -d * dir : (s == 1 ? d * dir : 0.0f);
    };
    size_t done = 0;
    while (done < quads) {
        size_t batch = std::min(quads - done, DrawList::kMaxBatchVertices / 4);
        Vertex2D* v = list.AddQuads(sprite_.texture, batch);
        for (size_t q = 0; q < batch; ++q, ++done, v += 4) {
            // Cells go row by row from the bottom left: with 3 columns, quad 4 is column 1 of row
            // 1.
            const TextureCells::Cell& a = cx.At(done % cx.Count());
            const TextureCells::Cell& b = cy.At(done / cx.Count());
            const float s[4][2] = {{a.s0, b.s0}, {a.s1, b.s0}, {a.s1, b.s1}, {a.s0, b.s1}};
            const float f[4][2] = {{a.f0, b.f0}, {a.f1, b.f0}, {a.f1, b.f1}, {a.f0, b.f1}};
            for (int i = 0; i < 4; ++i) {
                float sx = s[i][0], sy = s[i][1];
                Vec2 p = c[0] + ex * sx + ey * sy;
                // Exact comparison works because the first cell starts at exactly 0 and the last
                // ends at exactly 1; seams between repeats are not pushed out.
                if (sx == 0) p -= gx;
                if (sx == 1) p += gx;
                if (sy == 0) p -= gy;
                if (sy == 1) p += gy;
                float fu = f[i][0] + reach(sx, a.f0, a.f1, du), fv = f[i][1] + reach(sy, b.f0, b.f1, dv);
                v[i] = proto;
                v[i].x = p.x;
                v[i].y = p.y;
                v[i].u = rg.x + fu * rg.width;
                v[i].v = rg.y + (1 - fv) * rg.height;
            }
        }
    }
}

}  // namespace fw

/*
 * Draws a polyline as a ribbon of quads. Draw projects the stored points to 2D, gives each a width
 * and colour by its share of the line's length, and hands them to AddStrip. AddStrip drops
 * unusable points, turns the rest into cross-sections (one or more per point, depending on the
 * corner), and joins neighbouring cross-sections through EmitPair, with EmitCap closing the ends
 * if asked. The setters leave the line unchanged when they refuse a value, and report it through
 * Refuse.
 */
#include "engine/render/LineRenderer.h"

#include <cmath>

#include "engine/render/TextureCells.h"
#include "engine/scene/Log.h"

namespace fw {

namespace {

// One cross-section of the ribbon: its two edges lie at centre + offset and centre - offset. A
// corner may yield several stations with the same centre and u, differing only in offset.
struct Station {
    Vec2 centre;
    Vec2 offset;  // half the width, toward the +normal side
    Color color;
    float u;  // texture coordinate along the strip
};

Vec2 Rotate(Vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 Perp(Vec2 d) {
    return {-d.y, d.x};
}

// A miter longer than this many half-widths is cut off (bevelled) rather than drawn as a spike.
constexpr float kMiterLimit = 3.0f;
constexpr float kRoundStep = kPi / 8;

// Fills the stretch between two stations with a grid of cells. In each cell, s0..s1 is the part of
// the quad covered and f0..f1 the part of the picture's region shown there, so positions and
// colours are interpolated by s and texture coordinates by f.
void EmitPair(DrawList& list, TextureId tex, const Rect& rg, const Station& a, const Station& b, bool textured,
              const std::vector<TextureCells::Cell>& rows) {
    std::vector<TextureCells::Cell> cols;
    if (textured)
        cols = TextureCells::Split(a.u, b.u);
    else
        cols.push_back({0, 1, 0, 0});
    if (cols.empty()) return;
    Vertex2D* v = list.AddQuads(tex, cols.size() * rows.size());
    if (!v) return;
    for (const auto& col : cols) {
        Vec2 c0 = a.centre + (b.centre - a.centre) * col.s0, c1 = a.centre + (b.centre - a.centre) * col.s1;
        Vec2 o0 = a.offset + (b.offset - a.offset) * col.s0, o1 = a.offset + (b.offset - a.offset) * col.s1;
        Color k0 = Lerp(a.color, b.color, col.s0), k1 = Lerp(a.color, b.color, col.s1);
        float u0 = rg.x + col.f0 * rg.width, u1 = rg.x + col.f1 * rg.width;
        for (const auto& row : rows) {
            // Maps 0..1 across the strip to -1..1 half-widths: 0 is the edge at centre - offset, 1
            // the edge at centre + offset.
            float r0 = row.s0 * 2 - 1, r1 = row.s1 * 2 - 1;
            // v runs downward in the region, so f = 0 gives its bottom edge (rg.y + height) and f
            // = 1 its top.
            float vb = rg.y + (1 - row.f0) * rg.height, vt = rg.y + (1 - row.f1) * rg.height;
            Vec2 p[4] = {c0 + o0 * r0, c1 + o1 * r0, c1 + o1 * r1, c0 + o0 * r1};
            float uv[4][2] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
            Color k[4] = {k0, k1, k1, k0};
            for (int i = 0; i < 4; ++i) {
                v[i].x = p[i].x;
                v[i].y = p[i].y;
                v[i].u = uv[i][0];
                v[i].v = uv[i][1];
                DrawList::PackColor(k[i], v[i]);
            }
            v += 4;
        }
    }
}

// A half disc closing an end of the strip: from +n round through `back` to −n.
void EmitCap(DrawList& list, TextureId tex, const Rect& rg, Vec2 centre, Vec2 offset, float sweep, Color color, float u,
             bool textured) {
    constexpr int kSteps = 8;
    Vertex2D v[kSteps + 2];
    uint16_t idx[kSteps * 3];
    // Every cap vertex shares one texture coordinate, so the cap takes a single picture colour
    // from mid-height. Subtracting the floor wraps u into the picture: 2.25 and -1.75 both read a
    // quarter of the way along.
    float tu = textured ? rg.x + (u - std::floor(u)) * rg.width : 0;
    float tv = textured ? rg.y + 0.5f * rg.height : 0;
    // Vertex 0 is the hub of a fan and vertices 1..9 lie on the rim, the first at `offset` and the
    // last turned by the full sweep.
    for (int i = 0; i <= kSteps + 1; ++i) {
        Vec2 p = i == 0 ? centre : centre + Rotate(offset, sweep * float(i - 1) / kSteps);
        v[i].x = p.x;
        v[i].y = p.y;
        v[i].u = tu;
        v[i].v = tv;
        DrawList::PackColor(color, v[i]);
    }
    for (int i = 0; i < kSteps; ++i) {
        idx[i * 3] = 0;
        idx[i * 3 + 1] = uint16_t(i + 1);
        idx[i * 3 + 2] = uint16_t(i + 2);
    }
    list.AddTriangles(tex, v, kSteps + 2, idx, kSteps * 3);
}

}  // namespace

void AddStrip(DrawList& list, const std::vector<StripPoint>& in, const StripStyle& st) {
    thread_local std::vector<StripPoint> pts;
    thread_local std::vector<float> along;
    thread_local std::vector<Station> stations;
    pts.clear();
    for (const StripPoint& p : in) {
        if (!AllFinite(p.position) || !std::isfinite(p.width)) continue;
        // Measured against the last point kept, not the last one read. This also guarantees that
        // neighbouring points differ, which the direction of each segment below depends on.
        if (!pts.empty() && Distance(pts.back().position, p.position) < 1e-5f) continue;
        pts.push_back(p);
    }
    if (pts.size() < 2) return;

    along.assign(pts.size(), 0);
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Distance(pts[i - 1].position, pts[i].position);
    float total = along.back();
    bool textured = st.sprite && st.sprite->Valid();
    TextureId tex = textured ? st.sprite->texture : kWhiteTexture;
    Rect rg = textured ? st.sprite->region : Rect{0, 0, 1, 1};
    // Points at distances 0, 5 and 11 get u = 0, 5/11 and 1 when stretched, or 0, 5 and 11 when
    // tiled, before the scale.
    auto uAt = [&](size_t i) {
        float a = st.textureMode == LineTextureMode::Tile ? along[i] : (total > 0 ? along[i] / total : 0);
        return a * st.textureScale.x;
    };

    stations.clear();
    size_t n = pts.size();
    auto dir = [&](size_t i) { return (pts[i + 1].position - pts[i].position).Normalized(); };
    for (size_t i = 0; i < n; ++i) {
        float hw = std::fmax(pts[i].width, 0.0f) * 0.5f;
        Vec2 c = pts[i].position;
        Color col = pts[i].color;
        float u = uAt(i);
        if (i == 0 || i == n - 1) {
            // An end point has only one segment; for the last point that is n - 2, since dir(i)
            // reads point i + 1.
            Vec2 nrm = Perp(dir(i == 0 ? 0 : n - 2));
            stations.push_back({c, nrm * hw, col, u});
            continue;
        }
        Vec2 din = dir(i - 1), dout = dir(i);
        Vec2 nin = Perp(din), nout = Perp(dout);
        // Signed turn from cross and dot product, positive for a left turn.
        float turn = std::atan2(din.x * dout.y - din.y * dout.x, Dot(din, dout));
        if (st.roundJoins && std::fabs(turn) > kRoundStep * 0.5f) {
            // Steps of at most 22.5 degrees: a 60 degree turn takes 3 steps, hence four stations
            // 20 degrees apart.
            int steps = int(std::ceil(std::fabs(turn) / kRoundStep));
            for (int k = 0; k <= steps; ++k) stations.push_back({c, Rotate(nin, turn * float(k) / steps) * hw, col, u});
            continue;
        }
        Vec2 m = nin + nout;
        float ml = m.Length();
        // When the line doubles back the two normals nearly cancel and leave no usable bisector,
        // so the bevel below handles it.
        if (ml > 1e-3f) {
            m = m / ml;
            float cosHalf = Dot(m, nin);
            if (cosHalf > 1.0f / kMiterLimit) {
                // Lengthening the bisector by 1 / cosHalf keeps both segments at full width: a
                // right-angle turn has cosHalf of about 0.707, so the offset is about 1.41
                // half-widths.
                stations.push_back({c, m * (hw / cosHalf), col, u});
                continue;
            }
        }
        stations.push_back({c, nin * hw, col, u});
        stations.push_back({c, nout * hw, col, u});
    }

    std::vector<TextureCells::Cell> rows =
        textured ? TextureCells(st.textureScale.y).Cells() : std::vector<TextureCells::Cell>{{0, 1, 0, 1}};
    if (st.roundCaps) {
        const Station& s = stations.front();
        EmitCap(list, tex, rg, s.centre, s.offset, kPi, s.color, s.u, textured);
    }
    for (size_t i = 0; i + 1 < stations.size(); ++i)
        EmitPair(list, tex, rg, stations[i], stations[i + 1], textured, rows);
    if (st.roundCaps) {
        const Station& s = stations.back();
        // Starting from -offset makes the same counter-clockwise half turn bulge forward:
        // travelling along +x, it goes from -y through +x to +y.
        EmitCap(list, tex, rg, s.centre, -s.offset, kPi, s.color, s.u, textured);
    }
}

// --- LineRenderer --------------------------------------------------------------------------------------------

void LineRenderer::Refuse(const char* what) const {
    if (warned_) return;
    warned_ = true;
    Log::Warning(std::string("Line on ") + Owner().Path() + ": " + what);
}

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Refuse("a point count cannot be negative");
        return;
    }
    positions_.resize(size_t(count));
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index < 0 || index >= int(positions_.size())) {
        Refuse("point index out of range");
        return;
    }
    positions_[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= int(positions_.size())) {
        Refuse("point index out of range");
        return {};
    }
    return positions_[size_t(index)];
}

Vec3 LineRenderer::WorldPosition(int index) const {
    Vec3 p = GetPosition(index);
    return worldSpace_ ? p : GetTransform().TransformPoint(p);
}

void LineRenderer::SetStartWidth(float w) {
    if (!std::isfinite(w) || w < 0) {
        Refuse("a width must be a finite number, 0 or more");
        return;
    }
    startWidth_ = w;
}

void LineRenderer::SetEndWidth(float w) {
    if (!std::isfinite(w) || w < 0) {
        Refuse("a width must be a finite number, 0 or more");
        return;
    }
    endWidth_ = w;
}

void LineRenderer::SetTextureScale(Vec2 s) {
    if (!material_.SetTextureScale(Material::kMainTex, s)) Refuse("a texture scale must be finite");
}

void LineRenderer::Draw(DrawList& list, const DrawContext&) {
    if (positions_.size() < 2 || tint_.a <= 0) return;
    Vec3 pos, sc;
    Quat rot;
    if (!worldSpace_) GetTransform().DrawnWorld(pos, rot, sc);
    scratch_.resize(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        Vec3 p = worldSpace_ ? positions_[i] : pos + rot * Scale(sc, positions_[i]);
        // z is dropped only after the transform, so the lengths below are those seen in the x-y
        // plane.
        scratch_[i].position = p.XY();
    }
    float total = 0;
    for (size_t i = 1; i < scratch_.size(); ++i) total += Distance(scratch_[i - 1].position, scratch_[i].position);
    float run = 0;
    for (size_t i = 0; i < scratch_.size(); ++i) {
        if (i > 0) run += Distance(scratch_[i - 1].position, scratch_[i].position);
        // Share of length, not of point count: with segments of 1 and 3, the middle point has f =
        // 0.25, so widths 0.1 to 0.5 give it 0.2. A line of zero length keeps the start values.
        float f = total > 0 ? run / total : 0;
        scratch_[i].width = Lerp(startWidth_, endWidth_, f);
        scratch_[i].color = Multiply(Lerp(startColor_, endColor_, f), tint_);
    }
    StripStyle st;
    st.sprite = textured_ ? &sprite_ : nullptr;
    st.textureScale = TextureScale();
    st.textureMode = textureMode_;
    st.roundJoins = roundJoins_;
    st.roundCaps = roundCaps_;
    AddStrip(list, scratch_, st);
}

}  // namespace fw

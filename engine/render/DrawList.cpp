/*
 * Collects textured triangles into three growing arrays: vertices, 16-bit indices, and commands,
 * each a run of indices with one texture and clip. The add functions get a command from CommandFor
 * before they write, because it measures the arrays as they stand, and then append their data and
 * raise its indexCount. Indices count from the command's baseVertex, so one list can hold more
 * vertices than 16 bits can number. The clip is state that later additions pick up. The matrix
 * makers stand apart and touch no list.
 */
#include "engine/render/DrawList.h"

#include <cmath>
#include <cstddef>

namespace fw {

// Scales and shifts each axis so that l and b land on -1, r and t on 1. With l = 0 and r = 800,
// m[0] is 0.0025 and m[12] is -1, so x = 800 gives 1. Opposite edges must differ, or the division
// has no finite result.
ViewMatrix ViewMatrix::Ortho(float l, float r, float b, float t) {
    ViewMatrix v;
    v.m[0] = 2.0f / (r - l);
    v.m[5] = 2.0f / (t - b);
    v.m[10] = -1.0f;
    v.m[12] = -(r + l) / (r - l);
    v.m[13] = -(t + b) / (t - b);
    return v;
}

// With 90 degrees and half-extents 2 by 1 around the origin, the point (0, 2) lands at clip (1,
// 0): the view's right is the list's up.
ViewMatrix ViewMatrix::OrthoAround(Vec2 c, float hw, float hh, float degrees) {
    // clip = scale · rotate(−angle) · (p − c)
    float a = -degrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    float sx = 1.0f / hw, sy = 1.0f / hh;
    ViewMatrix v;
    v.m[0] = sx * cs;
    v.m[1] = sy * sn;
    v.m[4] = -sx * sn;
    v.m[5] = sy * cs;
    v.m[10] = -1.0f;
    // The shift is built from the four terms above, so they must be set first; it takes c to clip
    // (0, 0).
    v.m[12] = -(v.m[0] * c.x + v.m[4] * c.y);
    v.m[13] = -(v.m[1] * c.x + v.m[5] * c.y);
    return v;
}

// The vectors keep their capacity, so a list refilled every frame soon stops allocating. The view
// is left as it was.
void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clipping_ = false;
}

// The number is a total from the start of the list, not room beyond what it already holds.
void DrawList::Reserve(size_t quads) {
    vertices_.reserve(quads * 4);
    indices_.reserve(quads * 6);
}

void DrawList::PackColor(Color c, Vertex2D& v) {
    // Adding 0.5 rounds to nearest where the cast alone would cut off: 0.5 becomes 128.
    auto q = [](float f) { return uint8_t(Clamp01(f) * 255.0f + 0.5f); };
    v.r = q(c.r);
    v.g = q(c.g);
    v.b = q(c.b);
    v.a = q(c.a);
}

// The reference points into commands_, so it holds only until the next command is pushed.
DrawList::Command& DrawList::CommandFor(TextureId texture, size_t vertexCount) {
    if (!commands_.empty()) {
        Command& last = commands_.back();
        bool sameClip = last.hasClip == clipping_ &&
                        (!clipping_ || (last.clip.x == clip_.x && last.clip.y == clip_.y &&
                                        last.clip.width == clip_.width && last.clip.height == clip_.height));
        // A full range of 65536 vertices has 65535 as its highest index, the largest a uint16_t
        // holds.
        bool fits = vertices_.size() + vertexCount - last.baseVertex <= kMaxBatchVertices;
        if (last.texture == texture && sameClip && fits) return last;
        // Another texture or clip keeps the vertex range while the indices still reach: the backend points its
        // vertex attributes once per range, not once per command.
        if (fits) {
            commands_.push_back({texture, uint32_t(indices_.size()), 0, last.baseVertex, clipping_, clip_});
            return commands_.back();
        }
    }
    commands_.push_back({texture, uint32_t(indices_.size()), 0, uint32_t(vertices_.size()), clipping_, clip_});
    return commands_.back();
}

void DrawList::AddTriangles(TextureId texture, const Vertex2D* vertices, size_t vertexCount, const uint16_t* indices,
                            size_t indexCount) {
    if (vertexCount == 0 || indexCount == 0 || vertexCount > kMaxBatchVertices) return;
    Command& cmd = CommandFor(texture, vertexCount);
    // Taken after CommandFor, which may have opened a new range; base is then 0.
    uint32_t base = uint32_t(vertices_.size()) - cmd.baseVertex;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    size_t first = indices_.size();
    indices_.resize(first + indexCount);
    uint16_t* out = indices_.data() + first;
    for (size_t i = 0; i < indexCount; ++i) {
        // An index outside the given vertices would reach another shape's vertices: draw it degenerate.
        uint32_t k = indices[i] < vertexCount ? indices[i] : 0;
        out[i] = uint16_t(base + k);
    }
    cmd.indexCount += uint32_t(indexCount);
}

// The pointer is good only until the list grows again, so fill the vertices before adding more.
// More than 16384 quads (65536 / 4) give null and add nothing.
Vertex2D* DrawList::AddQuads(TextureId texture, size_t quads) {
    if (quads == 0) return nullptr;
    size_t total = quads * 4;
    if (total > kMaxBatchVertices) return nullptr;
    Command& cmd = CommandFor(texture, total);
    uint32_t base = uint32_t(vertices_.size()) - cmd.baseVertex;
    size_t firstVertex = vertices_.size();
    vertices_.resize(firstVertex + total);
    size_t first = indices_.size();
    indices_.resize(first + quads * 6);
    uint16_t* out = indices_.data() + first;
    for (size_t q = 0; q < quads; ++q) {
        uint16_t b = uint16_t(base + q * 4);
        out[0] = b;
        out[1] = uint16_t(b + 1);
        out[2] = uint16_t(b + 2);
        out[3] = b;
        out[4] = uint16_t(b + 2);
        out[5] = uint16_t(b + 3);
        out += 6;
    }
    cmd.indexCount += uint32_t(quads * 6);
    return vertices_.data() + firstVertex;
}

void DrawList::AddQuad(TextureId texture, const Vec2 corners[4], const Vec2 uvs[4], Color color) {
    Vertex2D* v = AddQuads(texture, 1);
    Vertex2D packed{};
    PackColor(color, packed);
    for (int i = 0; i < 4; ++i) {
        v[i] = packed;
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].u = uvs[i].x;
        v[i].v = uvs[i].y;
    }
}

// Ranges are moved whole and their indices shifted: if the last range here holds 100 vertices and
// the incoming one fits behind them, index 3 becomes 103. The other list's view is not used.
void DrawList::Append(const DrawList& o) {
    const bool clipping = clipping_;
    const Rect clip = clip_;
    const size_t n = o.commands_.size();
    for (size_t c = 0; c < n;) {
        // One vertex range of the other list at a time: its commands share it.
        const uint32_t from = o.commands_[c].baseVertex;
        size_t end = c;
        while (end < n && o.commands_[end].baseVertex == from) ++end;
        const size_t to = end < n ? o.commands_[end].baseVertex : o.vertices_.size();
        const size_t count = to - from;
        const bool fits =
            !commands_.empty() && vertices_.size() + count - commands_.back().baseVertex <= kMaxBatchVertices;
        const uint32_t base = fits ? commands_.back().baseVertex : uint32_t(vertices_.size());
        const uint32_t shift = uint32_t(vertices_.size()) - base;
        vertices_.insert(vertices_.end(), o.vertices_.begin() + std::ptrdiff_t(from),
                         o.vertices_.begin() + std::ptrdiff_t(to));
        for (; c < end; ++c) {
            const Command& src = o.commands_[c];
            clipping_ = src.hasClip;
            clip_ = src.clip;
            Command* cmd = commands_.empty() ? nullptr : &commands_.back();
            bool sameClip = cmd && cmd->hasClip == clipping_ &&
                            (!clipping_ || (cmd->clip.x == clip_.x && cmd->clip.y == clip_.y &&
                                            cmd->clip.width == clip_.width && cmd->clip.height == clip_.height));
            // A freshly opened range has a base no earlier command has, so its first command is
            // always pushed.
            if (!cmd || cmd->baseVertex != base || cmd->texture != src.texture || !sameClip) {
                commands_.push_back({src.texture, uint32_t(indices_.size()), 0, base, clipping_, clip_});
                cmd = &commands_.back();
            }
            const size_t first = indices_.size();
            indices_.resize(first + src.indexCount);
            const uint16_t* in = o.indices_.data() + src.firstIndex;
            uint16_t* out = indices_.data() + first;
            for (uint32_t i = 0; i < src.indexCount; ++i) out[i] = uint16_t(in[i] + shift);
            cmd->indexCount += src.indexCount;
        }
    }
    // The loop borrowed the clip state for the copied commands; the caller's comes back here.
    clipping_ = clipping;
    clip_ = clip;
}

// Replaces any clip already set; the two are not intersected.
void DrawList::SetClip(Rect r) {
    clipping_ = true;
    clip_ = r;
}
void DrawList::NoClip() {
    clipping_ = false;
}

}  // namespace fw

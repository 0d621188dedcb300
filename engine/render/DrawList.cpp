#include "engine/render/DrawList.h"

namespace fw {

ViewMatrix ViewMatrix::Ortho(float l, float r, float b, float t) {
    ViewMatrix v;
    v.m[0] = 2.0f / (r - l);
    v.m[5] = 2.0f / (t - b);
    v.m[10] = -1.0f;
    v.m[12] = -(r + l) / (r - l);
    v.m[13] = -(t + b) / (t - b);
    return v;
}

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clipping_ = false;
}

void DrawList::PackColor(Color c, Vertex2D& v) {
    auto q = [](float f) { return uint8_t(Clamp01(f) * 255.0f + 0.5f); };
    v.r = q(c.r);
    v.g = q(c.g);
    v.b = q(c.b);
    v.a = q(c.a);
}

DrawList::Command& DrawList::CommandFor(TextureId texture) {
    if (!commands_.empty()) {
        Command& last = commands_.back();
        bool sameClip = last.hasClip == clipping_ &&
                        (!clipping_ || (last.clip.x == clip_.x && last.clip.y == clip_.y &&
                                        last.clip.width == clip_.width && last.clip.height == clip_.height));
        if (last.texture == texture && sameClip) return last;
    }
    commands_.push_back({texture, uint32_t(indices_.size()), 0, clipping_, clip_});
    return commands_.back();
}

void DrawList::AddTriangles(TextureId texture, const Vertex2D* vertices, size_t vertexCount, const uint16_t* indices,
                            size_t indexCount) {
    Command& cmd = CommandFor(texture);
    uint32_t base = uint32_t(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
    cmd.indexCount += uint32_t(indexCount);
}

void DrawList::AddQuad(TextureId texture, const Vec2 corners[4], const Vec2 uvs[4], Color color) {
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].u = uvs[i].x;
        v[i].v = uvs[i].y;
        PackColor(color, v[i]);
    }
    static const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(texture, v, 4, idx, 6);
}

void DrawList::SetClip(Rect r) {
    clipping_ = true;
    clip_ = r;
}
void DrawList::NoClip() { clipping_ = false; }

}  // namespace fw

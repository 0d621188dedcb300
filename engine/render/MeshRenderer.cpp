/*
 * Places a mesh in the world by its object's pose, measures its box there, and hands its triangles
 * to the draw list as one indexed batch. The mesh comes from the MeshFilter on the same object and
 * is looked up on each call, so nothing here holds on to it. Draw checks the triangle list again
 * when the mesh's version changes, and reuses its vertex and index buffers from frame to frame.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Log.h"

namespace fw {

Rect MeshRenderer::Bounds() const {
    return BoundsAt(false);
}

Rect MeshRenderer::BoundsAt(bool drawn) const {
    Vec3 pos, sc;
    Quat rot;
    // The flag chooses the pose: Bounds passes false, while OutsideView passes true so that
    // culling goes by the drawn pose.
    GetTransform().WorldPose(drawn, pos, rot, sc);
    const MeshFilter* mf = GetComponent<MeshFilter>();
    if (!mf || mf->GetMesh().Vertices().empty()) return {pos.x, pos.y, 0, 0};
    bool first = true;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const Vec3& v : mf->GetMesh().Vertices()) {
        Vec3 w = pos + rot * Scale(sc, v);
        // The first vertex sets all four edges; starting from 0 would stretch the box to the world
        // origin.
        if (first) {
            x0 = x1 = w.x;
            y0 = y1 = w.y;
            first = false;
        }
        x0 = std::min(x0, w.x);
        x1 = std::max(x1, w.x);
        y0 = std::min(y0, w.y);
        y1 = std::max(y1, w.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool MeshRenderer::OutsideView(const Rect& view) const {
    Rect b = BoundsAt(true);
    // A flat line of a mesh still overlaps when it lies across the view.
    b.width = std::max(b.width, 1e-4f);
    b.height = std::max(b.height, 1e-4f);
    return !b.Overlaps(view);
}

void MeshRenderer::Draw(DrawList& list, const DrawContext&) {
    const MeshFilter* mf = GetComponent<MeshFilter>();
    if (!mf || color_.a <= 0) return;
    const Mesh& mesh = mf->GetMesh();
    const auto& verts = mesh.Vertices();
    const auto& tris = mesh.Triangles();
    if (verts.empty() || tris.size() < 3) return;
    if (mesh.Version() != checkedVersion_) {
        checkedVersion_ = mesh.Version();
        bool valid = mesh.TrianglesValid() && verts.size() <= DrawList::kMaxBatchVertices;
        // Warns when a mesh turns from valid to invalid; further broken versions stay quiet until
        // a valid one has been seen.
        if (!valid && meshValid_)
            Log::Warning("Mesh on " + Owner().Path() +
                         " has triangles that name missing vertices (or too many vertices); drawing the rest");
        meshValid_ = valid;
    }
    // The indices are narrowed to 16 bits below and the mesh goes out as a single batch, so a
    // larger mesh is not drawn.
    if (verts.size() > DrawList::kMaxBatchVertices) return;

    Vec3 pos, sc;
    Quat rot;
    GetTransform().DrawnWorld(pos, rot, sc);
    bool textured = sprite_.Valid();
    TextureId tex = textured ? sprite_.texture : kWhiteTexture;
    const Rect& rg = sprite_.region;
    const auto& uv = mesh.UV();
    // With a different count, every vertex takes (0, 0), the bottom-left of the picture.
    bool hasUV = uv.size() == verts.size();

    Vertex2D proto{};
    DrawList::PackColor(color_, proto);
    vertices_.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        Vec3 w = pos + rot * Scale(sc, verts[i]);
        Vertex2D& v = vertices_[i];
        v = proto;
        v.x = w.x;
        v.y = w.y;
        Vec2 c = hasUV ? uv[i] : Vec2{};
        v.u = textured ? rg.x + c.x * rg.width : 0;
        // Mesh coordinates run upwards but the region runs downwards: with region y 0.25 and
        // height 0.5, c.y = 1 gives 0.25 and c.y = 0 gives 0.75.
        v.v = textured ? rg.y + (1 - c.y) * rg.height : 0;
    }
    indices_.clear();
    int count = int(verts.size());
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        indices_.push_back(uint16_t(a));
        indices_.push_back(uint16_t(b));
        indices_.push_back(uint16_t(c));
    }
    list.AddTriangles(tex, vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
}

}  // namespace fw

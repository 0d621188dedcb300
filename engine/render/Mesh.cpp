/*
 * Stores a mesh's vertices, texture coordinates, triangle indices and normals, and stamps a new
 * version number on each change. The setters take their arrays as given, without comparing them
 * with one another, so TrianglesValid and RecalculateNormals test the indices themselves. Normals
 * are derived when RecalculateNormals is called; setting new vertices or triangles leaves the old
 * normals in place.
 */
#include "engine/render/Mesh.h"

#include <atomic>

namespace fw {

namespace {
// Versions are unique across meshes, so a copied mesh never looks like an unchanged one to a cache.
std::atomic<uint64_t> gMeshVersion{0};
}  // namespace

void Mesh::Changed() {
    // The counter is raised before it is read, so the first change gives 1 and version 0 is left
    // to meshes that were never changed.
    version_ = ++gMeshVersion;
}

void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    triangles_.clear();
    normals_.clear();
    Changed();
}

void Mesh::SetVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    Changed();
}
void Mesh::SetUV(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    Changed();
}
void Mesh::SetTriangles(std::vector<int> t) {
    triangles_ = std::move(t);
    Changed();
}
void Mesh::SetNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    Changed();
}

bool Mesh::TrianglesValid() const {
    if (triangles_.size() % 3 != 0) return false;
    for (int i : triangles_)
        if (i < 0 || size_t(i) >= vertices_.size()) return false;
    return true;
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size());
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        int count = int(vertices_.size());
        // Tested before any vertex is read, because SetTriangles accepts every index.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        // The cross product's length is twice the triangle's area, which weights the sum.
        Vec3 face = Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (auto& v : n) {
        float l = v.Length();
        // A sum of nearly no length, as from faces that cancel out, becomes zero instead of being
        // divided by almost nothing.
        v = l > 1e-12f ? v / l : Vec3{};
    }
    normals_ = std::move(n);
    Changed();
}

Rect Mesh::Bounds() const {
    if (vertices_.empty()) return {};
    float x0 = vertices_[0].x, x1 = x0, y0 = vertices_[0].y, y1 = y0;
    for (const Vec3& v : vertices_) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace fw

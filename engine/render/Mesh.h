// A triangle mesh: vertices, texture coordinates, a triangle list and normals. Flat pictures lie in the local
// x-y plane (z = 0); drawing ignores z. Shared by the mesh renderer and the physics mesh collider.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Math.h"

namespace fw {

class Mesh {
  public:
    void Clear();

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    void SetVertices(std::vector<Vec3> v);
    // Texture coordinates, one per vertex; (0, 0) is the bottom-left of the picture, (1, 1) its top-right.
    const std::vector<Vec2>& UV() const { return uv_; }
    void SetUV(std::vector<Vec2> uv);
    // Three vertex indices per triangle.
    const std::vector<int>& Triangles() const { return triangles_; }
    void SetTriangles(std::vector<int> t);
    const std::vector<Vec3>& Normals() const { return normals_; }
    void SetNormals(std::vector<Vec3> n);

    // Each vertex's normal becomes the normalised, area-weighted sum of the normals of the triangles that use it
    // (counter-clockwise winding seen from +z gives +z); a vertex no triangle uses gets (0, 0, 0).
    void RecalculateNormals();

    // The triangle list refers only to existing vertices and holds whole triangles.
    bool TrianglesValid() const;
    // The local-space box of the vertices' x and y (zero size for an empty mesh).
    Rect Bounds() const;
    // Increases with every change, so users (colliders, renderers) can tell when to rebuild.
    uint64_t Version() const { return version_; }

  private:
    void Changed();
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uv_;
    std::vector<int> triangles_;
    std::vector<Vec3> normals_;
    uint64_t version_ = 0;
};

}  // namespace fw

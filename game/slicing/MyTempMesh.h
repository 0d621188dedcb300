// One half of a cut mesh, gathered triangle by triangle; it holds only the vertices its triangles use, in the
// order of first use.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/scene/Math.h"

class MyTempMesh {
  public:
    MyTempMesh();

    std::vector<fw::Vec3> vertList;
    std::vector<int> triList;
    std::vector<fw::Vec2> uvs;
    std::unordered_map<int, int> vMapping;  // vertex of the mesh being cut -> vertex of this half

    // Copies the triangle whose three entries start at `index` of m_triList.
    void AddTriangles(const std::vector<fw::Vec3>& m_vertList, const std::vector<fw::Vec2>& m_uvs,
                      const std::vector<int>& m_triList, size_t index);
};

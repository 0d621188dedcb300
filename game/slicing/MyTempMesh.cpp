/*
 * Builds one half of a cut mesh, renumbering source vertices through vMapping so that shared ones
 * are stored once.
 */
#include "game/slicing/MyTempMesh.h"

MyTempMesh::MyTempMesh() {
    // Room for the small pictures of an obstacle without growing.
    vertList.reserve(64);
    triList.reserve(192);
    uvs.reserve(64);
}

void MyTempMesh::AddTriangles(const std::vector<fw::Vec3>& m_vertList, const std::vector<fw::Vec2>& m_uvs,
                              const std::vector<int>& m_triList, size_t index) {
    for (size_t j = index; j < index + 3; ++j) {
        int k = m_triList[j];
        // In an empty half, triangles 5, 2, 7 and 7, 2, 9 become 0, 1, 2 and 2, 1, 3.
        auto [it, added] = vMapping.try_emplace(k, int(vertList.size()));
        if (added) {
            vertList.push_back(m_vertList[size_t(k)]);
            uvs.push_back(m_uvs[size_t(k)]);
        }
        triList.push_back(it->second);
    }
}

// A piece of picture that can be cut in two along a line: the piece keeps the triangles on the left of the
// directed cut, a copy of it under the same parent takes those on the right, and the two move 0.2 apart.
#pragma once

#include <vector>

#include "engine/physics/MeshCollider3D.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

class SliceObject : public fw::Behaviour {
    FW_COMPONENT(SliceObject)
    SliceObject() = default;

    // Both points in the piece's local coordinates. A cut with an end inside or on the mesh, one that crosses
    // no edge, or one that leaves the whole picture on one side is refused with a log line and changes nothing.
    // Returns the new piece, or null.
    SliceObject* Slice(fw::Vec2 startPoint, fw::Vec2 endPoint);

    // The texture coordinate of middlePoint on the edge from startPoint to endPoint.
    static fw::Vec2 GetUVOfsset(fw::Vec2 startUV, fw::Vec2 endUV, fw::Vec2 startPoint, fw::Vec2 endPoint,
                                fw::Vec2 middlePoint);

    // Replaces the piece's mesh (and the mesh its collider holds).
    void SetMeshFilter(const std::vector<fw::Vec3>& m_vertList, const std::vector<fw::Vec2>& m_uvs,
                       const std::vector<int>& m_triList);
};

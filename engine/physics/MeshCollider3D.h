// The collider of a sliceable piece: it holds the piece's mesh so that cuts can replace it, and takes no part
// in the 2D simulation.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"

namespace fw {

class MeshCollider3D final : public Component {
    FW_COMPONENT(MeshCollider3D)
    MeshCollider3D() = default;
    // A copy holds a mesh of its own.
    MeshCollider3D(const MeshCollider3D& o) : Component(o), mesh_(o.mesh_) {}

    const Mesh& GetMesh() const { return mesh_; }
    void SetMesh(const Mesh& mesh) { mesh_ = mesh; }
    void SetMesh(Mesh&& mesh) { mesh_ = std::move(mesh); }

  private:
    Mesh mesh_;
};

}  // namespace fw

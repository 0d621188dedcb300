// A mesh on a scene object (MeshFilter) and its drawing (MeshRenderer): the mesh's triangles in the object's
// space, textured with a picture (mesh texture coordinates 0..1 span the picture) and tinted.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderable.h"
#include "engine/render/Texture.h"
#include "engine/scene/Properties.h"

namespace fw {

// Each filter owns its mesh: a copied object gets a mesh of its own.
class MeshFilter final : public Component {
    FW_COMPONENT(MeshFilter)
    MeshFilter() = default;
    explicit MeshFilter(Mesh m) : mesh_(std::move(m)) {}
    MeshFilter(const MeshFilter&) = default;

    Mesh& GetMesh() { return mesh_; }
    const Mesh& GetMesh() const { return mesh_; }
    void SetMesh(Mesh m) { mesh_ = std::move(m); }

  private:
    Mesh mesh_;
};

class MeshRenderer final : public Renderable, public Tintable {
    FW_COMPONENT(MeshRenderer)
    MeshRenderer() = default;
    explicit MeshRenderer(Sprite s) : sprite_(std::move(s)) {}
    MeshRenderer(const MeshRenderer&) = default;

    // The picture the texture coordinates refer to; without one the mesh is flat colour.
    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite s) { sprite_ = std::move(s); }
    Color GetColor() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }

    // The world-space box of the mesh on its object (empty at the object's position without a mesh).
    Rect Bounds() const;

    void Draw(DrawList& list, const DrawContext& ctx) override;
    bool OutsideView(const Rect& view) const override;

  private:
    Rect BoundsAt(bool drawn) const;
    Sprite sprite_;
    Color color_ = Color::White();
    mutable uint64_t checkedVersion_ = ~uint64_t(0);
    mutable bool meshValid_ = true;
    std::vector<Vertex2D> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace fw

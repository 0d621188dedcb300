// The drawing layer's common currency: textured, coloured triangles in batches, one list per view
// (the world through the camera, the UI canvas on top). Backends (GL ES 2 / WebGL 1, null) consume lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/Math.h"

namespace fw {

// A texture known to the texture store; 0 is a 1×1 white texture, so untextured shapes batch with the rest.
using TextureId = uint32_t;
constexpr TextureId kWhiteTexture = 0;

// Colours are straight (not premultiplied) alpha; the backend premultiplies, so any colour written here,
// with PackColor or by hand, blends the same way.
struct Vertex2D {
    float x, y;  // in the list's space (world units, or canvas pixels)
    float u, v;  // texture coordinates, (0, 0) at the top-left of the texture
    uint8_t r, g, b, a;
};

// A column-major 4×4 matrix taking the list's space to clip space.
struct ViewMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Maps [left, right] × [bottom, top] onto the clip square.
    static ViewMatrix Ortho(float left, float right, float bottom, float top);
    // A view of half-extents (halfWidth, halfHeight) around centre, turned by `degrees` about the view axis.
    static ViewMatrix OrthoAround(Vec2 centre, float halfWidth, float halfHeight, float degrees = 0);
    // Clip-space x and y of a point of the list's space.
    Vec2 Apply(Vec2 p) const { return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]}; }
};

class DrawList {
  public:
    // One draw call: indexCount indices from firstIndex, relative to baseVertex (GL ES 2 has 16-bit indices only,
    // so a batch that outgrows them starts a new command, and the next range of vertices). Commands share their
    // range's baseVertex while their indices reach.
    struct Command {
        TextureId texture;
        uint32_t firstIndex;
        uint32_t indexCount;
        uint32_t baseVertex;
        bool hasClip;
        Rect clip;  // in the list's space
    };
    static constexpr size_t kMaxBatchVertices = 65536;

    void Clear();
    // Triangles with the given texture; consecutive calls with the same texture and clip share one command.
    // Indices refer to `vertices`; vertexCount must not exceed kMaxBatchVertices.
    void AddTriangles(TextureId texture, const Vertex2D* vertices, size_t vertexCount, const uint16_t* indices,
                      size_t indexCount);
    // A quad from four corners in order (bottom-left, bottom-right, top-right, top-left) and their texture
    // coordinates.
    void AddQuad(TextureId texture, const Vec2 corners[4], const Vec2 uvs[4], Color color);
    // Room for `quads` quads (four vertices each, indexed 0-1-2, 0-2-3) in the current batch of `texture`;
    // the caller fills the returned vertices.
    Vertex2D* AddQuads(TextureId texture, size_t quads);
    // Room for this many quads' vertices and indices, kept through Clear.
    void Reserve(size_t quads);
    // Another list's triangles after this one's, each with its own texture and clip, as if they had been added
    // here; the clip for what is added next stays as it was.
    void Append(const DrawList& other);
    // Restricts what follows to a rectangle of the list's space (UI masks); NoClip ends it.
    void SetClip(Rect r);
    void NoClip();

    ViewMatrix view;
    const std::vector<Vertex2D>& Vertices() const { return vertices_; }
    const std::vector<uint16_t>& Indices() const { return indices_; }
    const std::vector<Command>& Commands() const { return commands_; }
    size_t TriangleCount() const { return indices_.size() / 3; }

    static void PackColor(Color c, Vertex2D& v);

  private:
    Command& CommandFor(TextureId texture, size_t vertexCount);
    std::vector<Vertex2D> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<Command> commands_;
    bool clipping_ = false;
    Rect clip_{};
};

}  // namespace fw

// The drawing layer's common currency: textured, coloured triangles in batches, one list per view
// (the world through the camera, the UI canvas on top). Backends (GL ES 2 / WebGL 1, null) consume lists.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Math.h"

namespace fw {

// A texture known to the texture store; 0 is a 1×1 white texture, so untextured shapes batch with the rest.
using TextureId = uint32_t;
constexpr TextureId kWhiteTexture = 0;

struct Vertex2D {
    float x, y;    // in the list's space (world units, or canvas pixels)
    float u, v;    // texture coordinates, (0, 0) at the top-left of the texture
    uint8_t r, g, b, a;
};

// A column-major 4×4 matrix taking the list's space to clip space.
struct ViewMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Maps [left, right] × [bottom, top] onto the clip square.
    static ViewMatrix Ortho(float left, float right, float bottom, float top);
};

class DrawList {
public:
    struct Command {
        TextureId texture;
        uint32_t firstIndex;
        uint32_t indexCount;
        bool hasClip;
        Rect clip;  // in the list's space
    };

    void Clear();
    // Triangles with the given texture; consecutive calls with the same texture and clip share one command.
    void AddTriangles(TextureId texture, const Vertex2D* vertices, size_t vertexCount, const uint16_t* indices,
                      size_t indexCount);
    // A quad from four corners in order (bottom-left, bottom-right, top-right, top-left) and their texture
    // coordinates.
    void AddQuad(TextureId texture, const Vec2 corners[4], const Vec2 uvs[4], Color color);
    // Restricts what follows to a rectangle of the list's space (UI masks); NoClip ends it.
    void SetClip(Rect r);
    void NoClip();

    ViewMatrix view;
    const std::vector<Vertex2D>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<Command>& Commands() const { return commands_; }

    static void PackColor(Color c, Vertex2D& v);

private:
    Command& CommandFor(TextureId texture);
    std::vector<Vertex2D> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    bool clipping_ = false;
    Rect clip_{};
};

}  // namespace fw

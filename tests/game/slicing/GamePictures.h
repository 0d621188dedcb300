// The pictures of the obstacles as the game lays them out in their pieces' own frames, for the slicing tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Mesh.h"

namespace slicing_test {

struct Picture {
    const char* name;
    fw::Mesh mesh;
    float tile;  // height of one repeat of the picture in y (the whole height for a single tile)
};

// A column of tiles from `top` down, the lowest cut short at `bottom`, each showing the whole picture: texture
// coordinates follow the position across each tile.
inline fw::Mesh Tiles(float x0, float width, float bottom, float top, float tile) {
    std::vector<fw::Vec3> v;
    std::vector<fw::Vec2> uv;
    std::vector<int> t;
    for (float y1 = top; y1 > bottom + 1e-4f; y1 -= tile) {
        float y0 = std::max(bottom, y1 - tile);
        int b = int(v.size());
        v.insert(v.end(), {{x0, y0, 0}, {x0 + width, y0, 0}, {x0 + width, y1, 0}, {x0, y1, 0}});
        float v0 = 1 - (y1 - y0) / tile;
        uv.insert(uv.end(), {{0, v0}, {1, v0}, {1, 1}, {0, 1}});
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    fw::Mesh m;
    m.SetVertices(v);
    m.SetUV(uv);
    m.SetTriangles(t);
    return m;
}

inline std::vector<Picture> GamePictures() {
    return {
        {"crusher head 1.6 x 0.7", Tiles(-0.8f, 1.6f, -0.35f, 0.35f, 0.7f), 0.7f},
        {"pillar cap 1.38 x 0.69", Tiles(-0.69f, 1.38f, 0, 0.69f, 0.69f), 0.69f},
        // Three 1.15 stones, the lowest cut short, as a short pillar's column.
        {"pillar column 1.15 wide", Tiles(-0.575f, 1.15f, -0.2f, 3.05f, 1.15f), 1.15f},
        {"water wheel 3 x 3", Tiles(-1.5f, 3, -1.5f, 1.5f, 3), 3},
        {"hammer arm 3 x 0.8", Tiles(-0.3f, 3, -0.4f, 0.4f, 0.8f), 0.8f},
    };
}

// Counter-clockwise positive.
inline float TriangleArea(fw::Vec2 A, fw::Vec2 B, fw::Vec2 C) {
    return ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x)) / 2;
}

// The drawn area of a mesh, whichever way its triangles wind.
inline float DrawnArea(const fw::Mesh& m) {
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    float a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        a += std::fabs(TriangleArea(v[size_t(t[i])].XY(), v[size_t(t[i + 1])].XY(), v[size_t(t[i + 2])].XY()));
    return a;
}

}  // namespace slicing_test

#include "game/slicing/SliceObject.h"

#include "engine/scene/Log.h"
#include "game/slicing/MyTempMesh.h"
#include "game/slicing/Tools.h"

using fw::Vec2;
using fw::Vec3;

namespace {
constexpr float kPushApart = 0.2f;
}

Vec2 SliceObject::GetUVOfsset(Vec2 startUV, Vec2 endUV, Vec2 startPoint, Vec2 endPoint, Vec2 middlePoint) {
    float edge = (startPoint - endPoint).Length();
    // A zero-length edge (left by a cut through a vertex) takes its start's coordinate.
    float t = edge > 0 ? (startPoint - middlePoint).Length() / edge : 0.0f;
    if (t > 1) t = 1;
    return startUV + (endUV - startUV) * t;
}

SliceObject* SliceObject::Slice(Vec2 startPoint, Vec2 endPoint) {
    fw::MeshFilter* filter = GetComponent<fw::MeshFilter>();
    if (!filter) {
        fw::Log::Warning("SliceObject: " + Owner().Name() + " has no mesh to cut");
        return nullptr;
    }
    const fw::Mesh& mesh = filter->GetMesh();
    if (!mesh.TrianglesValid()) {
        fw::Log::Error("SliceObject: the mesh of " + Owner().Name() + " has a broken triangle list");
        return nullptr;
    }
    std::vector<Vec3> verts = mesh.Vertices();
    std::vector<int> tris = mesh.Triangles();
    std::vector<Vec2> uv = mesh.UV();
    uv.resize(verts.size());

    auto at = [&](int index) { return verts[size_t(index)].XY(); };
    Vec2 hit;

    // The cut must run right across the mesh: no end inside a triangle, and at least one edge crossed.
    bool crossed = false;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 A = at(tris[i]), B = at(tris[i + 1]), C = at(tris[i + 2]);
        if (Tools::GetCrossPoint(startPoint, endPoint, A, B, hit) ||
            Tools::GetCrossPoint(startPoint, endPoint, B, C, hit) ||
            Tools::GetCrossPoint(startPoint, endPoint, C, A, hit))
            crossed = true;
        const Vec2 triangle[] = {A, B, C};
        if (Tools::InnerGraphByAngle(startPoint, triangle) || Tools::InnerGraphByAngle(endPoint, triangle)) {
            fw::Log::Info("不完整切割");
            return nullptr;
        }
    }
    if (!crossed) {
        fw::Log::Info("无效切割，没有交点");
        return nullptr;
    }

    // Split every crossed triangle into three along the cut, keeping its winding. Crossing points are never
    // shared between neighbours. A pair of crossings that are one and the same vertex cuts nothing off, so the
    // next case is tried: a cut through a vertex splits the triangle at that vertex. The zero-area triangles a
    // split through a vertex leaves are dropped.
    std::vector<int> split;
    split.reserve(tris.size() * 3);
    auto addPoint = [&](Vec2 p, Vec2 texture) {
        verts.push_back({p.x, p.y, 0});
        uv.push_back(texture);
        return int(verts.size()) - 1;
    };
    auto addTriangles = [&](std::initializer_list<int> list) {
        for (auto t = list.begin(); t != list.end(); t += 3) {
            if (Tools::TwiceSignedArea(at(t[0]), at(t[1]), at(t[2])) != 0) split.insert(split.end(), t, t + 3);
        }
    };
    auto crosses = [&](Vec2 p, Vec2 q, Vec2& x) { return Tools::GetCrossPoint(startPoint, endPoint, p, q, x); };
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        Vec2 A = at(a), B = at(b), C = at(c);
        Vec2 X1, X2, X3;
        if (crosses(A, B, X1) && crosses(B, C, X2) && X1 != X2) {
            int x1 = addPoint(X1, GetUVOfsset(uv[size_t(a)], uv[size_t(b)], A, B, X1));
            int x2 = addPoint(X2, GetUVOfsset(uv[size_t(b)], uv[size_t(c)], B, C, X2));
            addTriangles({a, x1, x2, x2, x1, b, a, x2, c});
        } else if (crosses(B, C, X2) && crosses(C, A, X3) && X2 != X3) {
            int x2 = addPoint(X2, GetUVOfsset(uv[size_t(b)], uv[size_t(c)], B, C, X2));
            int x3 = addPoint(X3, GetUVOfsset(uv[size_t(a)], uv[size_t(c)], A, C, X3));
            addTriangles({a, b, x2, x3, x2, c, x3, a, x2});
        } else if (crosses(A, B, X1) && crosses(A, C, X3) && X1 != X3) {
            int x1 = addPoint(X1, GetUVOfsset(uv[size_t(a)], uv[size_t(b)], A, B, X1));
            int x3 = addPoint(X3, GetUVOfsset(uv[size_t(a)], uv[size_t(c)], A, C, X3));
            addTriangles({a, x1, x3, x1, b, c, c, x3, x1});
        } else {
            split.insert(split.end(), {a, b, c});
        }
    }

    MyTempMesh left, right;
    for (size_t i = 0; i + 2 < split.size(); i += 3) {
        Vec2 A = at(split[i]), B = at(split[i + 1]), C = at(split[i + 2]);
        Vec2 centroid{(A.x + B.x + C.x) / 3, (A.y + B.y + C.y) / 3};
        MyTempMesh& half = Tools::LeftOfLine(startPoint, endPoint, centroid) ? left : right;
        half.AddTriangles(verts, uv, split, i);
    }
    // A cut along the mesh's outline, or one that only touches a corner, crosses edges but not the picture.
    if (left.triList.empty() || right.triList.empty()) {
        fw::Log::Info("无效切割，没有交点");
        return nullptr;
    }

    fw::Transform& self = GetTransform();
    fw::SceneObject& copyObject = GetWorld().Instantiate(Owner(), self.Position(), self.Rotation(), self.Parent());
    SliceObject* copy = copyObject.GetComponent<SliceObject>();
    if (copy) copy->SetMeshFilter(right.vertList, right.uvs, right.triList);
    SetMeshFilter(left.vertList, left.uvs, left.triList);

    // Apart across the cut as it lies in the world: the copy to its right, the piece to its left. The right side
    // turns with the piece (half round above the band), so it is taken through the piece's transform.
    Vec3 from = self.TransformPoint({startPoint.x, startPoint.y, 0});
    Vec3 to = self.TransformPoint({endPoint.x, endPoint.y, 0});
    Vec2 d = (to - from).XY();
    Vec2 n = Vec2{d.y, -d.x}.Normalized();
    Vec2 localRight{endPoint.y - startPoint.y, startPoint.x - endPoint.x};
    Vec2 worldRight = (self.TransformPoint({localRight.x, localRight.y, 0}) - self.TransformPoint({})).XY();
    if (fw::Dot(n, worldRight) < 0) n = n * -1.0f;  // a mirrored piece
    n = n * kPushApart;
    copyObject.GetTransform().Translate({n.x, n.y, 0});
    self.Translate({-n.x, -n.y, 0});
    return copy;
}

void SliceObject::SetMeshFilter(const std::vector<Vec3>& m_vertList, const std::vector<Vec2>& m_uvs,
                                const std::vector<int>& m_triList) {
    fw::MeshFilter* filter = GetComponent<fw::MeshFilter>();
    if (!filter) return;
    fw::Mesh& mesh = filter->GetMesh();
    mesh.Clear();
    mesh.SetVertices(m_vertList);
    mesh.SetTriangles(m_triList);
    mesh.SetUV(m_uvs);
    mesh.RecalculateNormals();
    if (auto* collider = GetComponent<fw::MeshCollider3D>()) collider->SetMesh(mesh);
}

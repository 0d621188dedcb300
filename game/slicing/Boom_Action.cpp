/*
 * Breaks a picture into flying pieces on the first hit and records counts from before and after.
 * Hit_Action adds the score, collects the child pieces into slices, cuts them pass by pass, then
 * starts the Add_Velocity routine, which works on the same list. The list is gathered again after
 * each pass, so later passes and the final count see the new halves.
 */
#include "game/slicing/Boom_Action.h"

#include <cmath>

#include "engine/physics/MeshCollider3D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "game/run/Game_Manager.h"
#include "game/slicing/Tools.h"

using fw::Vec2;
using fw::Vec3;

namespace {
constexpr float kHalfCut = 7;  // the cuts are 14 units long
constexpr float kThrow = 3;

// The drawn area of a flat mesh.
float Area(const fw::Mesh& m) {
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    float area = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        area += std::fabs(
                    Tools::TwiceSignedArea(v[size_t(t[i])].XY(), v[size_t(t[i + 1])].XY(), v[size_t(t[i + 2])].XY())) /
                2;
    }
    return area;
}
}  // namespace

void Boom_Action::Collect_Slices() {
    slices.clear();
    for (SliceObject* s : Owner().GetComponentsInChildren<SliceObject>()) slices.emplace_back(s);
}

void Boom_Action::Count(int& pieces, int& triangles, int* empty) const {
    pieces = triangles = 0;
    if (empty) *empty = 0;
    for (const fw::Ref<SliceObject>& piece : slices) {
        const fw::MeshFilter* filter = piece ? piece->GetComponent<fw::MeshFilter>() : nullptr;
        if (!filter) continue;
        const fw::Mesh& m = filter->GetMesh();
        ++pieces;
        triangles += int(m.Triangles().size() / 3);
        // The triangle list is checked first, since Area indexes the vertices without bounds
        // checks.
        if (empty && !(m.TrianglesValid() && Area(m) > 0)) ++*empty;
    }
}

void Boom_Action::Hit_Action(Vec3 hit_point) {
    if (onhit) return;
    if (Game_Manager* gm = Game_Manager::Instance.Get()) gm->Add_Score(float(gm->hit_obstac_score), true);
    fw::Log::Info("Hit_Action");
    onhit = true;
    Collect_Slices();
    Count(report.pieces_before, report.triangles_before, nullptr);

    Vec3 dir{fw::Random::InsideUnitCircle().Normalized(), 0};
    for (int pass = 0; pass < Slice_count; ++pass) {
        Vec3 center = GetTransform().Position();
        std::vector<fw::Ref<SliceObject>> pieces = slices;
        for (const fw::Ref<SliceObject>& piece : pieces) {
            if (!piece) continue;
            fw::Transform& t = piece->GetTransform();
            // A piece moves when it is cut, so the world line goes through each piece's own
            // transform. Slice refuses a cut with an end inside a triangle, so the line must reach
            // past the piece on both sides.
            Vec3 start = t.InverseTransformPoint(center + dir * kHalfCut);
            Vec3 end = t.InverseTransformPoint(center - dir * kHalfCut);
            piece->Slice(start.XY(), end.XY());
        }
        Collect_Slices();
        // With 3 passes step is 120, so each turn is 60 to 120 degrees and successive cut lines
        // stay at least 60 degrees apart.
        float step = 360.0f / float(Slice_count);
        dir = fw::Quat::EulerZ(fw::Random::Range(step / 2, step)) * dir;
    }
    Count(report.pieces_after, report.triangles_after, &report.empty_pieces);
    StartRoutine(Add_Velocity(hit_point));
}

fw::Routine Boom_Action::Add_Velocity(Vec3 point) {
    for (const fw::Ref<SliceObject>& piece : slices)
        if (piece)
            if (auto* collider = piece->GetComponent<fw::MeshCollider3D>()) GetWorld().Destroy(*collider);
    co_await fw::NextFrame();
    for (const fw::Ref<SliceObject>& piece : slices) {
        if (!piece) continue;
        fw::RigidBody2D& body = piece->Owner().AddComponent<fw::RigidBody2D>();
        // Not normalized, so the impulse grows with distance: a piece 2 units away gets 6.
        Vec3 away = piece->GetTransform().Position() - point;
        body.AddImpulse(Vec2{away.x, away.y} * kThrow);
    }
}

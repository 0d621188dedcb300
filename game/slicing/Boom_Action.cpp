#include "game/slicing/Boom_Action.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/MeshCollider3D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "game/run/Game_Manager.h"
#include "game/slicing/Tools.h"

using fw::Vec2;
using fw::Vec3;

namespace {
constexpr float kHalfCut = 7;  // the cuts are 14 units long
constexpr float kThrow = 3;    // shards far from the hit fly faster, three units a second per unit away
constexpr float kStep = 0.02f;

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

const fw::Mesh* MeshOf(const SliceObject& piece) {
    const auto* filter = piece.GetComponent<fw::MeshFilter>();
    return filter ? &filter->GetMesh() : nullptr;
}

// The world box of a piece's picture; false for a piece with nothing to draw.
bool WorldBox(const SliceObject& piece, fw::Rect& box) {
    const fw::Mesh* m = MeshOf(piece);
    if (!m || m->Vertices().empty()) return false;
    const fw::Transform& t = piece.GetTransform();
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vec3& v : m->Vertices()) {
        Vec3 p = t.TransformPoint(v);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    box = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Moves a piece's origin to the middle of its picture, keeping where the picture is, so that it spins about
// itself instead of about the spot the whole obstacle was drawn around.
void Recentre(SliceObject& piece) {
    const fw::Mesh* m = MeshOf(piece);
    if (!m || m->Vertices().empty()) return;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vec3& v : m->Vertices()) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    Vec3 middle{(x0 + x1) / 2, (y0 + y1) / 2, 0};
    std::vector<Vec3> moved = m->Vertices();
    for (Vec3& v : moved) v = v - middle;
    std::vector<Vec2> uv = m->UV();
    std::vector<int> tris = m->Triangles();
    fw::Transform& t = piece.GetTransform();
    t.SetPosition(t.TransformPoint(middle));
    piece.SetMeshFilter(moved, uv, tris);
}

void Tint(SliceObject& piece, fw::Color c) {
    if (auto* r = piece.GetComponent<fw::MeshRenderer>()) r->SetColor(c);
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
        const fw::Mesh* m = piece ? MeshOf(*piece) : nullptr;
        if (!m) continue;
        ++pieces;
        triangles += int(m->Triangles().size() / 3);
        if (empty && !(m->TrianglesValid() && Area(*m) > 0)) ++*empty;
    }
}

bool Boom_Action::Hitter_Box(fw::Rect& box, float margin) const {
    if (!hitter_) return false;
    bool any = false;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const fw::SpriteRenderer* s : hitter_->Owner().GetComponentsInChildren<fw::SpriteRenderer>()) {
        if (!s->Enabled() || !s->GetSprite().Valid()) continue;
        fw::Rect b = s->Bounds();
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.XMax());
        y1 = std::max(y1, b.YMax());
        any = true;
    }
    if (!any) {
        // Nothing drawn: the body's collider stands for it.
        Vec3 p = hitter_->Position();
        float r = 0.3f;
        x0 = p.x - r, y0 = p.y - r, x1 = p.x + r, y1 = p.y + r;
    }
    box = {x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
    return true;
}

void Boom_Action::Crumble_Under_Hitter() {
    float speed = 0;
    if (hitter_)
        if (auto* body = hitter_->Owner().GetComponent<fw::RigidBody2D>()) speed = body->Velocity().Length();
    fw::Rect box;
    // Grown by a step of the body's travel and a little more, so no shard is drawn over it between steps.
    if (!Hitter_Box(box, 0.05f + speed * kStep)) return;
    for (const fw::Ref<SliceObject>& piece : slices)
        if (fw::Rect own; piece && piece->Owner().ActiveSelf() && WorldBox(*piece, own) && own.Overlaps(box))
            piece->Owner().SetActive(false);
}

void Boom_Action::Hit_Action(Vec3 hit_point) {
    if (onhit) return;
    if (Game_Manager* gm = Game_Manager::Instance.Get()) {
        gm->Add_Score(float(gm->hit_obstac_score), true);
        hitter_ = gm->Camera_Followe_Target;
    }
    fw::Log::Info("Hit_Action");
    onhit = true;
    Collect_Slices();
    Count(report.pieces_before, report.triangles_before, nullptr);

    Vec3 dir{fw::Random::InsideUnitCircle().Normalized(), 0};
    Vec3 center = GetTransform().Position();
    for (int pass = 0; pass < Slice_count; ++pass) {
        std::vector<fw::Ref<SliceObject>> pieces = slices;
        for (const fw::Ref<SliceObject>& piece : pieces) {
            if (!piece) continue;
            // Lines through this object's position; a piece they would miss or only graze (the cap on a pillar,
            // the hammer's head and handle) is cut through its own middle instead.
            Vec3 through = center;
            fw::Rect box;
            if (WorldBox(*piece, box) && !box.Contains(center.XY()))
                through = {box.x + box.width / 2, box.y + box.height / 2, center.z};
            fw::Transform& t = piece->GetTransform();
            Vec3 start = t.InverseTransformPoint(through + dir * kHalfCut);
            Vec3 end = t.InverseTransformPoint(through - dir * kHalfCut);
            piece->Slice(start.XY(), end.XY());
        }
        Collect_Slices();
        float step = 360.0f / float(Slice_count);
        dir = fw::Quat::EulerZ(fw::Random::Range(step / 2, step)) * dir;
    }
    Count(report.pieces_after, report.triangles_after, &report.empty_pieces);
    for (const fw::Ref<SliceObject>& piece : slices)
        if (piece) Tint(*piece, Debris_Tint);
    Crumble_Under_Hitter();
    StartRoutine(Add_Velocity(hit_point));
}

fw::Routine Boom_Action::Add_Velocity(Vec3 point) {
    for (const fw::Ref<SliceObject>& piece : slices)
        if (piece)
            if (auto* collider = piece->GetComponent<fw::MeshCollider3D>()) GetWorld().Destroy(*collider);
    co_await fw::NextFrame();
    Vec2 carried{};
    if (hitter_) {
        if (auto* body = hitter_->Owner().GetComponent<fw::RigidBody2D>()) carried = body->Velocity();
        point = hitter_->Position();
    }
    Crumble_Under_Hitter();
    int index = 0;
    for (const fw::Ref<SliceObject>& piece : slices) {
        if (!piece || !piece->Owner().ActiveSelf()) continue;
        Recentre(*piece);
        fw::RigidBody2D& body = piece->Owner().AddComponent<fw::RigidBody2D>();
        // Out from the smashing body, as fast as it was going and then some, and up or down out of its way.
        Vec2 away = (piece->GetTransform().Position() - point).XY();
        float far = away.Length();
        Vec2 out = far > 1e-4f ? away / far : Vec2{0, 1};
        float side = away.y > 0 || (away.y == 0 && GetTransform().Position().y >= point.y) ? 1.0f : -1.0f;
        Vec2 push = out * std::max(Push_Speed, kThrow * far) + Vec2{0, side * Lift_Speed};
        body.AddImpulse((carried + push) * body.Mass());
        // Every shard turns its own way, without drawing on the game's random numbers.
        float spin = 240.0f + 70.0f * float(index % 4);
        body.SetAngularVelocity(index % 2 == 0 ? spin : -spin);
        ++index;
    }
    for (float t = 0; t < Fade_After + Fade_Time;) {
        co_await fw::NextFrame();
        t += GetWorld().FrameTime();
        Crumble_Under_Hitter();
        float k = fw::Clamp01((t - Fade_After) / Fade_Time);
        fw::Color c = Debris_Tint;
        c.a *= 1 - k * k * (3 - 2 * k);
        for (const fw::Ref<SliceObject>& piece : slices)
            if (piece) Tint(*piece, c);
    }
    for (const fw::Ref<SliceObject>& piece : slices)
        if (piece) piece->Owner().SetActive(false);
}

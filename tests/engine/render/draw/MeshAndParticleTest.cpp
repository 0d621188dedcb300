/*
 * Checks mesh normals, mesh drawing and particle bursts without a window. The mesh tests start
 * from UnitQuad or a small folded shape and compare normals, or the vertices and indices that
 * Build collects, with values worked out by hand. The particle test plays one burst with its
 * randomness mostly pinned down, then steps the world's clock with Frame and follows the particles
 * until they are gone.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"

using namespace fw;
using namespace fwtest;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The corners run counter-clockwise seen from +z and the two triangles share the diagonal from 0
// to 2. Its v coordinate grows upward, unlike texture rows.
Mesh UnitQuad() {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m.SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

DrawList Build(World& w) {
    DrawList list;
    Color clear;
    EnsureRender(w).BuildWorld(list, clear);
    return list;
}

}  // namespace

TEST(Mesh, NormalsFollowWindingAndAverageOverSharedVertices) {
    Mesh quad = UnitQuad();
    quad.RecalculateNormals();
    for (Vec3 n : quad.Normals()) ExpectNear(n, {0, 0, 1});
    // Swapping two indices in each triangle reverses the winding, which must turn the normals
    // round.
    quad.SetTriangles({0, 2, 1, 0, 3, 2});
    quad.RecalculateNormals();
    for (Vec3 n : quad.Normals()) ExpectNear(n, {0, 0, -1});

    // Two equal triangles folded along the x axis, one facing +z and one facing +y, and a vertex no triangle uses.
    Mesh fold;
    fold.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}});
    // Vertices 0 and 1 belong to both triangles, so their normal is (0, 1, 1) scaled to length
    // one, about 0.707 on each axis. Vertex 4 has nothing to average and must stay zero, not
    // become NaN from dividing by a zero length.
    fold.SetTriangles({0, 1, 2, 1, 0, 3});
    fold.RecalculateNormals();
    const float h = std::sqrt(0.5f);
    ExpectNear(fold.Normals()[0], {0, h, h});
    ExpectNear(fold.Normals()[1], {0, h, h});
    ExpectNear(fold.Normals()[2], {0, 0, 1});
    ExpectNear(fold.Normals()[3], {0, 1, 0});
    ExpectNear(fold.Normals()[4], {0, 0, 0});
}

TEST(Mesh, RendererMapsTextureCoordinatesIntoThePictureAndSkipsBrokenTriangles) {
    World w;
    AddCamera(w);
    TextureId tex = SolidTexture("pieces", 8, 8, 255, 255, 255);
    auto& o = w.Create("piece");
    o.GetTransform().SetPosition({2, 1, 0});
    o.GetTransform().SetLocalScale({2, 2, 1});
    auto& filter = o.AddComponent<MeshFilter>(UnitQuad());
    // The region spans u 0.5 to 1 and v 0.25 to 0.75. Mesh v is flipped into it, so v = 1 gives
    // 0.25 and v = 0 gives 0.75.
    auto& r = o.AddComponent<MeshRenderer>(MakeSprite(tex, {80, 80}, 100, {0.5f, 0.5f}, {0.5f, 0.25f, 0.5f, 0.5f}));
    DrawList l = Build(w);
    ASSERT_EQ(l.Vertices().size(), 4u);
    ASSERT_EQ(l.Indices().size(), 6u);
    const Vertex2D& corner = l.Vertices()[2];  // mesh (1, 1): top-right of the picture
    EXPECT_FLOAT_EQ(corner.x, 4);
    EXPECT_FLOAT_EQ(corner.y, 3);
    EXPECT_FLOAT_EQ(corner.u, 1.0f);
    EXPECT_FLOAT_EQ(corner.v, 0.25f);
    EXPECT_FLOAT_EQ(l.Vertices()[0].v, 0.75f);
    Rect b = r.Bounds();
    EXPECT_FLOAT_EQ(b.x, 2);
    EXPECT_FLOAT_EQ(b.width, 2);

    // The second triangle names vertex 9 of a mesh with four, and the last 0 is a lone index that
    // completes no triangle.
    filter.GetMesh().SetTriangles({0, 1, 2, 0, 2, 9, 0});
    EXPECT_EQ(Build(w).Indices().size(), 3u) << "the whole, valid triangle still draws";
    EXPECT_TRUE(LogHas("has triangles that name missing vertices"));

    // A copied piece owns its mesh: changing one leaves the other as it was.
    auto& copy = w.Instantiate(o);
    copy.GetComponent<MeshFilter>()->SetMesh(Mesh());
    EXPECT_EQ(filter.GetMesh().Vertices().size(), 4u);
}

TEST(Particles, ABurstFliesFallsFadesAndGoesWithoutTouchingTheGamesRandomNumbers) {
    World w;
    AddCamera(w);
    EnsureRender(w);
    auto& o = w.Create("burst");
    o.GetTransform().SetPosition({1, 2, 0});
    ParticleBurst::Settings s;
    s.count = 12;
    s.speedMin = s.speedMax = 2;
    // No spread and no drag make x exact: 1 + 2 × 0.2 s = 1.4 after two frames. Only the lifetimes
    // still vary, and the shortest outlasts those frames.
    s.spread = 0;
    s.direction = 0;
    s.drag = 0;
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 1.0f;
    auto& burst = o.AddComponent<ParticleBurst>(s);

    Random::Seed(7);
    float expected = Random::Value();
    // Seeding again rewinds the sequence; if Play took even one number from it, the next value
    // would no longer be the first.
    Random::Seed(7);
    burst.Play();
    EXPECT_EQ(Random::Value(), expected);

    ASSERT_EQ(burst.AliveCount(), 12u);
    w.Frame(0.1f);
    w.Frame(0.1f);
    for (const auto& p : burst.Particles()) {
        EXPECT_NEAR(p.position.x, 1.4f, 1e-4f);
        EXPECT_LT(p.position.y, 2.0f) << "gravity pulls it down";
    }
    DrawList l = Build(w);
    EXPECT_EQ(l.Vertices().size(), 48u);
    EXPECT_EQ(l.Commands().size(), 1u);
    EXPECT_LT(l.Vertices()[0].a, 255) << "fading with age";

    w.SetTimeScale(0);
    // Two seconds exceed the longest lifetime, so the particles survive only if they age by scaled
    // time.
    w.Frame(2.0f);
    EXPECT_EQ(burst.AliveCount(), 12u) << "paused time holds them";
    w.SetTimeScale(1);
    w.Frame(1.0f);
    EXPECT_FALSE(burst.IsPlaying());

    o.SetActive(false);
    burst.Play();
    EXPECT_EQ(burst.AliveCount(), 0u) << "an inactive effect does not play";
}

/*
 * Checks that a mesh collider keeps a mesh of its own, which can be replaced on a copied object
 * without touching the source, and that using one leaves the world without a physics system.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/MeshCollider3D.h"

namespace {

TEST(MeshCollider, HoldsAReplaceableMeshOfItsOwnOutsideTheSimulation) {
    fw::World w;
    auto& piece = w.Create("piece");
    auto& mc = piece.AddComponent<fw::MeshCollider3D>();
    fw::Mesh quad;
    quad.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Triangles are index triples, so the quad counts 6 and the half 3.
    quad.SetTriangles({0, 1, 2, 0, 2, 3});
    mc.SetMesh(quad);
    EXPECT_EQ(mc.GetMesh().Vertices().size(), 4u);

    auto& copy = w.Instantiate(piece);
    auto* cmc = copy.GetComponent<fw::MeshCollider3D>();
    ASSERT_NE(cmc, nullptr);
    fw::Mesh half;
    half.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    half.SetTriangles({0, 1, 2});
    cmc->SetMesh(half);
    EXPECT_EQ(cmc->GetMesh().Triangles().size(), 3u);
    EXPECT_EQ(mc.GetMesh().Triangles().size(), 6u);  // the original keeps its own

    w.Destroy(mc);
    Steps(w);
    EXPECT_EQ(piece.GetComponent<fw::MeshCollider3D>(), nullptr);
    EXPECT_EQ(w.GetSystem<fw::PhysicsWorld>(), nullptr);
}

}  // namespace

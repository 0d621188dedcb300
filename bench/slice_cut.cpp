// Cutting pictures: one cut across a grid mesh, and a whole obstacle shatter (three passes over two pieces).
#include <benchmark/benchmark.h>

#include "engine/scene/Log.h"
#include "engine/scene/World.h"
#include "game/slicing/Boom_Action.h"
#include "game/slicing/SliceObject.h"

namespace {

// An n × n grid of squares (2 n² triangles) over the unit square.
fw::Mesh Grid(int n) {
    fw::Mesh m;
    std::vector<fw::Vec3> v;
    std::vector<fw::Vec2> uv;
    std::vector<int> t;
    // Corners are stored row by row, n + 1 to a row, and shared by neighbouring squares: 4 for n =
    // 1, 81 for n = 8.
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            v.push_back({float(x) / float(n) - 0.5f, float(y) / float(n) - 0.5f, 0});
            uv.push_back({float(x) / float(n), float(y) / float(n)});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // i is the square's lower left corner and i + n + 2 its upper right; both triangles
            // share that diagonal and wind counterclockwise. For n = 1 they are 0, 1, 3 and 0, 3,
            // 2.
            int i = y * (n + 1) + x;
            t.insert(t.end(), {i, i + 1, i + n + 2, i, i + n + 2, i + n + 1});
        }
    m.SetVertices(v);
    m.SetUV(uv);
    m.SetTriangles(t);
    return m;
}

fw::SceneObject& Piece(fw::World& w, const fw::Mesh& mesh, fw::Transform* parent) {
    fw::SceneObject& o = w.Create("Piece", parent);
    o.AddComponent<fw::MeshFilter>(mesh);
    o.AddComponent<fw::MeshCollider3D>().SetMesh(mesh);
    o.AddComponent<SliceObject>();
    return o;
}

void BM_CutGrid(benchmark::State& state) {
    fw::Log::SetEchoEnabled(false);
    fw::World world;
    fw::Mesh mesh = Grid(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fw::SceneObject& o = Piece(world, mesh, nullptr);
        state.ResumeTiming();
        // In mesh units the cut follows x = 0.04 + 0.085 y from below the square to above it, and
        // for n of 1, 4 and 8 it meets no grid corner.
        SliceObject* copy = o.GetComponent<SliceObject>()->Slice({-0.13f, -2}, {0.21f, 2});
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        world.Destroy(o);
        // Slice may return null; without this untimed clearing, pieces would pile up over the
        // iterations.
        if (copy) world.Destroy(copy->Owner());
        world.Frame(0);
        state.ResumeTiming();
    }
    // Counts the triangles of the uncut grid: 128 a cut for n = 8.
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0) * state.range(0));
}
BENCHMARK(BM_CutGrid)->Arg(1)->Arg(4)->Arg(8);

void BM_ShatterObstacle(benchmark::State& state) {
    fw::Log::SetEchoEnabled(false);  // passes that miss a piece log why
    fw::World world;
    fw::Mesh mesh = Grid(1);
    for (auto _ : state) {
        state.PauseTiming();
        fw::SceneObject& root = world.Create("Boom");
        Boom_Action& boom = root.AddComponent<Boom_Action>();
        boom.Slice_count = 3;
        // The squares are 1 high with centres 0.6 apart, so they overlap from y = -0.2 to 0.2.
        Piece(world, mesh, &root.GetTransform()).GetTransform().SetLocalPosition({0, 0.3f, 0});
        Piece(world, mesh, &root.GetTransform()).GetTransform().SetLocalPosition({0, -0.3f, 0});
        state.ResumeTiming();
        boom.Hit_Action({-1, 0, 0});
        state.PauseTiming();
        world.Destroy(root);
        world.Frame(0);
        // Keeps the messages of the passes from piling up over the iterations.
        fw::Log::Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShatterObstacle);

}  // namespace
BENCHMARK_MAIN();

// Drawing submission of 2,000 sprites: building the frame's draw lists as the null backend does (no GL), with the
// sprites spread over a view, a few textures and sorting orders, as a busy course would have them.
#include <benchmark/benchmark.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

namespace {

fw::TextureId Texture(const char* name) {
    return fw::TextureStore::Create(name, 4, 4, std::vector<uint8_t>(64, 255));
}

void Scene(fw::World& world, int sprites) {
    auto& cam = world.Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -10});
    cam.AddComponent<fw::Camera>();
    fw::TextureId atlas[2] = {Texture("bench/atlas0"), Texture("bench/atlas1")};
    for (int i = 0; i < sprites; ++i) {
        fw::Sprite s;
        s.texture = atlas[i % 7 == 0 ? 1 : 0];
        s.region = {0.25f * float(i % 4), 0, 0.25f, 1};
        s.sizePixels = {100, 100};
        s.pixelsPerUnit = 200;
        auto& o = world.Create("s");
        o.GetTransform().SetPosition({float(i % 50) * 0.35f - 8.5f, float(i / 50) * 0.25f - 5, 0});
        o.GetTransform().SetLocalEulerZ(float(i % 13) * 7);
        auto& r = o.AddComponent<fw::SpriteRenderer>(s);
        r.SetSortingOrder(i % 3);
    }
}

void BM_Submit2000Sprites(benchmark::State& state) {
    fw::World world;
    Scene(world, 2000);
    auto renderer = fw::CreateNullRenderer();
    renderer->Render(world, 1920, 1080);
    for (auto _ : state) {
        renderer->Render(world, 1920, 1080);
        benchmark::DoNotOptimize(renderer->LastFrame()->world.Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    state.counters["commands"] = double(renderer->LastFrame()->world.Commands().size());
}
BENCHMARK(BM_Submit2000Sprites);

// The same with every sprite moving each frame through a parent, as scenery strips and the course do.
void BM_Submit2000SpritesUnderAMovingParent(benchmark::State& state) {
    fw::World world;
    Scene(world, 2000);
    auto& rig = world.Create("rig");
    for (auto* root : world.Roots())
        if (root != &rig && root->GetComponent<fw::SpriteRenderer>())
            root->GetTransform().SetParent(&rig.GetTransform());
    auto renderer = fw::CreateNullRenderer();
    float x = 0;
    for (auto _ : state) {
        rig.GetTransform().SetPosition({x += 0.01f, 0, 0});
        renderer->Render(world, 1920, 1080);
        benchmark::DoNotOptimize(renderer->LastFrame()->world.Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Submit2000SpritesUnderAMovingParent);

}  // namespace

BENCHMARK_MAIN();

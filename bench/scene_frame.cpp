// One frame of a scene with 2,000 live behaviours: a physics step, the frame step and the after-frame step.
#include <benchmark/benchmark.h>

#include "engine/scene/World.h"

namespace {

class Spinner : public fw::Behaviour {
    FW_COMPONENT(Spinner)
    float angle = 0;
    void OnPhysicsStep() override { angle += GetWorld().FrameTime(); }
    void OnFrame() override { GetTransform().SetLocalEulerZ(angle); }
    void AfterFrame() override { benchmark::DoNotOptimize(GetTransform().Position()); }
};

void BM_FrameWith2000Behaviours(benchmark::State& state) {
    fw::World world;
    for (int i = 0; i < 2000; ++i) {
        auto& o = world.Create("o");
        o.GetTransform().SetLocalPosition({float(i), 0, 0});
        o.AddComponent<Spinner>();
    }
    world.Frame(0.02f);
    for (auto _ : state) world.Frame(0.02f);  // exactly one fixed step per frame
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FrameWith2000Behaviours);

}  // namespace

BENCHMARK_MAIN();

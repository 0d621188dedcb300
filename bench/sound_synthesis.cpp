// What making the game's sounds at start-up costs: every effect, and each music loop.
#include <benchmark/benchmark.h>

#include "content/sounds/Effects.h"
#include "content/sounds/Music.h"

namespace {

void BM_AllEffects(benchmark::State& state) {
    using namespace content::effects;
    for (auto _ : state) {
        size_t frames = 0;
        // The braced list deduces a single function pointer type, so a maker belongs here only if
        // its signature matches the others; those that take an argument are called below.
        for (auto make : {ButtonClick, SlingshotStretch, SlingshotRelease, CrossbowTurn, CrossbowShot, BombThrowerShot,
                          WoodBreak, StoneBreak, CoasterRunning, BirdHitsWall, BirdLandsInNest, BirdFallsAfterCrash,
                          LanternTaken, RampageTaken, CoinTaken, WindRush, PistonCrush, WinCall, FailBeep})
            frames += make().Frames();
        frames += Chirp(0).Frames() + Chirp(1).Frames();
        // One count bounds both wing sounds, so a pass makes takes 0 to kWingBeatTakes - 1 of
        // each.
        for (int k = 0; k < kWingBeatTakes; ++k) frames += WoodenWingBeat(k).Frames() + FeatheredWingBeat(k).Frames();
        // Using the sum keeps the compiler from dropping the calls as unused work.
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_AllEffects)->Unit(benchmark::kMillisecond);

void BM_NormalLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::music::NormalLoop().Frames());
}
BENCHMARK(BM_NormalLoop)->Unit(benchmark::kMillisecond);

void BM_BossLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::music::BossLoop().Frames());
}
// The unit changes only how the time is reported; the library picks the number of iterations.
BENCHMARK(BM_BossLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// How the desktop window paces its frames at the world's cap of 60: a loop of frames that each draw for 3 ms (the
// platform's own pacing decides the rest), over five seconds. A schedule that drifts shows as fewer than 60 frames a
// second; frame times far from 1/60 s show uneven pacing. Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/World.h"

namespace {

void BM_DesktopFramesAtCap60(benchmark::State& state) {
    auto platform = fw::CreateDesktopPlatform();
    std::string error;
    fw::WindowOptions o;
    o.width = 320;
    o.height = 180;
    if (!platform || !platform->Open(o, error)) return state.SkipWithError(("no window: " + error).c_str());
    fw::World world;
    using clock = std::chrono::steady_clock;
    std::vector<double> frameTimes;
    double seconds = 0;
    for (auto _ : state) {
        frameTimes.clear();
        auto start = clock::now();
        while (std::chrono::duration<double>(clock::now() - start).count() < 5.0) {
            platform->PumpEvents(world);
            auto work = clock::now() + std::chrono::milliseconds(3);
            while (clock::now() < work) {
            }
            platform->Show();
            frameTimes.push_back(platform->PaceFrame(60));
        }
        seconds = std::chrono::duration<double>(clock::now() - start).count();
    }
    std::vector<double> sorted(frameTimes.begin() + 1, frameTimes.end());
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : sorted) sum += t;
    state.counters["fps"] = double(frameTimes.size()) / seconds;
    state.counters["frame_ms_median"] = sorted[sorted.size() / 2] * 1000;
    state.counters["frame_ms_max"] = sorted.back() * 1000;
    state.counters["frame_ms_min"] = sorted.front() * 1000;
    state.counters["measured_s"] = sum;
    state.counters["wall_s"] = seconds;
}
BENCHMARK(BM_DesktopFramesAtCap60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

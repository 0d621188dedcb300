// A whole run flown by the pilot, headless, beside the same run played back from its recording: how many times
// faster than real time each goes, and so what the pilot's planning costs. And how long the headless runner takes
// to start: the program from its launch to its first frame, and the session alone once the sounds are made.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "pilot/AutopilotReport.h"
#include "content/sounds/Sounds.h"
#include "engine/platform/Platform.h"

namespace {

using Clock = std::chrono::steady_clock;

app::Options RunOptions() {
    app::Options o;
    o.headless = true;
    o.scene = "Test_Game";
    o.seed = 3;
    o.loadout = {"slingshot"};
    o.frames = 60 * 200;
    return o;
}

std::string Recording() {
    return "/tmp/fw_bench_autoplay_" + std::to_string(getpid()) + ".txt";
}

// A run's cost: its frames, the wall time and this thread's CPU time it took (on a busy machine the CPU time holds
// better), and what each frame took.
struct Cost {
    long long frames = 0;
    double seconds = 0, cpuSeconds = 0;
    std::vector<double> frameUs;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Plays the run to its end.
Cost Run(const app::Options& o) {
    Cost c;
    auto start = Clock::now();
    double cpu = CpuSeconds();
    app::Session s;
    if (s.Start(o, fw::CreateHeadlessPlatform(), true) != 0) return c;
    pilot::WatchRun(s.World());
    for (bool more = true; more && !pilot::RunOver(s.World());) {
        auto t0 = Clock::now();
        more = s.Step(1.0f / 60.0f);
        c.frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    c.frames = s.FrameIndex();
    s.Finish();
    c.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    c.cpuSeconds = CpuSeconds() - cpu;
    return c;
}

// Each frame at its cheapest over the runs: what the machine's other work adds now and then is not the run's.
void Cheapest(std::vector<double>& into, const std::vector<double>& run) {
    if (into.empty()) into = run;
    for (size_t i = 0; i < into.size() && i < run.size(); ++i) into[i] = std::min(into[i], run[i]);
}

void Report(benchmark::State& state, const Cost& c, const std::vector<double>& frameUs) {
    double game = double(c.frames) / 60.0;
    state.counters["game_s"] = game;
    state.counters["x_real_time"] = c.seconds > 0 ? game / c.seconds : 0;
    state.counters["us_per_frame"] = c.frames > 0 ? c.seconds * 1e6 / double(c.frames) : 0;
    state.counters["cpu_us_per_frame"] = c.frames > 0 ? c.cpuSeconds * 1e6 / double(c.frames) : 0;
    // The first frame loads the scene.
    std::vector<double> sorted(frameUs.begin() + std::min<ptrdiff_t>(1, ptrdiff_t(frameUs.size())), frameUs.end());
    if (sorted.empty()) return;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    state.counters["median_frame_us"] = median;
    state.counters["max_frame_us"] = sorted.back();
    state.counters["frames_over_4x_median"] =
        double(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 4 * median));
}

void BM_AutoplayRun(benchmark::State& state) {
    content::AllSounds();
    app::Options o = RunOptions();
    o.autoplay = true;
    Cost c;
    std::vector<double> cheapest;
    for (auto _ : state) {
        c = Run(o);
        Cheapest(cheapest, c.frameUs);
    }
    Report(state, c, cheapest);
}
BENCHMARK(BM_AutoplayRun)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same run without the pilot: its recorded input played back.
void BM_ReplayedRun(benchmark::State& state) {
    content::AllSounds();
    app::Options rec = RunOptions();
    rec.autoplay = true;
    rec.record = Recording();
    long long frames = Run(rec).frames;
    app::Options o;
    o.headless = true;
    o.replay = Recording();
    o.frames = frames;
    Cost c;
    std::vector<double> cheapest;
    for (auto _ : state) {
        c = Run(o);
        Cheapest(cheapest, c.frameUs);
    }
    std::remove(Recording().c_str());
    Report(state, c, cheapest);
}
BENCHMARK(BM_ReplayedRun)->Unit(benchmark::kMillisecond)->Iterations(5);

// The session's start and first frame, with the sounds already made.
void BM_SessionStart(benchmark::State& state) {
    content::AllSounds();
    app::Options o;
    o.headless = true;
    o.frames = 1;
    for (auto _ : state) {
        app::Session s;
        s.Start(o, fw::CreateHeadlessPlatform(), true);
        s.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_SessionStart)->Unit(benchmark::kMillisecond);

// The program itself, from its launch to its exit after one headless frame: everything a player's start waits
// for, sounds included.
void BM_ProgramStart(benchmark::State& state) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/'));
    std::string program = dir + "/../app/featherway";
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            execl(program.c_str(), program.c_str(), "--headless", "--frames", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("featherway did not run");
    }
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

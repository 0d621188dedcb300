// A whole run flown by the pilot, headless, beside the same run played back from its recording: how many times
// faster than real time each goes, and so what the pilot's planning costs. And how long the headless runner takes
// to start: the program from its launch to its first frame, and the session alone once the sounds are made.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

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

// Plays the run to its end; the frames it took.
long long Run(const app::Options& o) {
    app::Session s;
    if (s.Start(o, fw::CreateHeadlessPlatform(), true) != 0) return 0;
    pilot::WatchRun(s.World());
    while (!pilot::RunOver(s.World()) && s.Step(1.0f / 60.0f)) {
    }
    long long frames = s.FrameIndex();
    s.Finish();
    return frames;
}

void Report(benchmark::State& state, long long frames, double seconds) {
    double game = double(frames) / 60.0;
    state.counters["game_s"] = game;
    state.counters["x_real_time"] = seconds > 0 ? game / seconds : 0;
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / double(frames) : 0;
}

void BM_AutoplayRun(benchmark::State& state) {
    content::AllSounds();
    app::Options o = RunOptions();
    o.autoplay = true;
    long long frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        frames = Run(o);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    Report(state, frames, seconds);
}
BENCHMARK(BM_AutoplayRun)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same run without the pilot: its recorded input played back.
void BM_ReplayedRun(benchmark::State& state) {
    content::AllSounds();
    app::Options rec = RunOptions();
    rec.autoplay = true;
    rec.record = Recording();
    long long frames = Run(rec);
    app::Options o;
    o.headless = true;
    o.replay = Recording();
    o.frames = frames;
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        frames = Run(o);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::remove(Recording().c_str());
    Report(state, frames, seconds);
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

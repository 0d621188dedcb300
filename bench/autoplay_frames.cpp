// The cost of every frame of a whole autoplay run of "Test_Game", as the headless runner plays it: 1/60 s a frame,
// the null drawing backend (which still builds every draw list, lays out the UI and rasterises its text). A frame
// that costs far more than the others is a hitch the player sees.
//
// The pilot plans its flaps seconds ahead, which costs more than the game itself, so the run is played twice: once
// by the pilot, recording what it pressed in every frame, and once more from that record without the pilot. The
// second run is the same run (same seed, same input in the same frames) and its frames cost what the game costs.
// It is replayed three times (FW_BENCH_REPEAT sets how often), each from a fresh start, and each frame counts at
// its cheapest: what the machine's other work adds to a frame now and then is not the game's. With FW_BENCH_WINDOW=1
// (under a display, for example xvfb-run) the replay is drawn in a window by the real backend, so texture uploads count
// too; FW_BENCH_LIST=1 lists the frames over four times the median, and the costliest ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Font.h"
#include "engine/ui/UI.h"
#include "game/run/Game_Manager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UImanager.h"

namespace {

using fw::Input;

constexpr long long kMaxFrames = 60 * 240;
constexpr int kAfterEnd = 150;  // the end panel opens 1.5 s after the end and counts the score up

// What the pilot's hand did in one frame, as the frame saw it.
struct Hand {
    bool keyDown = false, keyUp = false, down = false, up = false;
    fw::Vec2 at;
};

bool Ended() {
    auto* ui = UImanager::Instance.Get();
    return ui && ui->end_panel && ui->end_panel->IsEnd;
}

bool Flag(const char* name) {
    const char* v = std::getenv(name);
    return v && std::string(v) == "1";
}

struct Run {
    std::vector<double> costs;      // microseconds per frame
    unsigned long long remade = 0;  // UI elements whose quads were made again
    float distance = 0, score = 0;
    bool finished = false;
};

// Plays the run: by the pilot (recording its hand) when `replay` is null, else from the record.
Run Play(bool drawn, std::vector<Hand>* record, const std::vector<Hand>* replay) {
    Run out;
    app::Options o;
    o.headless = !drawn;
    o.scene = "Test_Game";
    o.autoplay = replay == nullptr;
    o.seed = 11;
    o.frames = kMaxFrames;
    app::Session session;
    auto platform = drawn ? fw::CreateDesktopPlatform() : fw::CreateHeadlessPlatform(1920, 1080);
    if (session.Start(o, std::move(platform), true) != 0) return out;
    int afterEnd = -1;
    fw::Vec2 at = Input::MousePosition();
    using clock = std::chrono::steady_clock;
    for (size_t frame = 0;; ++frame) {
        if (replay && frame < replay->size()) {
            const Hand& h = (*replay)[frame];
            if (h.keyUp) Input::KeyUp(fw::Key::Space);
            if (h.keyDown) Input::KeyDown(fw::Key::Space);
            if (h.at != at) Input::MouseMove(h.at);
            if (h.up) Input::MouseButton(0, false, h.at);
            if (h.down) Input::MouseButton(0, true, h.at);
            at = h.at;
        }
        auto t0 = clock::now();
        bool more = session.Step(1.0f / 60.0f);
        out.costs.push_back(std::chrono::duration<double, std::micro>(clock::now() - t0).count());
        if (record)
            record->push_back({Input::GetKeyDown(fw::Key::Space), Input::GetKeyUp(fw::Key::Space),
                               Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::MousePosition()});
        if (!more) break;
        if (afterEnd < 0 && Ended()) afterEnd = 0;
        if (afterEnd >= 0 && ++afterEnd > kAfterEnd) break;
    }
    out.finished = afterEnd >= 0;
    if (auto* ui = session.World().GetSystem<fw::UISystem>()) out.remade = ui->GeometryBuilds();
    if (auto* g = Game_Manager::Instance.Get()) {
        out.distance = g->Cur_Fly_Length;
        out.score = g->Cur_Scroe;
    }
    session.Finish();
    return out;
}

void Report(benchmark::State& state, const std::string& prefix, const std::vector<double>& costs, bool list) {
    // The first frame loads: it uploads every picture and lays out every screen for the first time.
    std::vector<double> run(costs.begin() + std::min<size_t>(1, costs.size()), costs.end());
    if (run.empty()) return;
    std::vector<double> sorted = run;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    size_t worst = size_t(std::max_element(run.begin(), run.end()) - run.begin());
    size_t over = size_t(std::count_if(run.begin(), run.end(), [&](double c) { return c > 4 * median; }));
    state.counters[prefix + "frames"] = double(run.size());
    state.counters[prefix + "median_us"] = median;
    state.counters[prefix + "p99_us"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters[prefix + "max_us"] = run[worst];
    state.counters[prefix + "worst_frame"] = double(worst + 1);
    state.counters[prefix + "max_over_median"] = run[worst] / median;
    state.counters[prefix + "frames_over_4x"] = double(over);
    if (list) {
        for (size_t i = 0; i < run.size(); ++i)
            if (run[i] > 4 * median) std::fprintf(stderr, "%sframe %zu: %.0f us\n", prefix.c_str(), i + 1, run[i]);
        // The costliest frames, over the line or not: how close the run comes to it.
        std::vector<size_t> order(run.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        size_t shown = std::min<size_t>(8, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(shown), order.end(),
                          [&](size_t a, size_t b) { return run[a] > run[b]; });
        for (size_t k = 0; k < shown; ++k)
            std::fprintf(stderr, "%scostliest %zu: frame %zu, %.1f us, %.2f x the median\n", prefix.c_str(), k + 1,
                         order[k] + 1, run[order[k]], run[order[k]] / median);
    }
}

void BM_AutoplayRunFrames(benchmark::State& state) {
    bool drawn = Flag("FW_BENCH_WINDOW"), list = Flag("FW_BENCH_LIST");
    const char* repeat = std::getenv("FW_BENCH_REPEAT");
    int repeats = std::max(1, repeat ? std::atoi(repeat) : 3);
    Run piloted, replayed;
    std::vector<double> cheapest;
    for (auto _ : state) {
        std::vector<Hand> hand;
        piloted = Play(false, &hand, nullptr);
        for (int r = 0; r < repeats; ++r) {
            fw::UIFont::Default().ForgetGlyphs();  // each replay rasterises its text as the first run did
            replayed = Play(drawn, nullptr, &hand);
            if (!replayed.finished || replayed.distance != piloted.distance || replayed.score != piloted.score)
                return state.SkipWithError("the replay did not play the pilot's run again");
            if (cheapest.empty()) cheapest = replayed.costs;
            for (size_t i = 0; i < cheapest.size() && i < replayed.costs.size(); ++i)
                cheapest[i] = std::min(cheapest[i], replayed.costs[i]);
        }
    }
    if (!piloted.finished) return state.SkipWithError("the pilot did not finish the run");
    Report(state, "", cheapest, list);
    Report(state, "piloted_", piloted.costs, list);
    // The UI keeps each element's quads while it does not change: how many it had to make again a frame.
    if (!replayed.costs.empty())
        state.counters["ui_remade_per_frame"] = double(replayed.remade) / double(replayed.costs.size());
}
BENCHMARK(BM_AutoplayRunFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A busy frame of the real run scene at 1/120 s: "Flight_Test" as the runner builds it, the bird flying under the
// following camera, and 240 pieces of smashed obstacles tumbling on their bodies (each a picture on a body, as the
// shatter makes them), with the frame's draw lists built as the null backend does. Blocks of frames alternate
// between every body drawn between its steps and interpolation off, so the machine's other work weighs on both
// alike; the counters give each one's frame and what interpolation adds to a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Art.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "game/run/Game_Manager.h"

namespace {

constexpr int kPieces = 240;
constexpr float kFrame = 1.0f / 120.0f;

struct Busy {
    fw::World world;
    std::unique_ptr<fw::Renderer> renderer = fw::CreateNullRenderer();
    std::vector<fw::RigidBody2D*> pieces;
    double nextTap = 0.3;
    int frames = 0;

    Busy() {
        fw::Input::Reset();
        fw::Random::Seed(11);
        fw::SetAudioOutput(fw::AudioOutput::Silent);
        fw::Input::SetScreenSize(1920, 1080);
        fw::EnsureInput(world);
        content::RegisterScenes(world, false);
        world.LoadSceneNow("Flight_Test");
        for (int i = 0; i < 180; ++i) Frame();
        fw::Sprite shard = fw::Art::Get("debris_spark");
        for (int i = 0; i < kPieces; ++i) {
            auto& o = world.Create("Piece");
            auto& rb = o.AddComponent<fw::RigidBody2D>();
            rb.SetGravityScale(0);
            auto& box = o.AddComponent<fw::BoxCollider2D>();
            box.SetSize({0.3f, 0.2f});
            box.SetTrigger(true);
            auto& picture = world.Create("Picture", &o.GetTransform());
            picture.GetTransform().SetLocalPosition({0.05f, -0.02f, 0});
            picture.AddComponent<fw::SpriteRenderer>(shard);
            pieces.push_back(&rb);
        }
        Scatter();
    }
    void Interpolate(bool on) {
        for (fw::RigidBody2D* rb : world.FindComponents<fw::RigidBody2D>()) rb->SetInterpolation(on);
    }
    // The pieces burst out around the camera again (a new smash), placed by code.
    void Scatter() {
        fw::Vec3 at = Game_Manager::Instance->Camera_Root->Position();
        for (size_t i = 0; i < pieces.size(); ++i) {
            fw::Vec2 d = fw::Random::InsideUnitCircle();
            pieces[i]->GetTransform().SetPosition({at.x + d.x * 6, at.y + d.y * 4, 0});
            pieces[i]->SetVelocity(d * 3.5f);
            pieces[i]->SetAngularVelocity(fw::Random::Range(-240, 240));
        }
    }
    void Frame() {
        // Taps keep the bird in the air.
        if (world.GameTime() >= nextTap) {
            fw::Input::KeyDown(fw::Key::Space);
            nextTap += 0.72;
        } else {
            fw::Input::KeyUp(fw::Key::Space);
        }
        fw::Input::BeginFrame();
        world.Frame(kFrame);
        renderer->Render(world, 1920, 1080);
        // Every fifth block of frames (see below), so the smashes fall on both kinds of block in turn.
        if (!pieces.empty() && ++frames % 300 == 0) Scatter();
    }
};

void BM_BusyFrame(benchmark::State& state) {
    Busy busy;
    using clock = std::chrono::steady_clock;
    double seconds[2] = {0, 0};
    long frames[2] = {0, 0};
    int block = 0;
    bool on = true;
    busy.Interpolate(on);
    for (auto _ : state) {
        auto t0 = clock::now();
        busy.Frame();
        seconds[on] += std::chrono::duration<double>(clock::now() - t0).count();
        ++frames[on];
        if (++block == 60) {
            block = 0;
            on = !on;
            busy.Interpolate(on);
        }
    }
    double interpolated = seconds[1] / double(std::max(1L, frames[1])) * 1e6;
    double stepped = seconds[0] / double(std::max(1L, frames[0])) * 1e6;
    state.counters["interpolated_us"] = interpolated;
    state.counters["stepped_us"] = stepped;
    state.counters["cost_pct"] = stepped > 0 ? (interpolated - stepped) / stepped * 100 : 0;
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();

#include "app/Runner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"

namespace app {

namespace {

void Prepare(fw::World& world, const Options& o) {
    if (o.seed) fw::Random::Seed(*o.seed);
    content::RegisterScenes(world);
}

bool StartScene(fw::World& world, const Options& o) {
    if (!world.HasScene(o.scene)) {
        std::cerr << "featherway: no scene named '" << o.scene << "'\n";
        return false;
    }
    world.LoadSceneNow(o.scene);
    return true;
}

bool WriteDump(const fw::World& world, const std::string& path) {
    if (path.empty()) return true;
    std::ofstream f(path, std::ios::binary);
    if (!f) {
        std::cerr << "featherway: cannot write " << path << "\n";
        return false;
    }
    f << DumpState(world) << "\n";
    return bool(f);
}

}  // namespace

std::string DumpState(const fw::World& world) {
    nlohmann::ordered_json j;
    j["scene"] = world.ActiveSceneName();
    j["frame"] = world.FrameCount();
    j["time"] = world.GameTime();
    j["time_scale"] = world.TimeScale();
    auto& log = j["log"] = nlohmann::json::array();
    for (auto& l : fw::Log::Lines()) log.push_back({{"level", fw::LevelName(l.level)}, {"text", l.text}});
    return j.dump(2);
}

int RunHeadless(const Options& o) {
    fw::World world;
    Prepare(world, o);
    if (!StartScene(world, o)) return 2;
    const float dt = 1.0f / 60.0f;
    long long frames = o.frames.value_or(600);
    for (long long i = 0; i < frames && !world.QuitRequested(); ++i) world.Frame(dt);
    return WriteDump(world, o.dumpState) ? 0 : 1;
}

int RunDesktop(const Options& o) {
    auto platform = fw::CreateDesktopPlatform();
    if (!platform) {
        std::cerr << "featherway: this build has no desktop window; use --headless\n";
        return 1;
    }
    std::string error;
    fw::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    if (!platform->Open(wo, error)) {
        std::cerr << "featherway: " << error << "\n";
        return 1;
    }
    fw::World world;
    Prepare(world, o);
    if (!StartScene(world, o)) return 2;
    long long frame = 0;
    float dt = 1.0f / 60.0f;
    while (!world.QuitRequested()) {
        if (!platform->PumpEvents(world)) break;
        world.Frame(dt);
        platform->Present(world);
        ++frame;
        if (o.frames && frame >= *o.frames) break;
        dt = platform->PaceFrame(world.FrameRateCap());
    }
    return WriteDump(world, o.dumpState) ? 0 : 1;
}

}  // namespace app

#include "app/Runner.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "content/Content.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Script.h"
#include "engine/platform/StateDump.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"

namespace app {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr long long kDefaultHeadlessFrames = 600;

// Reads and checks the script before anything runs: a malformed line stops the program here.
bool LoadScript(const Options& o, std::optional<fw::ScriptPlayer>& out) {
    if (o.script.empty()) return true;
    std::ifstream f(o.script, std::ios::binary);
    if (!f) {
        std::cerr << "featherway: cannot read the script " << o.script << "\n";
        return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    fw::Script script;
    std::string error;
    if (!fw::ParseScript(text.str(), script, error)) {
        std::cerr << "featherway: script " << o.script << " " << error << "\n";
        return false;
    }
    out.emplace(std::move(script));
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
    if (!f) std::cerr << "featherway: cannot write " << path << "\n";
    return bool(f);
}

int Run(const Options& o, bool headless) {
    std::optional<fw::ScriptPlayer> script;
    if (!LoadScript(o, script)) return 2;
    std::unique_ptr<fw::Platform> platform =
        headless ? fw::CreateHeadlessPlatform(o.width, o.height) : fw::CreateDesktopPlatform();
    if (!platform) {
        std::cerr << "featherway: this build has no desktop window; use --headless\n";
        return 1;
    }
    fw::Input::Reset();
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
    if (o.seed) fw::Random::Seed(*o.seed);
    RegisterDumpSections();
    fw::EnsureInput(world);
    content::RegisterScenes(world);
    if (!world.HasScene(o.scene)) {
        std::cerr << "featherway: no scene named '" << o.scene << "'\n";
        return 2;
    }
    world.LoadSceneNow(o.scene);

    std::optional<long long> frames = o.frames;
    if (headless && !frames) frames = std::max(kDefaultHeadlessFrames, script ? script->LastFrame() + 1 : 0);
    // A screenshot or a headless run is the same picture every time: fixed frame times, no waiting.
    bool fixed = headless || !o.screenshot.empty();
    int status = 0;
    float dt = kFixedFrame;
    for (long long frame = 0; !frames || frame < *frames; ++frame) {
        if (!platform->PumpEvents(world)) break;
        if (script) script->Feed(world, frame);
        fw::Input::BeginFrame();
        world.Frame(dt);
        platform->Draw(world);
        if (!o.screenshot.empty() && frames && frame + 1 == *frames && !platform->SaveScreenshot(o.screenshot, error)) {
            std::cerr << "featherway: no screenshot: " << error << "\n";
            status = 1;
        }
        platform->Show();
        if (world.QuitRequested()) break;
        float paced = platform->PaceFrame(fixed ? 0 : world.FrameRateCap());
        dt = fixed ? kFixedFrame : paced;
    }
    if (script && script->Failures() > 0) status = 1;
    if (!WriteDump(world, o.dumpState)) status = 1;
    return status;
}

}  // namespace

std::string DumpState(const fw::World& world) {
    return fw::StateDump::Text(world);
}

int RunHeadless(const Options& o) {
    return Run(o, true);
}
int RunDesktop(const Options& o) {
    return Run(o, false);
}

}  // namespace app

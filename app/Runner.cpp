#include "app/Runner.h"

#include <algorithm>
#include <cstdio>

#include "content/Autopilot.h"
#include "content/Content.h"
#include "content/sounds/Sounds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/input/ScriptHooks.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Script.h"
#include "engine/platform/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Random.h"
#include "engine/ui/UI.h"
#include "engine/scene/World.h"

namespace app {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr long long kDefaultHeadlessFrames = 600;

// A line on standard error (stdio rather than iostreams, which would add their locale machinery to the browser
// build).
void Say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Reads and checks the script before anything runs: a malformed line stops the program here.
bool LoadScript(const std::string& path, std::unique_ptr<fw::ScriptPlayer>& out) {
    if (path.empty()) return true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Say("featherway: cannot read the script " + path);
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    fw::Script script;
    std::string error;
    if (!fw::ParseScript(text, script, error)) {
        Say("featherway: script " + path + " " + error);
        return false;
    }
    out = std::make_unique<fw::ScriptPlayer>(std::move(script));
    return true;
}

bool WriteDump(const fw::World& world, const std::string& path) {
    if (path.empty()) return true;
    std::string text = DumpState(world) + "\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) Say("featherway: cannot write " + path);
    return ok;
}

// Scripts click UI buttons by their object's name and give points in world units through the main camera.
void RegisterScriptHooks() {
    if (!fw::ScriptHooks::GetClick())
        fw::ScriptHooks::SetClick(
            [](fw::World& world, std::string_view name, std::optional<fw::Vec2>&, std::string& error) {
                return fw::UI::ClickButton(world, name, error);  // the UI taps it at the start of the frame
            });
    if (fw::ScriptHooks::GetWorldToScreen()) return;
    fw::ScriptHooks::SetWorldToScreen([](fw::World& world, fw::Vec2 p, fw::Vec2& screen, std::string& error) {
        fw::Camera* camera = fw::Camera::Main(world);
        if (!camera) {
            error = "the scene has no active camera";
            return false;
        }
        screen = camera->WorldToScreen(fw::Vec3(p, 0)).XY();
        return true;
    });
}

int Run(const Options& o, bool headless) {
    Session session;
    // The window's sounds are made on a thread of their own, the menu's music first, so the first frame need
    // not wait for them; the headless runner's silent output needs only their lengths.
    if (!headless) content::MakeSoundsInBackground();
    std::unique_ptr<fw::Platform> platform =
        headless ? fw::CreateHeadlessPlatform(o.width, o.height) : fw::CreateDesktopPlatform();
    // A screenshot or a headless run is the same picture every time: fixed frame times, no waiting.
    bool fixed = headless || !o.screenshot.empty();
    if (int rc = session.Start(o, std::move(platform), fixed)) return rc;
    float dt = kFixedFrame;
    while (session.Step(dt)) dt = session.Platform().PaceFrame(fixed ? 0 : session.World().FrameRateCap());
    return session.Finish();
}

}  // namespace

std::string DumpState(const fw::World& world) {
    return fw::StateDump::Text(world);
}

Session::Session() = default;
Session::~Session() = default;

int Session::Start(const Options& o, std::unique_ptr<fw::Platform> platform, bool fixedFrames) {
    options_ = o;
    fixed_ = fixedFrames;
    if (!LoadScript(o.script, script_)) return 2;
    platform_ = std::move(platform);
    if (!platform_) {
        Say("featherway: this build has no desktop window; use --headless");
        return 1;
    }
    fw::Input::Reset();
    std::string error;
    fw::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    if (!platform_->Open(wo, error)) {
        Say("featherway: " + error);
        return 1;
    }
    // The headless runner stays silent; a window plays through the sound device when there is one.
    fw::SetAudioOutput(o.headless ? fw::AudioOutput::Silent : fw::AudioOutput::Device);
    world_ = std::make_unique<fw::World>();
    if (o.seed) fw::Random::Seed(*o.seed);
    RegisterDumpSections();
    RegisterScriptHooks();
    fw::EnsureInput(*world_);
    render_ = &fw::EnsureRender(*world_);
    content::RegisterScenes(*world_, !o.headless);
    if (o.autoplay) content::EnableAutopilot(*world_);
    if (!world_->HasScene(o.scene)) {
        Say("featherway: no scene named '" + o.scene + "'");
        return 2;
    }
    world_->LoadSceneNow(o.scene);
    frames_ = o.frames;
    if (fixed_ && !o.frames && o.headless)
        frames_ = std::max(kDefaultHeadlessFrames, script_ ? script_->LastFrame() + 1 : 0);
    return 0;
}

bool Session::Step(float dt) {
    if (frames_ && frame_ >= *frames_) return false;
    if (!platform_->PumpEvents(*world_)) return false;
    // Cameras convert screen points with this frame's drawable size.
    render_->SetScreenSize(fw::Input::ScreenWidth(), fw::Input::ScreenHeight());
    if (script_) script_->Feed(*world_, frame_);
    fw::Input::BeginFrame();
    world_->Frame(fixed_ ? kFixedFrame : dt);
    platform_->Draw(*world_);
    ++frame_;
    if (!options_.screenshot.empty() && frames_ && frame_ == *frames_) {
        std::string error;
        if (!platform_->SaveScreenshot(options_.screenshot, error)) {
            Say("featherway: no screenshot: " + error);
            status_ = 1;
        }
    }
    platform_->Show();
    if (world_->QuitRequested()) return false;
    return !frames_ || frame_ < *frames_;
}

int Session::Finish() {
    if (!world_) return status_;
    if (script_ && script_->Failures() > 0) status_ = 1;
    if (!WriteDump(*world_, options_.dumpState)) status_ = 1;
    return status_;
}

int RunHeadless(const Options& o) {
    return Run(o, true);
}
int RunDesktop(const Options& o) {
    return Run(o, false);
}

}  // namespace app

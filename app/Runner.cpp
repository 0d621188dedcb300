#include "app/Runner.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "pilot/Autopilot.h"
#include "content/Content.h"
#include "content/Loadout.h"
#include "content/sounds/Sounds.h"
#include "dump/Dump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/input/ScriptHooks.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Replay.h"
#include "engine/platform/Script.h"
#include "engine/platform/StateDump.h"
#include "engine/platform/Storage.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/Text.h"
#include "engine/ui/UI.h"
#include "engine/scene/World.h"
#include "game/ui/Texts.h"
#include "game/run/Run_Course.h"
#include "game/ui/Course_Panels.h"

namespace app {

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr long long kDefaultHeadlessFrames = 600;

// A line on standard error (stdio rather than iostreams, which would add their locale machinery to the browser
// build).
std::string& Said() {
    static std::string line;
    return line;
}
void Say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    Said() = line;
}

std::map<std::string, std::string>& Provided() {
    static std::map<std::string, std::string> files;
    return files;
}

// A file the page handed over (a replay the player picked), else the file itself, with the script reader's checks.
bool ReadText(const std::string& path, std::string& text, std::string& error, const char* what) {
    if (auto it = Provided().find(path); it != Provided().end()) {
        if (it->second.size() > fw::kMaxScriptBytes) {
            error = std::string("cannot read the ") + what + " " + fw::Excerpt(path, 200) + ": it is larger than " +
                    std::to_string(fw::kMaxScriptBytes >> 20) + " MB";
            return false;
        }
        text = it->second;
        return true;
    }
    return fw::ReadScriptFile(path, text, error, what);
}

// Reads and checks the script before anything runs: a malformed line stops the program here.
bool LoadScript(const std::string& path, std::unique_ptr<fw::ScriptPlayer>& out) {
    if (path.empty()) return true;
    std::string text, error;
    if (!fw::ReadScriptFile(path, text, error)) {
        Say("featherway: " + error);
        return false;
    }
    fw::Script script;
    if (!fw::ParseScript(text, script, error)) {
        Say("featherway: script " + fw::Excerpt(path, 200) + " " + error);
        return false;
    }
    out = std::make_unique<fw::ScriptPlayer>(std::move(script));
    return true;
}

// The replay being recorded, if any: scripted clicks reach the UI without passing the devices, so they are told.
fw::ReplayRecorder* gRecorder = nullptr;

bool WriteDump(const fw::World& world, const std::string& path) {
    if (path.empty()) return true;
    bool ok = WriteTextFile(path, DumpState(world) + "\n");
    if (!ok) Say("featherway: cannot write " + fw::Excerpt(path, 200));
    return ok;
}

// Scripts click UI buttons by their object's name and give points in world units through the main camera.
void RegisterScriptHooks() {
    if (!fw::ScriptHooks::GetClick())
        fw::ScriptHooks::SetClick(
            [](fw::World& world, std::string_view name, std::optional<fw::Vec2>&, std::string& error) {
                // The UI taps it at the start of the frame.
                if (!fw::UI::ClickButton(world, name, error)) return false;
                if (gRecorder) gRecorder->Click(name);
                return true;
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

// What a player sets is kept in --save FILE, else in the user's data folder; the headless runner keeps it in memory,
// so tests never touch a player's own copy. A recording and its replay both start from nothing kept, so that what
// the player kept (a hint already seen, say) cannot make the replay go another way.
void InstallStorage(const Options& o, bool headless) {
    if (!o.record.empty() || !o.replay.empty()) {
        fw::SetDeviceStorage(fw::CreateMemoryStorage());
        return;
    }
    if (!o.save.empty()) {
        fw::SetDeviceStorage(fw::CreateFileStorage(o.save));
        return;
    }
    std::string error;
    std::string folder = headless ? std::string() : fw::UserDataFolder("featherway", error);
    if (!headless && folder.empty()) fw::Log::Warning("Settings are not kept after the game closes: " + error);
    fw::SetDeviceStorage(folder.empty() ? fw::CreateMemoryStorage() : fw::CreateFolderStorage(folder));
}

int Run(const Options& o, bool headless) {
    InstallStorage(o, headless);
    Session session;
    // The window's sounds are made on a thread of their own, the menu's music first, so the first frame need
    // not wait for them; the headless runner's silent output needs only their lengths.
    if (!headless) content::MakeSoundsInBackground();
    std::unique_ptr<fw::Platform> platform =
        headless ? fw::CreateHeadlessPlatform(o.width, o.height) : fw::CreateDesktopPlatform();
    // A screenshot, a headless run, a recording and a replay are the same run every time: fixed frame times. The
    // window still keeps to real time (a screenshot does not wait).
    bool fixed = headless || !o.screenshot.empty() || !o.record.empty() || !o.replay.empty();
    bool paced = !headless && o.screenshot.empty();
    if (int rc = session.Start(o, std::move(platform), fixed)) return rc;
    float dt = kFixedFrame;
    while (session.Step(dt)) dt = session.Platform().PaceFrame(paced ? session.World().FrameRateCap() : 0);
    return session.Finish();
}

}  // namespace

std::string DumpState(const fw::World& world) {
    return fw::StateDump::Text(world);
}

void ProvideFile(const std::string& name, std::string text) {
    Provided()[name] = std::move(text);
}

const std::string& LastMessage() {
    return Said();
}

Session::Session() = default;
Session::~Session() {
    if (recorder_ && gRecorder == recorder_.get()) gRecorder = nullptr;
    fw::Input::SetFeedOpen(true);
}

// Reads the replay and takes from it what the run started from; false (having said why) when it is refused.
bool Session::PrepareReplay(Options& o) {
    std::string text, error;
    if (!ReadText(o.replay, text, error, "replay")) {
        Say("featherway: " + error);
        return false;
    }
    fw::Replay replay;
    auto check = [](const std::vector<std::string>& words) -> std::optional<std::string> {
        content::Loadout l;
        std::string why;
        if (content::ParseLoadout(words, true, l, why)) return std::nullopt;
        return why;
    };
    if (!fw::ParseReplay(text, FW_VERSION, check, replay, error)) {
        Say("featherway: replay " + fw::Excerpt(o.replay, 200) + " " + error);
        return false;
    }
    o.seed = replay.header.seed;
    o.loadout = replay.header.loadout;
    o.scene = replay.header.scene;
    // Headless, the screen is the recorded one; a window keeps its size and the positions are scaled to it.
    if (o.headless) {
        o.width = replay.header.screenWidth;
        o.height = replay.header.screenHeight;
    }
    replayScreen_ = {float(replay.header.screenWidth), float(replay.header.screenHeight)};
    if (!o.frames)
        o.frames = replay.endFrame ? *replay.endFrame : std::max(kDefaultHeadlessFrames, [&] {
            return replay.script.actions.empty() ? 0LL : replay.script.actions.back().frame + 1;
        }());
    replayScript_ = std::move(replay.script);
    return true;
}

int Session::Start(const Options& options, std::unique_ptr<fw::Platform> platform, bool fixedFrames) {
    options_ = options;
    Options& o = options_;
    fixed_ = fixedFrames;
    if (!o.replay.empty() ? !PrepareReplay(o) : !LoadScript(o.script, script_)) return 2;
    platform_ = std::move(platform);
    if (!platform_) {
        Say("featherway: this build has no desktop window; use --headless");
        return 1;
    }
    fw::Input::Reset();
    if (std::optional<Language> l = Texts::From_Code(o.lang)) Texts::Request(*l);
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
    // Every run has a seed, so that its course can be named and played again: the first run takes the one given
    // (or one at random), each later run one drawn from the generator as it stands.
    if (!o.daily.empty()) Run_Course::Plan(Course_Plan::Day(*Parse_Course_Date(o.daily)));
    if (!o.challenge.empty()) Run_Course::Plan(Course_Plan::Friend(*Read_Challenge(o.challenge).challenge));
    // The day's course and a challenge name their seed: such a run goes the same way again for the same input.
    if (!o.daily.empty() || !o.challenge.empty()) o.seed = Run_Course::Begin_Run(0);
    if (o.seed) {
        seed_ = *o.seed;
    } else {
        fw::Random::SeedFromEntropy();
        seed_ = fw::Random::NextU32() % 1000000000u;
    }
    fw::Random::Seed(seed_);
    world_->SetSceneBuildHook([this](fw::World&, const std::string& name) {
        if (!content::IsRunScene(name)) return;
        uint64_t seed = runs_++ == 0 ? seed_ : fw::Random::NextU32() % 1000000000u;
        // The day's course and a friend's challenge fly their own seed.
        fw::Random::Seed(Run_Course::Begin_Run(seed));
    });
    RegisterDumpSections();
    dump::RegisterSections();
    RegisterScriptHooks();
    fw::EnsureInput(*world_);
    render_ = &fw::EnsureRender(*world_);
    content::RegisterScenes(*world_, !o.headless);
    if (!world_->HasScene(o.scene)) {
        Say("featherway: no scene named '" + fw::Excerpt(o.scene) + "'");
        return 2;
    }
    // A recording keeps the loadout it starts from, and a replay starts from it, whatever the player chose last.
    content::Loadout loadout;
    content::ParseLoadout(o.loadout, false, loadout, error);
    if (!o.loadout.empty() || !o.record.empty() || Replaying()) content::StartWithLoadout(*world_, loadout);
    if (o.autoplay) pilot::EnableAutopilot(*world_, {o.humanPilot, seed_});
    if (!o.record.empty()) {
        fw::ReplayHeader h;
        h.version = FW_VERSION;
        h.seed = seed_;
        h.loadout = content::LoadoutWords(loadout);
        h.scene = o.scene;
        h.screenWidth = fw::Input::ScreenWidth();
        h.screenHeight = fw::Input::ScreenHeight();
        recorder_ = std::make_unique<fw::ReplayRecorder>();
        if (!recorder_->Open(o.record, h, error)) {
            Say("featherway: " + error);
            return 1;
        }
        gRecorder = recorder_.get();
    }
    if (Replaying()) {
        // The recorded positions are scaled to the screen it plays on: exactly when it has as many pixels, or
        // twice as many (a high-density screen).
        float sx = float(fw::Input::ScreenWidth()) / replayScreen_.x,
              sy = float(fw::Input::ScreenHeight()) / replayScreen_.y;
        if (sx != 1 || sy != 1) {
            for (fw::ScriptAction& a : replayScript_.actions)
                if (!a.world) a.position = {a.position.x * sx, a.position.y * sy};
            if (sx != sy || (sx != 1 && sx != 2 && sx != 4))
                Say("featherway: the replay was recorded on a " + std::to_string(int(replayScreen_.x)) + "x" +
                    std::to_string(int(replayScreen_.y)) + " screen and plays on " +
                    std::to_string(fw::Input::ScreenWidth()) + "x" + std::to_string(fw::Input::ScreenHeight()) +
                    ": it may go another way");
        }
        script_ = std::make_unique<fw::ScriptPlayer>(std::move(replayScript_));
    }
    // While a replay plays, only its own input reaches the devices.
    fw::Input::SetFeedOpen(!Replaying());
    world_->LoadSceneNow(o.scene);
    frames_ = o.frames;
    if (fixed_ && !o.frames && o.headless)
        frames_ = std::max(kDefaultHeadlessFrames, script_ ? script_->LastFrame() + 1 : 0);
    return 0;
}

bool Session::Step(float dt) {
    if (frames_ && frame_ >= *frames_) return false;
    if (recorder_) recorder_->At(frame_);
    if (!platform_->PumpEvents(*world_)) return false;
    // Cameras convert screen points with this frame's drawable size.
    render_->SetScreenSize(fw::Input::ScreenWidth(), fw::Input::ScreenHeight());
    if (options_.autoplay) pilot::FeedAutopilot(*world_);
    if (script_) {
        fw::Input::SetFeedOpen(true);
        script_->Feed(*world_, frame_);
        fw::Input::SetFeedOpen(!Replaying());
    }
    fw::Input::BeginFrame();
    // What is fed while the frame runs (or, in the browser, between frames) is seen by the next one.
    if (recorder_) recorder_->At(frame_ + 1);
    world_->Frame(fixed_ ? options_.frameTime.value_or(kFixedFrame) : dt);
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
    if (recorder_) {
        gRecorder = nullptr;
        if (!recorder_->Finish(frame_)) {
            Say("featherway: cannot write the replay " + fw::Excerpt(options_.record, 200));
            status_ = 1;
        }
    }
    fw::Input::SetFeedOpen(true);
    if (script_ && script_->Failures() > 0) status_ = 1;
    if (!WriteDump(*world_, options_.dumpState)) status_ = 1;
    if (options_.printChallenge) {
        std::string text = Run_Challenge_Text();
        if (text.empty()) {
            Say("featherway: no run to print a challenge of (the bird was never thrown)");
            status_ = 1;
        } else {
            std::printf("%s\n", text.c_str());
        }
    }
    return status_;
}

int RunHeadless(const Options& o) {
    return Run(o, true);
}
int RunDesktop(const Options& o) {
    return Run(o, false);
}

}  // namespace app

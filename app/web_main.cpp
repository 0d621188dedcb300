// The browser build's entry: the same session as the desktop, one frame per animation frame of the page. main
// builds the first scene; the page paints that scene's pictures and then starts the frames (fw_run_frames), and
// meanwhile a worker of the page makes the sounds with this same module (fw_sound_*).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "content/sounds/Sounds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/Texture.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Font.h"
#include "engine/ui/UI.h"
#include "game/run/Challenge.h"
#include "game/run/Run_Course.h"

namespace {

app::Session* gSession = nullptr;
bool gFirstFrame = true;

void Frame() {
    if (fw::WebPageHeld()) return;
    int cap = gSession->World().FrameRateCap();
    if (!gSession->Platform().FrameDue(cap)) return;
    float dt = gSession->Platform().PaceFrame(cap);
    bool more = gSession->Step(dt);
    if (gFirstFrame) {
        gFirstFrame = false;
        EM_ASM(if (Module.onFirstFrame) Module.onFirstFrame(););
    }
    if (!more) {
        emscripten_cancel_main_loop();
        gSession->Finish();
        EM_ASM(if (Module.onGameEnded) Module.onGameEnded(););
    }
}

void ShowFailure(const std::string& text) {
    EM_ASM(
        {
            if (Module.onGameFailed) Module.onGameFailed(UTF8ToString($0));
        },
        text.c_str());
}

const std::vector<fw::AudioClipRef>& Clips() {
    static const std::vector<fw::AudioClipRef> clips = content::ClipsToMake();
    return clips;
}

}  // namespace

// A file the page hands over before main runs (the replay the player picked): the build has no file system.
extern "C" EMSCRIPTEN_KEEPALIVE void fw_provide_file(const char* name, const char* text) {
    app::ProvideFile(name, text);
}

extern "C" unsigned fw_web_gl_texture(const char* name);

// The UI font's atlas made and sent to the GPU whole in a task of its own before the first frame, which then sends
// only the glyphs it adds: the whole atlas is most of what a first frame would cost.
extern "C" EMSCRIPTEN_KEEPALIVE void fw_prepare_text() {
    fw::UIFont& font = fw::UIFont::Default();
    if (!gSession || !font.Loaded()) return;
    if (const fw::TextureInfo* info = fw::TextureStore::Info(font.Atlas())) fw_web_gl_texture(info->name.c_str());
}

// The first scene's pictures are painted: frames may start.
extern "C" EMSCRIPTEN_KEEPALIVE void fw_run_frames() {
    static bool running = false;
    if (running || !gSession) return;
    running = true;
    emscripten_set_main_loop(Frame, 0, false);
}

// The sounds, in the order they are wanted. A worker running this module makes each (fw_sound_make gives its
// 16-bit samples, fw_sound_samples how many); the page writes them into the game's own clip through
// fw_sound_space and hands it over with fw_sound_provide.
extern "C" EMSCRIPTEN_KEEPALIVE int fw_sound_count() {
    return int(Clips().size());
}

extern "C" EMSCRIPTEN_KEEPALIVE int fw_sound_samples(int i) {
    if (i < 0 || size_t(i) >= Clips().size()) return 0;
    const fw::AudioClip& c = *Clips()[size_t(i)];
    return int(c.Frames() * size_t(c.Channels()));
}

extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* fw_sound_make(int i) {
    if (i < 0 || size_t(i) >= Clips().size()) return nullptr;
    Clips()[size_t(i)]->Make();
    return Clips()[size_t(i)]->Pcm16Data().data();
}

namespace {
std::vector<int16_t> gSpace;  // the samples of the clip being handed over
int gSpaceFor = -1;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int16_t* fw_sound_space(int i) {
    int n = fw_sound_samples(i);
    if (n <= 0) return nullptr;
    gSpace.assign(size_t(n), 0);
    gSpaceFor = i;
    return gSpace.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int fw_sound_provide(int i) {
    if (i != gSpaceFor || i < 0 || size_t(i) >= Clips().size()) return 0;
    gSpaceFor = -1;
    return Clips()[size_t(i)]->Provide(std::exchange(gSpace, {}));
}

// The game's state as JSON for the page (and its tests): what --dump-state writes on the desktop.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fw_dump_state() {
    static std::string text;
    text = gSession ? app::DumpState(gSession->World()) : std::string("{}");
    return text.c_str();
}

int main(int argc, char** argv) {
    // Lines go to the browser console at their level.
    fw::Log::SetEcho([](const fw::LogLine& l) {
        int flags = EM_LOG_CONSOLE | (l.level == fw::LogLevel::Error     ? EM_LOG_ERROR
                                      : l.level == fw::LogLevel::Warning ? EM_LOG_WARN
                                                                         : 0);
        emscripten_log(flags, "%s", l.text.c_str());
    });
    // Browsers start sound only from inside a touch, click or key handler, and full screen only inside a tap.
    fw::SetUserGestureHook(fw::ResumeAudio);
    fw::UISystem::HandOverGestureReleases(true);
    fw::SetGestureReleaseHook([](fw::Vec2 at) {
        if (fw::World* w = fw::World::CurrentOrNull())
            if (auto* ui = w->GetSystem<fw::UISystem>()) ui->GestureRelease(at);
    });
    std::vector<std::string> args(argv + 1, argv + argc);
    // A challenge link that cannot be read opens the game as usual, with one line saying why (a desktop refuses it).
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--challenge") continue;
        Challenge_Read read = Read_Challenge(args[i + 1]);
        if (read.challenge) break;
        fw::Log::Warning("The challenge link cannot be opened: " + read.error);
        using F = Challenge_Read::Fault;
        Run_Course::Set_Notice(read.fault == F::Too_Long        ? "Notice_too-long"
                               : read.fault == F::Other_Version ? "Notice_other-version"
                                                                : "Notice_damaged");
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        break;
    }
    std::string error;
    auto options = app::ParseCommandLine(args, error);
    if (!options) {
        fw::Log::Error("featherway: " + error);
        ShowFailure(error);
        return 2;
    }
    // What a player sets lives in the page's local storage; the page has no files for --save to name.
    if (!options->save.empty()) fw::Log::Warning("--save names a file, which the browser has none of: ignored");
    // A replay starts from nothing kept, as its recording did.
    fw::SetDeviceStorage(options->replay.empty() ? fw::CreateWebStorage("featherway/") : fw::CreateMemoryStorage());
    if (!options->record.empty() || options->balance) {
        const char* what = "--record and --balance need files and processes, which the browser build has not";
        fw::Log::Error(std::string("featherway: ") + what);
        ShowFailure(what);
        return 2;
    }
    gSession = new app::Session();  // lives as long as the page
    // A replay keeps the frame time it was recorded with.
    if (int rc = gSession->Start(*options, fw::CreateWebPlatform(), !options->replay.empty())) {
        ShowFailure(app::LastMessage().empty() ? "the game could not start (see the console)" : app::LastMessage());
        return rc;
    }
    return 0;
}

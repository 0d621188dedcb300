// The browser build's entry: the same session as the desktop, one frame per animation frame of the page.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"

namespace {

app::Session* gSession = nullptr;
bool gFirstFrame = true;

void Frame() {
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

}  // namespace

// A file the page hands over before main runs (the replay the player picked): the build has no file system.
extern "C" EMSCRIPTEN_KEEPALIVE void fw_provide_file(const char* name, const char* text) {
    app::ProvideFile(name, text);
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
    // Browsers start sound only from inside a touch, click or key handler.
    fw::SetUserGestureHook(fw::ResumeAudio);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseCommandLine(args, error);
    if (!options) {
        fw::Log::Error("featherway: " + error);
        ShowFailure(error);
        return 2;
    }
    // What a player sets lives in the page's local storage; the page has no files for --save to name.
    if (!options->save.empty()) fw::Log::Warning("--save names a file, which the browser has none of: ignored");
    fw::SetDeviceStorage(fw::CreateWebStorage("featherway/"));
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
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

// Runs the game: headless at a fixed frame time, in a desktop window, or frame by frame from the browser's
// animation frame. Every way feeds a --script if given and writes --dump-state when the run stops.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/platform/Script.h"

namespace fw {
class World;
class Platform;
class ReplayRecorder;
class RenderSystem;
}  // namespace fw

namespace app {

// The game's state as JSON (scene, frame, time, time scale, log lines and every registered section).
std::string DumpState(const fw::World& world);

// Writes a whole file as it stands (a dump or a report; "/dev/stdout" works too); false when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text);

// The sections the app itself adds to the dump (once per process; later calls do nothing).
void RegisterDumpSections();

// Exit codes: 0; 1 when something failed while running (a scripted click that found no button, a dump or
// screenshot that could not be written, no window); 2 for a bad command line, script or scene.
int RunHeadless(const Options& options);
int RunDesktop(const Options& options);

// Files a platform without a file system hands over itself (the browser page, with the replay the player picked);
// they are read before the disk.
void ProvideFile(const std::string& name, std::string text);
// The last line the runner said on standard error (why it stopped), for a page to show.
const std::string& LastMessage();

// One run of the game on a platform, a frame at a time.
class Session {
  public:
    Session();
    ~Session();
    // Reads the script, opens the platform and loads the start scene. Returns 0, or the exit code to stop with
    // (after saying why on standard error).
    int Start(const Options& options, std::unique_ptr<fw::Platform> platform, bool fixedFrames);
    // Runs one frame with `dt` seconds (ignored with fixed frames); false once the run is over.
    bool Step(float dt);
    // Writes the dump; returns the exit code.
    int Finish();
    fw::World& World() { return *world_; }
    fw::Platform& Platform() { return *platform_; }
    long long FrameIndex() const { return frame_; }

  private:
    bool PrepareReplay(Options& o);
    bool Replaying() const { return !options_.replay.empty(); }
    Options options_;
    std::unique_ptr<fw::Platform> platform_;
    std::unique_ptr<fw::World> world_;
    std::unique_ptr<fw::ScriptPlayer> script_;
    std::unique_ptr<fw::ReplayRecorder> recorder_;
    fw::Script replayScript_;
    fw::Vec2 replayScreen_{};
    uint64_t seed_ = 0;
    int runs_ = 0;  // run scenes loaded so far
    fw::RenderSystem* render_ = nullptr;
    std::optional<long long> frames_;
    bool fixed_ = false;
    long long frame_ = 0;
    int status_ = 0;
};

}  // namespace app

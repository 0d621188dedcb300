// Replays: a script of input with a header that says what the run started from, so that playing it back gives the
// same run frame by frame.
//
//   featherway-replay 1                  the format, first
//   version 0.2.0                        the program that recorded it; another version refuses it
//   seed 48213907                        the random generator's seed
//   loadout feathered gadget-hat slingshot   the game's words for the loadout the run starts with
//   scene MainMenu                       the start scene (optional, MainMenu)
//   screen 1280 720                      the screen in pixels the positions refer to (optional, 1280 720)
//   <frame> <action> ...                 the input, in frame order, in the script form (Script.h)
//   <frame> end                          the frame count at which the recorded run stopped (optional)
//
// '#' comments and blank lines as in scripts. A recorded run and a hand-written script are the same thing to the
// runner once the header is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Script.h"

namespace fw {

constexpr int kReplayFormat = 1;

struct ReplayHeader {
    std::string version;
    uint64_t seed = 0;
    std::vector<std::string> loadout;
    std::string scene = "MainMenu";
    int screenWidth = 1280, screenHeight = 720;
};

struct Replay {
    ReplayHeader header;
    Script script;
    std::optional<long long> endFrame;
};

// Checks the loadout's words; returns what is wrong with them, or nothing.
using LoadoutCheck = std::function<std::optional<std::string>(const std::vector<std::string>& words)>;

// Reads a replay recorded by `version`. On the first thing wrong returns false with one line in `error` that names
// the line ("line 2: recorded by featherway 0.0.9, this is 0.2.0"); `out` is then left as it was.
bool ParseReplay(std::string_view text, std::string_view version, const LoadoutCheck& checkLoadout, Replay& out,
                 std::string& error);

// Writes what is fed to the input devices, frame by frame, after the header. Only one records at a time.
class ReplayRecorder {
  public:
    ReplayRecorder() = default;
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Creates the file, writes the header and starts watching the devices; false with `error` when the file
    // cannot be written.
    bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
    // What is fed from now on is seen in frame `frame`.
    void At(long long frame);
    // A scripted click on a UI button (it reaches the UI without passing the devices).
    void Click(std::string_view objectName);
    // Writes the end line with the frame count and closes the file; false when writing failed.
    bool Finish(long long frames);
    bool IsOpen() const { return file_ != nullptr; }

  private:
    void Write(const Input::FedEvent& e);
    void Line(const std::string& text);
    std::FILE* file_ = nullptr;
    long long frame_ = 0;
    bool failed_ = false;
};

}  // namespace fw

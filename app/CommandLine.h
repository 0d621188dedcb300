// The featherway command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string scene = "MainMenu";
    std::optional<uint64_t> seed;
    std::optional<long long> frames;
    // Seconds of each frame of the headless runner and of a screenshot (1/60 unless set).
    std::optional<float> frameTime;
    std::string dumpState;
    std::string script;
    std::string screenshot;
    bool fullscreen = false;
    bool autoplay = false;  // a pilot plays the run
    int width = 1280;
    int height = 720;
    bool listSounds = false;
    std::string playSound;  // a clip to play through the sound device, then exit
    std::string save;       // the file that keeps what a player sets (default: the user's data folder; headless: none)
};

// Reads the arguments (without the program name); on a mistake returns nothing and says why in `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string HelpText();
std::string VersionText();

}  // namespace app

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
    bool autoplay = false;                  // a pilot plays the run
    bool humanPilot = false;                // --autoplay human: the pilot sees the screen and reacts as a person does
    std::vector<std::string> loadout;       // --loadout: the loadout the loadout panel opens on, in words
    std::string record;                     // --record FILE: keep the run's input as a replay
    std::string replay;                     // --replay FILE: play a recorded run back
    int balance = 0;                        // --balance N: the balance report over N seeds
    int jobs = 0;                           // --jobs N: runs at once for the report (0: every core)
    std::string report = "balance-report";  // --report DIR: where the report's files go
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

// The featherway command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    int firstSeed = 0;                      // --first-seed S: the report's first seed (0: 1)
    int jobs = 0;                           // --jobs N: runs at once for the report (0: every core)
    std::string report = "balance-report";  // --report DIR: where the report's files go
    int width = 1280;
    int height = 720;
    bool listSounds = false;
    std::string playSound;     // a clip to play through the sound device, then exit
    std::string exportSounds;  // a folder to write every clip into as WAV files, then exit
    std::string lang;          // --lang zh|en: the language of the game's words, kept as the player's choice
    std::string save;       // the file that keeps what a player sets (default: the user's data folder; headless: none)
    std::string daily;      // --daily YYYY-MM-DD: fly that day's course
    std::string challenge;  // --challenge TEXT: fly a friend's run (checked when read)
    bool printChallenge = false;  // --print-challenge: the run's challenge text on standard output after the run
};

// One option of the command line: how it is written, what it takes, what --help says of it and how it reads.
// Adding an option is adding its row to OptionTable() (and its line to README's table, which a test compares).
struct OptionRow {
    std::string_view name;   // "--seed"
    std::string_view alias;  // another spelling ("-h"), or empty
    std::string_view value;  // what follows it, as --help shows it ("N", "FILE", "[human]"); empty: nothing
    std::string_view needs;  // the value, as the message for a missing one names it ("a number")
    std::string_view help;   // one or more lines ('\n' between them)
    // Reads `value` (null for an option that takes none, and for an optional word not given) into `o`; false with
    // `error` set when it is out of bounds or malformed.
    bool (*read)(std::string_view name, const std::string* value, Options& o, std::string& error);
    // For an optional word: whether the next argument is that word. Null: the value (if any) is required.
    bool (*takes)(const std::string& next) = nullptr;
};

// Every option, in the order --help lists them.
const std::vector<OptionRow>& OptionTable();

// Reads the arguments (without the program name); on a mistake returns nothing and says why in `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string HelpText();
// The options as README's table shows them (Markdown).
std::string OptionsMarkdown();
std::string VersionText();

}  // namespace app

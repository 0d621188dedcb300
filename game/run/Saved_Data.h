// The game's saved document: what a player keeps from one launch of the game to the next, as JSON text. Reading
// checks every field on its own: a field of the wrong type, out of range or not a finite number takes its default
// and is named among the problems, and every good field is kept. A missing field takes its default quietly (a
// document from an earlier build lacks what came later).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/bird/PlayerTypes.h"
#include "game/ui/Texts.h"

// One finished run in a table of the best: its score as the end panel showed it, its date (20261231) and course.
struct Top_Run {
    float score = 0;
    int date = 0;
    uint64_t seed = 0;
    int launcher = 0;
    bool operator==(const Top_Run&) const = default;
};

// The five best, highest first. A run enters when it beats the fifth; one that ties a kept score goes below it (the
// first to get there keeps the place). Returns its place from 0, or -1 when it did not enter.
int Enter_Top(std::vector<Top_Run>& list, const Top_Run& run);

struct Saved_Values {
    static constexpr int Top_Count = 5;
    // Courses whose best run is kept as a ghost, the last flown first.
    static constexpr int Ghost_Count = 5;

    static constexpr int Launcher_Count = 3;

    PlayerSkinType skin = PlayerSkinType::S_羽身;
    PlayerWeaponryType weapon = PlayerWeaponryType::W_机关帽;
    int shooter_id = 0;
    float bgm_volum = 1;
    float sfx_volum = 1;
    // The best score of each launcher (by its loadout number), in the number the end panel showed.
    std::array<float, Launcher_Count> best_score{};
    bool hint_seen = false;
    bool reduced_motion = false;
    // The language of the game's words, "zh" or "en" in the document.
    Language language = Language::中文;
    // The settings panel's developer switch: the run shows the flight tuning button.
    bool developer = false;
    // The five best runs of each launcher, and of the day's course on the date it was last flown.
    std::array<std::vector<Top_Run>, Launcher_Count> top_runs{};
    int daily_date = 0;
    std::vector<Top_Run> daily_top;
    // The best run of each of the last courses flown, as challenge texts.
    std::vector<std::string> ghosts;

    bool operator==(const Saved_Values&) const = default;
};

struct Saved_Read {
    Saved_Values values;
    // One short phrase per thing that was wrong; empty for a good document.
    std::vector<std::string> problems;
    // Nothing of the document could be used (not JSON, not an object).
    bool unusable = false;
    // Some field took its default (the other problems are about the document as a whole, such as its version).
    bool fields_bad = false;
};

// The version this game writes; a document of a later one is read for what this game understands.
inline constexpr int Saved_Version = 1;

Saved_Read Read_Saved(std::string_view text);
std::string Write_Saved(const Saved_Values& values);

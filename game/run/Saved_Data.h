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

struct Saved_Values {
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

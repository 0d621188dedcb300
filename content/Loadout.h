// The loadout in words, for the command line and replay files: a body, a hat and a launcher.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/bird/PlayerTypes.h"

namespace fw {
class World;
}

namespace content {

struct Loadout {
    PlayerSkinType skin = PlayerSkinType::S_羽身;
    PlayerWeaponryType hat = PlayerWeaponryType::W_机关帽;
    int launcher = 0;  // the run manager's launcher list: slingshot, crossbow, bomb thrower
};

constexpr int kLauncherCount = 3;
// "slingshot", "crossbow", "bomb-thrower".
const char* LauncherWord(int launcher);
const char* SkinWord(PlayerSkinType skin);
const char* HatWord(PlayerWeaponryType hat);

// Which kinds a loadout's words named.
struct LoadoutGiven {
    bool skin = false, hat = false, launcher = false;
};

// Reads words such as "wooden", "straw-hat" and "crossbow" in any order, at most one of each kind; a kind left out
// keeps its value in `out`. With `whole`, each kind must be there. On a mistake says why in `error`. `given`, if
// asked for, tells which kinds the words named.
bool ParseLoadout(const std::vector<std::string>& words, bool whole, Loadout& out, std::string& error,
                  LoadoutGiven* given = nullptr);
// Body, hat and launcher, in that order.
std::vector<std::string> LoadoutWords(const Loadout& loadout);

// The loadout panel of the first run opens on this loadout, as it would on the player's last choice.
void StartWithLoadout(fw::World& world, const Loadout& loadout);

}  // namespace content

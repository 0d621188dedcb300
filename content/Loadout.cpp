/*
 * Turns a loadout into words and back, and hands one to the run. ParseLoadout fills a Loadout from
 * words, LoadoutWords gives words that ParseLoadout accepts as long as the launcher index is in
 * range, and StartWithLoadout copies the choices into a Temp_Data object kept across scene loads.
 * The launcher is an index into one word table for parsing and printing alike, so reordering that
 * table changes which launcher a word picks.
 */
#include "content/Loadout.h"

#include "engine/scene/Text.h"
#include "engine/scene/World.h"
#include "game/run/Temp_Data.h"

namespace content {

namespace {
const char* const kLaunchers[kLauncherCount] = {"slingshot", "crossbow", "bomb-thrower"};
}  // namespace

// An index outside 0 to 2 gives "?", a word ParseLoadout refuses.
const char* LauncherWord(int launcher) {
    return launcher >= 0 && launcher < kLauncherCount ? kLaunchers[launcher] : "?";
}
const char* SkinWord(PlayerSkinType skin) {
    return skin == PlayerSkinType::S_木身 ? "wooden" : "feathered";
}
const char* HatWord(PlayerWeaponryType hat) {
    return hat == PlayerWeaponryType::W_草帽 ? "straw-hat" : "gadget-hat";
}

bool ParseLoadout(const std::vector<std::string>& words, bool whole, Loadout& out, std::string& error,
                  LoadoutGiven* given) {
    // Work on copies, so a failed parse leaves `out` and `given` untouched.
    Loadout l = out;
    LoadoutGiven named;
    bool &skin = named.skin, &hat = named.hat, &launcher = named.launcher;
    // Marks a kind as seen and returns false if it already was, even for the same word: "wooden
    // wooden" fails with "two bodies ('wooden' is the second)".
    auto once = [&](bool& seen, const std::string& w, const char* kinds) {
        if (seen) error = "two " + std::string(kinds) + " ('" + w + "' is the second)";
        bool first = !seen;
        seen = true;
        return first;
    };
    for (const std::string& w : words) {
        if (w == "feathered" || w == "wooden") {
            if (!once(skin, w, "bodies")) return false;
            l.skin = w == "wooden" ? PlayerSkinType::S_木身 : PlayerSkinType::S_羽身;
        } else if (w == "gadget-hat" || w == "straw-hat") {
            if (!once(hat, w, "hats")) return false;
            l.hat = w == "straw-hat" ? PlayerWeaponryType::W_草帽 : PlayerWeaponryType::W_机关帽;
        } else {
            int found = -1;
            for (int i = 0; i < kLauncherCount; ++i)
                if (w == kLaunchers[i]) found = i;
            if (found < 0) {
                error = "'" + fw::Excerpt(w) +
                        "' is no part of a loadout (bodies: feathered, wooden; hats: gadget-hat, straw-hat; "
                        "launchers: slingshot, crossbow, bomb-thrower)";
                return false;
            }
            if (!once(launcher, w, "launchers")) return false;
            l.launcher = found;
        }
    }
    // Only the first missing kind is reported, in the order body, hat, launcher.
    if (whole && !(skin && hat && launcher)) {
        error = std::string("the loadout needs ") + (!skin  ? "a body (feathered or wooden)"
                                                     : !hat ? "a hat (gadget-hat or straw-hat)"
                                                            : "a launcher (slingshot, crossbow or bomb-thrower)");
        return false;
    }
    out = l;
    if (given) *given = named;
    return true;
}

std::vector<std::string> LoadoutWords(const Loadout& l) {
    return {SkinWord(l.skin), HatWord(l.hat), LauncherWord(l.launcher)};
}

void StartWithLoadout(fw::World& world, const Loadout& l) {
    // The carrier lives before the first scene; the scenes' own copies then give way to it.
    fw::SceneObject& o = world.Create("Temp_Data");
    world.DontDestroyOnLoad(o);
    auto& t = o.AddComponent<Temp_Data>();
    t.skin = l.skin;
    t.weapon = l.hat;
    t.shooter_id = l.launcher;
}

}  // namespace content

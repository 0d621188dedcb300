/*
 * Turns loadout words into a body, a hat and a launcher, and starts a run with the result.
 * ParseLoadout writes into a Loadout that already holds values, so the tests look both at what it
 * sets and at what it leaves alone. A failed parse must leave the caller's launcher as it was and
 * explain itself in the error string. The last test hands a loadout to a world and reads it back
 * from Temp_Data once the scene is loaded.
 */
#include <gtest/gtest.h>

#include "content/Loadout.h"
#include "engine/scene/World.h"
#include "game/run/Temp_Data.h"

using content::Loadout;
using content::ParseLoadout;

TEST(Loadout, WordsInAnyOrderSetTheirPartAndLeaveTheRest) {
    Loadout l;
    std::string error;
    content::LoadoutGiven given;
    ASSERT_TRUE(ParseLoadout({"crossbow", "wooden"}, false, l, error, &given)) << error;
    EXPECT_EQ(l.skin, PlayerSkinType::S_木身);
    EXPECT_EQ(l.hat, PlayerWeaponryType::W_机关帽);
    EXPECT_EQ(l.launcher, 1);
    EXPECT_TRUE(given.skin && given.launcher);
    EXPECT_FALSE(given.hat);  // left as it was, not named
    ASSERT_TRUE(ParseLoadout({"straw-hat", "bomb-thrower", "feathered"}, true, l, error)) << error;
    // The words come back as body, hat, launcher, whatever order they were given in.
    EXPECT_EQ(content::LoadoutWords(l), (std::vector<std::string>{"feathered", "straw-hat", "bomb-thrower"}));
}

TEST(Loadout, AMistakeSaysWhatAndChangesNothing) {
    struct Case {
        std::vector<std::string> words;
        bool whole;
        const char* says;
    };
    const Case cases[] = {
        {{"catapult"}, false, "'catapult' is no part of a loadout"},
        {{"wooden", "feathered"}, false, "two bodies ('feathered' is the second)"},
        {{"slingshot", "crossbow"}, false, "two launchers"},
        {{"wooden", "slingshot"}, true, "needs a hat"},
        {{"gadget-hat", "slingshot"}, true, "needs a body"},
        // A long or hostile word is quoted short and printable, wherever it came from.
        {{std::string(5000, 'w')}, false, "'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...' is no part"},
        {{"\x1b]0;owned\x07"}, false, "'\\x1b]0;owned\\x07' is no part"},
    };
    for (const Case& c : cases) {
        Loadout l;
        // Set beforehand so that a failed parse which had already stored a launcher word, as with
        // "slingshot" and no hat, would show.
        l.launcher = 2;
        std::string error;
        EXPECT_FALSE(ParseLoadout(c.words, c.whole, l, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_LT(error.size(), 200u);
        EXPECT_EQ(l.launcher, 2);
    }
}

TEST(Loadout, TheFirstRunOpensOnTheLoadoutGivenAndTheScenesOwnCarrierGivesWay) {
    fw::World w;
    w.RegisterScene("Run", [](fw::World& world) { world.Create("Temp_Data").AddComponent<Temp_Data>(); });
    Loadout l;
    l.skin = PlayerSkinType::S_木身;
    l.launcher = 2;
    content::StartWithLoadout(w, l);
    w.LoadSceneNow("Run");
    w.Frame(1.0f / 60.0f);
    // The scene's factory makes another Temp_Data on this second load; the one holding the loadout
    // must still be the only one left.
    w.LoadSceneNow("Run");
    w.Frame(1.0f / 60.0f);
    ASSERT_TRUE(Temp_Data::Instance);
    EXPECT_EQ(Temp_Data::Instance->skin, PlayerSkinType::S_木身);
    EXPECT_EQ(Temp_Data::Instance->shooter_id, 2);
    EXPECT_EQ(w.FindComponents<Temp_Data>().size(), 1u);
}

/*
 * Checks how the two sound options parse and what the listing and playing calls write and return,
 * using string streams in place of the console.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"
#include "app/Sounds.h"

TEST(SoundOptions, ListEveryClipWithItsCategoryAndLength) {
    std::string err;
    auto o = app::ParseCommandLine({"--list-sounds"}, err);
    ASSERT_TRUE(o && o->listSounds) << err;
    auto p = app::ParseCommandLine({"--play-sound", "康陶"}, err);
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->playSound, "康陶");
    // The option needs a name after it; without one the whole parse fails.
    EXPECT_FALSE(app::ParseCommandLine({"--play-sound"}, err));

    std::ostringstream out;
    EXPECT_EQ(app::ListSounds(out), 0);
    std::string text = out.str();
    for (const char* line : {"燕叽-拍打翅膀（木）\t角色\t0.22 s\n", "UI-按钮通用\tUI\t0.09 s\n",
                             "normale_bgm\tBGM\t32 s\n", "Boss_bgm\tBGM\t30 s\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A lower bound, so adding clips to the listing keeps this passing.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 23);
}

TEST(SoundOptions, AnUnknownNamePlaysNothing) {
    std::ostringstream out;
    EXPECT_EQ(app::PlaySound("no such sound", out), 2);
    EXPECT_TRUE(out.str().empty());
}

/*
 * Drives the sound options from the command line down to the files they write. The parser is
 * checked alone; listing, playing and exporting are then called directly with a string stream in
 * place of the console. Their return codes carry the result: 0 when done, 2 for a name no clip
 * has, 1 for a folder that cannot be used. The export goes to a temporary folder, which the last
 * step removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <cstring>

#include "app/CommandLine.h"
#include "app/Sounds.h"
#include "content/sounds/Sounds.h"

TEST(SoundOptions, ListEveryClipWithItsCategoryAndLength) {
    std::string err;
    auto o = app::ParseCommandLine({"--list-sounds"}, err);
    ASSERT_TRUE(o && o->listSounds) << err;
    auto p = app::ParseCommandLine({"--play-sound", "康陶"}, err);
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->playSound, "康陶");
    // The flag must be followed by a name, so standing last it makes the whole parse fail.
    EXPECT_FALSE(app::ParseCommandLine({"--play-sound"}, err));

    std::ostringstream out;
    EXPECT_EQ(app::ListSounds(out), 0);
    std::string text = out.str();
    for (const char* line : {"燕叽-拍打翅膀（木）\t角色\t0.16 s\n", "UI-按钮通用\tUI\t0.09 s\n",
                             "normale_bgm\tBGM\t32 s\n", "Boss_bgm\tBGM\t30 s\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A lower bound, so adding a clip does not break the test.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 23);
}

TEST(SoundOptions, AnUnknownNamePlaysNothing) {
    std::ostringstream out;
    EXPECT_EQ(app::PlaySound("no such sound", out), 2);
    EXPECT_TRUE(out.str().empty());
}

// Every clip comes out as a WAV file named after it, with its samples as the game has them.
TEST(SoundOptions, ExportWritesEveryClipAsAWavFileNamedAfterIt) {
    // The process id keeps test processes running side by side out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() /
               ("fw-sounds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(getpid()));
    std::ostringstream out;
    ASSERT_EQ(app::ExportSounds((dir / "new").string(), out), 0) << "the folder is made";
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "new")) files += e.path().extension() == ".wav";
    EXPECT_EQ(files, content::ClipsToMake().size());

    auto coin = content::FindSound("康陶");
    std::ifstream f(dir / "new" / "康陶.wav", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A 44-byte header, then two bytes for each frame: sample 5000 starts at byte 44 + 10000 =
    // 10044.
    ASSERT_EQ(bytes.size(), 44 + 2 * coin->Frames());
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    int16_t sample = 0;
    std::memcpy(&sample, bytes.data() + 44 + 2 * 5000, 2);
    EXPECT_EQ(sample, coin->Pcm16Data()[5000]);

    // A folder that cannot be made or written says so.
    std::ofstream(dir / "file") << "x";
    std::ostringstream none;
    EXPECT_EQ(app::ExportSounds((dir / "file").string(), none), 1);
    std::filesystem::remove_all(dir);
}

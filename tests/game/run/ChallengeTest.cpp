/*
 * Pins down the text form of a challenge, the recorded ghost path, and the seeds and dates of the
 * daily course. Flight makes a plausible path and Flown wraps it in a full challenge; the text
 * tests send that through Write_Challenge and Read_Challenge and compare what comes back, from no
 * path at all to one too long for the limit. Damaged texts are mostly edited copies of a good one,
 * so a refusal comes from the edit. The path and date tests stand apart and use small hand-made
 * values.
 */
#include "game/run/Challenge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/run/Daily_Course.h"

namespace {

// A bird's flight as the game flies it: handed over near x 14, forward at the feathered body's 5 units a second
// (8 while gliding), flapping up at 3.7 and falling back in between, for `seconds`.
Ghost_Path Flight(float seconds) {
    Ghost_Path p;
    float x = 14.137f, y = 0.613f, vy = 3.7f;
    // Points lie one Interval apart, which is 0.1 s by the values expected of At further down, so
    // 100 seconds give about a thousand points.
    for (float t = 0; t <= seconds; t += Ghost_Path::Interval) {
        p.points.push_back({x, y});
        // The last 1.4 s of each 7.3 s are a glide, which puts long even stretches between the
        // flaps.
        bool gliding = std::fmod(t, 7.3f) > 5.9f;
        x += (gliding ? 8.0f : 5.0f) * Ghost_Path::Interval;
        vy = std::fmod(t, 0.7f) < 0.1f ? 3.7f : vy - 9.81f * Ghost_Path::Interval;
        if (gliding) vy = -2.6f;
        y += vy * Ghost_Path::Interval;
        if (y < -3.9f) vy = 3.7f;
    }
    return p;
}

Challenge Flown(float seconds) {
    Challenge c;
    c.seed = 734102958;
    c.skin = PlayerSkinType::S_木身;
    c.weapon = PlayerWeaponryType::W_草帽;
    c.shooter_id = 2;
    c.score = 1268.5f;
    c.ghost = Flight(seconds);
    return c;
}

}  // namespace

TEST(Challenge, ARunComesBackWithItsCourseLoadoutScoreAndPathWithinAHundredthOfAUnit) {
    Challenge run = Flown(100);
    std::string text = Write_Challenge(run);
    Challenge_Read read = Read_Challenge(text);
    ASSERT_TRUE(read.challenge) << read.error;
    const Challenge& back = *read.challenge;
    EXPECT_EQ(back.seed, run.seed);
    EXPECT_EQ(back.skin, run.skin);
    EXPECT_EQ(back.weapon, run.weapon);
    EXPECT_EQ(back.shooter_id, run.shooter_id);
    EXPECT_EQ(back.score, run.score);
    ASSERT_EQ(back.ghost.points.size(), run.ghost.points.size());
    for (size_t i = 0; i < run.ghost.points.size(); ++i) {
        // Half a hundredth is the most that rounding to the nearest hundredth can move a
        // coordinate.
        EXPECT_NEAR(back.ghost.points[i].x, run.ghost.points[i].x, 0.005f) << i;
        EXPECT_NEAR(back.ghost.points[i].y, run.ghost.points[i].y, 0.005f) << i;
    }
    // Written again it is the same text: what one build reads, another writes alike.
    EXPECT_EQ(Write_Challenge(back), text);
    // The first four characters are the version mark, which ends in a dot, and a dot lies outside
    // the alphabet checked here.
    for (char c : text.substr(4)) EXPECT_TRUE(std::isalnum((unsigned char)c) || c == '-' || c == '_') << c;
}

TEST(Challenge, EveryLoadoutAndAPathlessRunRoundTrip) {
    for (int skin = 0; skin < 2; ++skin)
        for (int hat = 0; hat < 2; ++hat)
            for (int launcher = 0; launcher < 3; ++launcher) {
                Challenge c;
                c.seed = 999999999;
                c.skin = PlayerSkinType(skin);
                c.weapon = PlayerWeaponryType(hat);
                c.shooter_id = launcher;
                c.score = 37;
                // 0.35 s gives four points, at 0, 0.1, 0.2 and 0.3; the other launchers keep an
                // empty path.
                if (launcher == 1) c.ghost = Flight(0.35f);
                Challenge_Read read = Read_Challenge(Write_Challenge(c));
                ASSERT_TRUE(read.challenge) << read.error;
                // What was read holds rounded points, so the original must be rounded the same way
                // before an exact comparison.
                c.ghost.Quantise();
                EXPECT_EQ(*read.challenge, c);
            }
}

TEST(Challenge, AHundredSecondRunFitsInTwoThousandCharactersAndTooLongARunIsCutToFit) {
    EXPECT_LE(Write_Challenge(Flown(100)).size(), 2000u);
    Challenge jitter = Flown(300);
    // A path no coder can squeeze (every sample far from the last) still gives a text inside the bound.
    for (size_t i = 0; i < jitter.ghost.points.size(); ++i)
        jitter.ghost.points[i].y = float((i * 7919) % 1400) * 0.01f - 7;
    std::string text = Write_Challenge(jitter);
    EXPECT_LE(text.size(), Challenge::Max_Text);
    Challenge_Read read = Read_Challenge(text);
    ASSERT_TRUE(read.challenge) << read.error;
    EXPECT_LT(read.challenge->ghost.points.size(), jitter.ghost.points.size());
    EXPECT_GT(read.challenge->ghost.points.size(), 100u);
}

TEST(Challenge, ADamagedTextIsRefusedWithOnePhrase) {
    std::string good = Write_Challenge(Flown(60));
    std::string flipped = good;
    // The swap picks B where an A already stands, so that the text really changes.
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    // The error must contain the piece in says. Positions in errors count from 1: twelve good
    // characters stand before the \xFF, so it is reported at 13.
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "it is empty"},
        {"truncated", good.substr(0, good.size() - 7), "damaged"},
        {"truncated to its head", good.substr(0, 9), "damaged"},
        {"one character changed", flipped, "damaged"},
        {"a space", good.substr(0, 20) + " " + good.substr(21), "character no challenge has (\\x20"},
        {"a percent escape", good.substr(0, 30) + "%3D" + good.substr(30), "character no challenge has ('%'"},
        {"bytes that are not text", good.substr(0, 12) + "\xff\xfe" + good.substr(12), "(\\xFF at 13)"},
        {"another version", "fw2." + good.substr(4), "another version of the game (fw2)"},
        {"not a challenge", "hello", "it is not a challenge"},
        {"too long", good + std::string(Challenge::Max_Text, 'A'), "too long"},
    };
    for (const Case& c : cases) {
        Challenge_Read read = Read_Challenge(c.text);
        EXPECT_FALSE(read.challenge) << c.what;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.what << ": " << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(Ghost_Path, BetweenSamplesTheGhostMovesEvenlyAndStaysAtItsEnd) {
    Ghost_Path p;
    p.points = {{14.2f, 0.61f}, {14.7f, 0.98f}, {15.2f, 1.07f}};
    EXPECT_FLOAT_EQ(p.At(0).x, 14.2f);
    // Samples 0.1 s apart put 0.05 halfway between 0.61 and 0.98, which is 0.795, and 0.14 four
    // tenths of the way from 14.7 to 15.2, which is 14.9.
    EXPECT_NEAR(p.At(0.05f).y, 0.795f, 1e-5f);
    EXPECT_NEAR(p.At(0.14f).x, 14.9f, 1e-5f);
    EXPECT_EQ(p.At(3.0f), p.points.back());
    EXPECT_EQ(p.At(-1.0f), p.points.front());
}

TEST(Daily_Course, ADateGivesOneSeedAndNeighbouringDatesOthers) {
    auto d = Parse_Course_Date("2026-12-31");
    ASSERT_TRUE(d);
    EXPECT_EQ(Daily_Seed(*d), Daily_Seed(Course_Date{2026, 12, 31}));
    EXPECT_EQ(d->Text(), "2026-12-31");
    std::vector<uint64_t> seen;
    Course_Date day{2026, 12, 1};
    for (int i = 0; i < 62; ++i) {
        uint64_t s = Daily_Seed(day);
        EXPECT_LT(s, 1000000000u);
        for (uint64_t other : seen) EXPECT_NE(s, other) << day.Text();
        seen.push_back(s);
        // This shortcut holds because the walk covers December and January, 31 days each and 62 in
        // all; a shorter month would need its own length.
        day = day.day == 31 ? Course_Date{day.year + 1, 1, 1} : Course_Date{day.year, day.month, day.day + 1};
    }
}

TEST(Daily_Course, OnlyRealDatesWrittenYearMonthDayAreTaken) {
    for (const char* good : {"2000-01-01", "2028-02-29", "9999-12-31"}) EXPECT_TRUE(Parse_Course_Date(good)) << good;
    for (const char* bad : {"2027-02-29", "2026-13-01", "2026-04-31", "2026-1-31", "26-01-31", "2026/01/31",
                            "1999-12-31", "2026-01-3x", "", "2026-01-310"})
        EXPECT_FALSE(Parse_Course_Date(bad)) << bad;
}

/*
 * Checks the command line parser and the state dump without opening a window. Good argument lists
 * must give an options object with the right fields; bad ones must give none, and leave an error
 * that names the mistake. The tables hold one case a row, and a trace or message tells which row
 * failed. The last test runs a tiny world for one frame and reads its dump back as JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"

using app::ParseCommandLine;

TEST(CommandLine, ReadsTheRunnerOptions) {
    std::string err;
    auto o = ParseCommandLine({"--headless", "--scene", "Test_Game", "--seed", "7", "--frames", "120", "--dump-state",
                               "out.json", "--size", "800x600"},
                              err);
    // ASSERT rather than EXPECT, because the lines below dereference the result; a refused line
    // stops the test here and prints the parser's error.
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "Test_Game");
    EXPECT_EQ(*o->seed, 7u);
    EXPECT_EQ(*o->frames, 120);
    EXPECT_EQ(o->dumpState, "out.json");
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);
    auto shot = ParseCommandLine(
        {"--script", "s.txt", "--screenshot", "out.png", "--frames", "30", "--fullscreen", "--save", "kept.json"}, err);
    ASSERT_TRUE(shot) << err;
    EXPECT_EQ(shot->script, "s.txt");
    EXPECT_EQ(shot->save, "kept.json");
    EXPECT_EQ(shot->screenshot, "out.png");
    EXPECT_TRUE(shot->fullscreen);
    // The highest count allowed: 24 * 3600 * 60 = 5184000. MistakesAreNamed checks that one more
    // is refused.
    auto longest = ParseCommandLine({"--frames", "5184000"}, err);  // 24 hours at 60 frames a second
    ASSERT_TRUE(longest) << err;
    EXPECT_EQ(*longest->frames, 5184000);
    // An empty command line is valid and gives the defaults: the main menu, in a window, with no
    // save file named.
    auto d = ParseCommandLine({}, err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->scene, "MainMenu");
    EXPECT_FALSE(d->headless);
    EXPECT_EQ(d->save, "");
}

// The rows bracket the limits without fixing them: 1/144 (about 0.0069) and 0.25 pass, 0.0005 and
// 2 do not. Zero, negative, nan, a zero divisor and a missing value are refused too, and so is the
// option without --headless or --screenshot.
TEST(CommandLine, FrameTimeIsSecondsOrAFractionWithinASaneRange) {
    struct Case {
        std::vector<std::string> args;
        float seconds;  // 0: refused
    } cases[] = {
        {{"--headless", "--frame-time", "1/120"}, 1 / 120.0f},
        {{"--headless", "--frame-time", "0.0125"}, 0.0125f},
        {{"--screenshot", "a.png", "--frames", "3", "--frame-time", "1/144"}, 1 / 144.0f},
        {{"--headless", "--frame-time", "0.25"}, 0.25f},
        {{"--headless", "--frame-time", "0"}, 0},
        {{"--headless", "--frame-time", "-1/60"}, 0},
        {{"--headless", "--frame-time", "1/0"}, 0},
        {{"--headless", "--frame-time", "0.0005"}, 0},
        {{"--headless", "--frame-time", "2"}, 0},
        {{"--headless", "--frame-time", "nan"}, 0},
        {{"--headless", "--frame-time", "1/sixty"}, 0},
        {{"--headless", "--frame-time"}, 0},
        {{"--frame-time", "1/120"}, 0},  // the window measures its own frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string err;
        auto o = ParseCommandLine(c.args, err);
        // Zero can mark a refusal because a frame time of 0 is itself refused, so no good row
        // needs it.
        if (c.seconds == 0) {
            EXPECT_FALSE(o);
            EXPECT_NE(err.find("--frame-time"), std::string::npos) << err;
        } else {
            ASSERT_TRUE(o) << err;
            // Compares within a few float steps, as 1/120 and 1/144 have no exact binary form.
            EXPECT_FLOAT_EQ(*o->frameTime, c.seconds);
        }
    }
    std::string err;
    // The option stays empty when it is not given, so the default is left to whoever reads it.
    EXPECT_FALSE(ParseCommandLine({"--headless"}, err)->frameTime) << "1/60 unless set";
}

TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each row gives a piece of the message, not all of it, so the wording around it may change.
    // 9223372036854775808 is one more than a signed 64-bit number holds, and must still be
    // reported as out of range. A missing file name and an empty one get different messages.
    const Case cases[] = {
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "-3"}, "from 0 to 5184000"},
        {{"--frames", "5184001"}, "from 0 to 5184000"},
        {{"--frames", "9223372036854775808"}, "from 0 to 5184000"},
        {{"--seed", "x"}, "--seed needs a whole number, not 'x'"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{std::string(100000, '-')}, "...' (see --help)"},
        {{"--size", "12"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "at least 64x64"},
        {{"--script"}, "--script needs a file name"},
        {{"--script", ""}, "--script needs a file name, not an empty one"},
        {{"--save"}, "--save needs a file name"},
        {{"--save", ""}, "--save needs a file name, not an empty one"},
        {{"--dump-state", ""}, "--dump-state needs a file name, not an empty one"},
        {{"--screenshot", ""}, "--screenshot needs a file name, not an empty one"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames N"},
        {{"--headless", "--screenshot", "a.png", "--frames", "5"}, "the headless runner draws nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::string err;
        EXPECT_FALSE(ParseCommandLine(c.args, err));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // Keeps a message short whatever was typed: the row of 100000 dashes passes only if the
        // option is cut before it is quoted.
        EXPECT_LT(err.size(), 200u);
    }
}

TEST(CommandLine, ReadsThePilotReplayAndReportOptions) {
    std::string err;
    auto o = ParseCommandLine({"--autoplay", "human", "--loadout", "wooden,crossbow", "--record", "run.txt"}, err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->autoplay);
    EXPECT_TRUE(o->humanPilot);
    // The list is split at the comma and keeps its order.
    EXPECT_EQ(o->loadout, (std::vector<std::string>{"wooden", "crossbow"}));
    EXPECT_EQ(o->record, "run.txt");
    // The word after --autoplay is optional: --headless must be read as the next option, not as
    // the kind of pilot.
    auto plain = ParseCommandLine({"--autoplay", "--headless"}, err);
    ASSERT_TRUE(plain) << err;
    EXPECT_FALSE(plain->humanPilot);
    EXPECT_TRUE(plain->headless);
    auto report = ParseCommandLine({"--balance", "300", "--jobs", "4", "--report", "out"}, err);
    ASSERT_TRUE(report) << err;
    EXPECT_EQ(report->balance, 300);
    EXPECT_EQ(report->jobs, 4);
    EXPECT_EQ(report->report, "out");
    auto replay = ParseCommandLine({"--replay", "run.txt", "--headless", "--dump-state", "d.json"}, err);
    ASSERT_TRUE(replay) << err;
    EXPECT_EQ(replay->replay, "run.txt");
}

TEST(CommandLine, AReplayTakesNothingThatItSetsItself) {
    // The first four rows join a replay with something it would set itself. The last four are no
    // replays: a launcher name that is not accepted, a list with no names in it, a balance count
    // of 0, and a balance given a seed.
    for (auto args : std::vector<std::vector<std::string>>{{"--replay", "r.txt", "--seed", "3"},
                                                           {"--replay", "r.txt", "--autoplay"},
                                                           {"--replay", "r.txt", "--script", "s.txt"},
                                                           {"--replay", "r.txt", "--loadout", "crossbow"},
                                                           {"--loadout", "catapult"},
                                                           {"--loadout", ","},
                                                           {"--balance", "0"},
                                                           {"--balance", "10", "--seed", "2"}}) {
        std::string err;
        // Printing args[1] needs at least two words in each row.
        EXPECT_FALSE(ParseCommandLine(args, err)) << args[0] << " " << args[1];
        EXPECT_FALSE(err.empty());
    }
}

TEST(Dump, CarriesSceneFrameTimeAndLog) {
    fw::World w;
    w.RegisterScene("S", [](fw::World& world) { world.Create("x"); });
    w.LoadSceneNow("S");
    fw::Log::Info("hello");
    w.SetTimeScale(0.5f);
    w.Frame(0.1f);
    auto j = nlohmann::json::parse(app::DumpState(w));
    EXPECT_EQ(j["scene"], "S");
    EXPECT_EQ(j["frame"], 1);
    EXPECT_NEAR(j["time"].get<double>(), 0.05, 1e-6);
    EXPECT_EQ(j["time_scale"], 0.5);
    // Asserted before the entry is read; it also means that loading the scene and running the
    // frame add no log lines of their own.
    ASSERT_EQ(j["log"].size(), 1u);
    EXPECT_EQ(j["log"][0]["text"], "hello");
}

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
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "Test_Game");
    EXPECT_EQ(*o->seed, 7u);
    EXPECT_EQ(*o->frames, 120);
    EXPECT_EQ(o->dumpState, "out.json");
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);
    auto shot =
        ParseCommandLine({"--script", "s.txt", "--screenshot", "out.png", "--frames", "30", "--fullscreen"}, err);
    ASSERT_TRUE(shot) << err;
    EXPECT_EQ(shot->script, "s.txt");
    EXPECT_EQ(shot->screenshot, "out.png");
    EXPECT_TRUE(shot->fullscreen);
    auto d = ParseCommandLine({}, err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->scene, "MainMenu");
    EXPECT_FALSE(d->headless);
}

TEST(CommandLine, MistakesAreNamed) {
    for (auto args : std::vector<std::vector<std::string>>{{"--frames"},
                                                           {"--frames", "-3"},
                                                           {"--seed", "x"},
                                                           {"--bogus"},
                                                           {"--size", "12"},
                                                           {"--size", "10x10"},
                                                           {"--script"},
                                                           {"--screenshot", "a.png"},
                                                           {"--screenshot", "a.png", "--frames", "0"},
                                                           {"--headless", "--screenshot", "a.png", "--frames", "5"}}) {
        std::string err;
        EXPECT_FALSE(ParseCommandLine(args, err));
        EXPECT_FALSE(err.empty());
    }
}

TEST(CommandLine, ReadsThePilotReplayAndReportOptions) {
    std::string err;
    auto o = ParseCommandLine({"--autoplay", "human", "--loadout", "wooden,crossbow", "--record", "run.txt"}, err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->autoplay);
    EXPECT_TRUE(o->humanPilot);
    EXPECT_EQ(o->loadout, (std::vector<std::string>{"wooden", "crossbow"}));
    EXPECT_EQ(o->record, "run.txt");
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
    for (auto args : std::vector<std::vector<std::string>>{{"--replay", "r.txt", "--seed", "3"},
                                                           {"--replay", "r.txt", "--autoplay"},
                                                           {"--replay", "r.txt", "--script", "s.txt"},
                                                           {"--replay", "r.txt", "--loadout", "crossbow"},
                                                           {"--loadout", "catapult"},
                                                           {"--loadout", ","},
                                                           {"--balance", "0"},
                                                           {"--balance", "10", "--seed", "2"}}) {
        std::string err;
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
    ASSERT_EQ(j["log"].size(), 1u);
    EXPECT_EQ(j["log"][0]["text"], "hello");
}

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
    auto shot = ParseCommandLine(
        {"--script", "s.txt", "--screenshot", "out.png", "--frames", "30", "--fullscreen", "--save", "kept.json"}, err);
    ASSERT_TRUE(shot) << err;
    EXPECT_EQ(shot->script, "s.txt");
    EXPECT_EQ(shot->save, "kept.json");
    EXPECT_EQ(shot->screenshot, "out.png");
    EXPECT_TRUE(shot->fullscreen);
    auto d = ParseCommandLine({}, err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->scene, "MainMenu");
    EXPECT_FALSE(d->headless);
    EXPECT_EQ(d->save, "");
}

TEST(CommandLine, MistakesAreNamed) {
    for (auto args : std::vector<std::vector<std::string>>{{"--frames"},
                                                           {"--frames", "-3"},
                                                           {"--seed", "x"},
                                                           {"--bogus"},
                                                           {"--size", "12"},
                                                           {"--size", "10x10"},
                                                           {"--script"},
                                                           {"--save"},
                                                           {"--screenshot", "a.png"},
                                                           {"--screenshot", "a.png", "--frames", "0"},
                                                           {"--headless", "--screenshot", "a.png", "--frames", "5"}}) {
        std::string err;
        EXPECT_FALSE(ParseCommandLine(args, err));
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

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
        if (c.seconds == 0) {
            EXPECT_FALSE(o);
            EXPECT_NE(err.find("--frame-time"), std::string::npos) << err;
        } else {
            ASSERT_TRUE(o) << err;
            EXPECT_FLOAT_EQ(*o->frameTime, c.seconds);
        }
    }
    std::string err;
    EXPECT_FALSE(ParseCommandLine({"--headless"}, err)->frameTime) << "1/60 unless set";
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

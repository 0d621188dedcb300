// What a player keeps, through the headless runner with --save FILE: values set in one run of the program come back
// in the next, and the first-run hint shows the chosen launcher's gesture, then flap and glide, and not again.
#include <gtest/gtest.h>

#include "Headless.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

std::string At(long long frame, const std::string& action) {
    return std::to_string(frame) + " " + action + "\n";
}
std::string World(const std::string& what, double x, double y) {
    return what + " " + std::to_string(x) + " " + std::to_string(y) + " world";
}

std::string Warnings(const nlohmann::json& dump) {
    std::string out;
    for (auto& l : dump["log"])
        if (l["level"] != "info") out += l["text"].get<std::string>() + "\n";
    return out;
}

// The slingshot pulled back from its pouch and let go.
const std::string kPull = At(30, World("pointer-down", -1.2, -2.57)) + At(36, World("pointer-move", -2.3, -3.4)) +
                          At(44, World("pointer-up", -2.3, -3.4));

struct SaveFile {
    SaveFile() : path(e2e::Temp("kept.json")) { Remove(); }
    ~SaveFile() { Remove(); }
    void Remove() const {
        std::remove(path.c_str());
        std::remove((path + ".bad").c_str());
    }
    std::string Options(const std::string& more = "") const { return "--seed 5 --save " + path + " " + more; }
    std::string path;
};

}  // namespace

TEST(KeptValues, WhatIsSetInOneRunOfTheGameComesBackInTheNext) {
    SaveFile save;
    // Settings from the menu, then a run with the wooden bird and the bomb thrower that ends when the bird falls.
    std::string play = At(5, "click Button_Setting") + At(8, "click Slider_BGM") + At(10, "click Toggle_减弱动效") +
                       At(12, "click Button_返回游戏") + At(15, "click Button_Start") +
                       At(25, "click Button_Down_发射台") + At(27, "click Button_Up_身体") +
                       At(30, "click Button_Complite_Read") + At(60, World("pointer-down", -1.9, -3.65)) +
                       At(61, World("pointer-up", -1.9, -3.65));
    auto first = e2e::RunTo(play, 900, save.Options());
    ASSERT_FALSE(first.is_null());
    ASSERT_EQ(first["end_panel"]["shown"], true) << first["run"].dump();
    std::string score = first["end_panel"]["score_text"];
    EXPECT_EQ(first["end_panel"]["best_text"], "最高分：" + score);
    EXPECT_EQ(first["end_panel"]["new_best"], true);
    EXPECT_NE(first["sounds"].dump().find("新纪录"), std::string::npos);

    auto file = nlohmann::json::parse(e2e::ReadAll(save.path), nullptr, false);
    ASSERT_TRUE(file.is_object()) << e2e::ReadAll(save.path);
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["skin"], 1);
    EXPECT_EQ(file["shooter_id"], 2);
    EXPECT_EQ(file["bgm_volum"], 0.5);  // the slider's middle, where the click landed
    EXPECT_EQ(file["sfx_volum"], 1);
    EXPECT_EQ(file["reduced_motion"], true);
    EXPECT_EQ(file["best_score"][2].get<double>(), std::stod(score));

    // A new start of the program: the menu shows the best, the music plays at its volume, and the loadout opens
    // on the last choice.
    auto second = e2e::RunTo(At(20, "click Button_Start"), 40, save.Options());
    ASSERT_FALSE(second.is_null());
    EXPECT_EQ(Warnings(second), "");
    EXPECT_EQ(second["save"]["bgm_volum"], 0.5);
    EXPECT_EQ(second["save"]["reduced_motion_in_play"], true);
    EXPECT_EQ(second["loadout"]["launcher"], 2);
    EXPECT_EQ(second["loadout"]["skin"], "木身");
    auto menu = e2e::RunTo("", 10, save.Options());
    EXPECT_EQ(menu["menu"]["best_text"], "最高分：" + score);
}

TEST(KeptValues, AMissingOrBadFileStartsWithTheDefaultsAndSaysSo) {
    SaveFile save;
    auto fresh = e2e::RunTo("", 5, save.Options());
    EXPECT_NE(Warnings(fresh).find("No saved settings in " + save.path + " yet"), std::string::npos) << Warnings(fresh);
    EXPECT_EQ(fresh["menu"]["best_text"], "");  // no best yet: the menu shows none

    std::FILE* f = std::fopen(save.path.c_str(), "wb");
    std::fputs("{\"version\": 1, \"shooter_id\": 7, \"bgm_volum\": 0.25", f);  // cut off mid-write by another tool
    std::fclose(f);
    auto bad = e2e::RunTo("", 5, save.Options());
    EXPECT_NE(Warnings(bad).find("it is not JSON"), std::string::npos) << Warnings(bad);
    EXPECT_EQ(bad["save"]["shooter_id"], 0);
    EXPECT_EQ(e2e::ReadAll(save.path + ".bad"), "{\"version\": 1, \"shooter_id\": 7, \"bgm_volum\": 0.25");
    // The repaired copy reads cleanly the next time.
    EXPECT_EQ(Warnings(e2e::RunTo("", 5, save.Options())), "");
}

TEST(KeptValues, ASaveThatIsNotAFileIsNeitherReadNorReplaced) {
    // An endless device would be read until memory ran out; renaming over it would replace it.
    std::string said;
    EXPECT_EQ(e2e::Run("--headless --frames 5 --save /dev/zero", &said), 0) << said;
    EXPECT_NE(said.find("Saved settings in /dev/zero could not be read (/dev/zero is not a file)"), std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::is_regular_file("/dev/zero"));
}

TEST(KeptValues, TheFirstRunHintShowsEachLaunchersGestureUntilThePlayerMakesIt) {
    struct Launcher {
        const char* kind;
        std::string choose;   // loadout clicks, confirmed by frame 12
        std::string gesture;  // from frame 30: the launcher takes the press by frame 45 and throws by frame 90
    } launchers[] = {
        {"slingshot", "", kPull},
        {"crossbow", At(5, "click Button_Up_发射台"),
         At(30, World("pointer-down", 0, -2.71)) + At(31, World("pointer-up", 0, -2.71)) +
             At(36, World("pointer-move", 4, 0.3)) + At(50, World("pointer-down", 4, 0.3)) +
             At(51, World("pointer-up", 4, 0.3))},
        {"bomb_thrower", At(5, "click Button_Down_发射台"),
         At(30, World("pointer-down", -1.9, -3.65)) + At(31, World("pointer-up", -1.9, -3.65))},
    };
    for (const Launcher& l : launchers) {
        SCOPED_TRACE(l.kind);
        SaveFile save;
        std::string opts = save.Options("--scene Test_Game");
        std::string ready = l.choose + At(12, "click Button_Complite_Read");
        auto shown = e2e::RunTo(ready, 25, opts);
        ASSERT_FALSE(shown.is_null());
        ASSERT_EQ(shown["launcher"]["kind"], l.kind);
        EXPECT_EQ(shown["hint"]["stage"], "launch");
        EXPECT_EQ(shown["hint"]["hand"], true);
        save.Remove();

        // The launcher takes the press: the hand goes, and the cards wait for the hand-over.
        auto made = e2e::RunTo(ready + l.gesture, 90, opts);
        EXPECT_EQ(made["launcher"]["thrown"], true);
        EXPECT_EQ(made["hint"]["stage"], "thrown");
        EXPECT_EQ(made["hint"]["hand"], false);
        EXPECT_EQ(made["hint"]["tap"], false);
    }
}

TEST(KeptValues, AtTheHandOverTheHintShowsTapAndHoldEachUntilDoneAndIsNotShownAgain) {
    SaveFile save;
    std::string opts = save.Options("--scene Test_Game");
    std::string ready = At(12, "click Button_Complite_Read");
    std::string flight = ready + kPull + At(110, "pointer-down 640 360") + At(111, "pointer-up 640 360");
    auto cards = e2e::RunTo(flight, 130, opts);
    EXPECT_EQ(cards["run"]["phase"], "free_flight");
    EXPECT_EQ(cards["hint"]["stage"], "flight");
    EXPECT_EQ(cards["hint"]["tap"], true);
    EXPECT_EQ(cards["hint"]["hold"], true);
    save.Remove();

    std::string flap = flight + At(140, "pointer-down 640 360") + At(142, "pointer-up 640 360");
    auto flapped = e2e::RunTo(flap, 170, opts);
    EXPECT_EQ(flapped["hint"]["tap"], false);
    EXPECT_EQ(flapped["hint"]["hold"], true);
    EXPECT_EQ(flapped["save"]["hint_seen"], false);
    save.Remove();

    std::string glide = flap + At(175, "pointer-down 640 360") + At(230, "pointer-up 640 360");
    auto glided = e2e::RunTo(glide, 240, opts);
    EXPECT_EQ(glided["bird"]["dead"], false);  // the glide ended the hint, not the end of the run
    EXPECT_EQ(glided["hint"]["stage"], "done");
    EXPECT_EQ(glided["hint"]["hold"], false);
    EXPECT_EQ(glided["save"]["hint_seen"], true);

    // Seen: the next start of the game confirms the loadout with no hint.
    auto again = e2e::RunTo(ready, 40, opts);
    EXPECT_EQ(again["hint"]["stage"], "done");
    EXPECT_EQ(again["hint"]["hand"], false);
}

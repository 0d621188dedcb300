// The crossbow and the bomb thrower through the headless runner, as a player uses them: chosen with the
// loadout's arrow, worked with the pointer, and handing the bird over by a tap or when the flight time runs out.
#include <gtest/gtest.h>

#include "Headless.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace {

nlohmann::json RunTo(const std::string& script, long long frames) {
    return e2e::RunTo(script, frames, "--scene Test_Game --seed 3");
}

std::string At(long long frame, const std::string& action) {
    return std::to_string(frame) + " " + action + "\n";
}
std::string World(const std::string& what, double x, double y) {
    return what + " " + std::to_string(x) + " " + std::to_string(y) + " world";
}

struct Launcher {
    int arrows;  // clicks on the loadout's launcher arrow
    const char* kind;
    // The script that works it from frame 30, given its rest point, and the frame by which it has thrown.
    std::function<std::string(double x, double y)> use;
    long long thrownBy;
    const char* shotSound;
};

std::string Errors(const nlohmann::json& dump) {
    std::string out;
    for (auto& l : dump["log"])
        if (l["level"] == "error") out += l["text"].get<std::string>() + "\n";
    return out;
}

bool Played(const nlohmann::json& dump, const std::string& name) {
    for (auto& s : dump["sounds"])
        if (s["name"] == name) return true;
    return false;
}

}  // namespace

TEST(Launchers, EachLauncherOfTheLoadoutThrowsAndHandsTheBirdOver) {
    const Launcher launchers[] = {
        {1, "crossbow",
         [](double x, double y) {
             // Aim from the bolt, point up and ahead, fire.
             return At(30, World("pointer-down", x, y)) + At(31, World("pointer-up", x, y)) +
                    At(36, World("pointer-move", x + 4, y + 3)) + At(50, World("pointer-down", x + 4, y + 3)) +
                    At(51, World("pointer-up", x + 4, y + 3));
         },
         70, "弩床-发射"},
        {2, "bomb_thrower",
         [](double x, double y) { return At(30, World("pointer-down", x, y)) + At(31, World("pointer-up", x, y)); }, 75,
         "投弹器-发射"},
    };
    for (const Launcher& l : launchers) {
        SCOPED_TRACE(l.kind);
        std::string choose;
        for (int i = 0; i < l.arrows; ++i) choose += At(5 + i, "click Button_Up_发射台");
        choose += At(12, "click Button_Complite_Read");

        auto ready = RunTo(choose, 20);
        ASSERT_FALSE(ready.is_null());
        EXPECT_EQ(ready["loadout"]["launcher"], l.arrows);
        ASSERT_EQ(ready["launcher"]["kind"], l.kind);
        EXPECT_EQ(ready["launcher"]["state"], "waiting");
        EXPECT_EQ(ready["run"]["phase"], "launcher_ready");
        EXPECT_EQ(ready["bird"]["state"], "PlayerIdleState");
        EXPECT_EQ(ready["projectile"]["phase"], "seated");
        // The bomb thrower shows its preview from the start: the swing from the cup, where the projectile sits.
        auto preview = ready["launcher"]["preview"];
        EXPECT_EQ(preview.size(), ready["launcher"]["preview_points"].get<size_t>());
        if (l.arrows == 2) {
            ASSERT_EQ(preview.size(), 20u);
            EXPECT_NEAR(preview[0][0].get<double>(), ready["projectile"]["x"].get<double>(), 1e-3);
            EXPECT_NEAR(preview[0][1].get<double>(), ready["projectile"]["y"].get<double>(), 1e-3);
        }
        auto rest = ready["launcher"]["rest_point"];
        std::string script = choose + l.use(rest[0].get<double>(), rest[1].get<double>());

        auto thrown = RunTo(script, l.thrownBy);
        EXPECT_EQ(thrown["launcher"]["state"], "thrown");
        EXPECT_EQ(thrown["launcher"]["preview_points"], 0);
        EXPECT_EQ(thrown["projectile"]["phase"], "flying");
        EXPECT_EQ(thrown["run"]["phase"], "projectile");
        EXPECT_TRUE(Played(thrown, l.shotSound));

        // A tap takes the bird over.
        auto tapped = RunTo(script + At(100, "pointer-down 640 360") + At(103, "pointer-up 640 360"), 110);
        EXPECT_EQ(tapped["projectile"]["phase"], "handed_over");
        EXPECT_EQ(tapped["run"]["phase"], "free_flight");
        EXPECT_EQ(tapped["run"]["on_fly"], true);
        EXPECT_EQ(tapped["bird"]["active"], true);
        EXPECT_EQ(Errors(tapped), "");

        // Untouched, the projectile stays inside the play area until its flight time runs out and hands over.
        auto untouched = RunTo(script, l.thrownBy + 160);
        EXPECT_EQ(untouched["projectile"]["phase"], "handed_over");
        EXPECT_EQ(untouched["run"]["phase"], "free_flight");
        EXPECT_NE(untouched["end_panel"]["shown"], true);
        EXPECT_EQ(Errors(untouched), "");
    }
}

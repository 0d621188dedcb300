// A whole run through the headless runner, as a player drives it: the menu, the loadout, the slingshot, the
// handover, a flight that ends off the screen, the fail panel and the way back to the loadout.
#include <gtest/gtest.h>

#include "Headless.h"

#include <nlohmann/json.hpp>
#include <string>

namespace {

using e2e::RunTo;

const char* kRun =
    "5 click Button_Start\n"
    "20 click Button_Up_身体\n"
    "30 click Button_Up_发射台\n"  // to the crossbow and back: the run goes on with the slingshot
    "32 click Button_Down_发射台\n"
    "40 click Button_Complite_Read\n"
    "60 pointer-down -1.2 -2.57 world\n"
    "66 pointer-move -1.8 -3.2 world\n"
    "72 pointer-move -2.3 -3.7 world\n"
    "75 pointer-up -2.3 -3.7 world\n"
    "130 pointer-down 640 360\n"
    "133 pointer-up 640 360\n";

// A course whose first stretch lets a bird that nobody flies fall out of the screen untouched.
const char* const kSeed = "--seed 6";

bool Dead(const nlohmann::json& j) {
    return j.contains("bird") && j["bird"]["state"] == "PlayerDeadState";
}

}  // namespace

TEST(RunLoop, MenuToLoadoutToLaunchToFailAndBackToTheSameLoadout) {
    auto menu = RunTo(kRun, 4, kSeed);
    ASSERT_FALSE(menu.is_null());
    EXPECT_EQ(menu["scene"], "MainMenu");

    auto loadout = RunTo(kRun, 35, kSeed);
    EXPECT_EQ(loadout["scene"], "Test_Game");
    EXPECT_EQ(loadout["run"]["phase"], "loadout");
    EXPECT_EQ(loadout["loadout"]["skin"], "木身") << "the body arrow changed the choice";

    auto ready = RunTo(kRun, 50, kSeed);
    EXPECT_EQ(ready["run"]["phase"], "launcher_ready");
    EXPECT_EQ(ready["launcher"]["kind"], "slingshot");
    EXPECT_EQ(ready["bird"]["state"], "PlayerIdleState");
    EXPECT_EQ(ready["bird"]["skin"], "木身");

    auto dragging = RunTo(kRun, 73, kSeed);
    EXPECT_EQ(dragging["launcher"]["state"], "dragging");
    EXPECT_EQ(dragging["launcher"]["preview_points"], 11);
    // The preview in world positions: it starts at the pouch, where the projectile is held.
    auto pouch = dragging["launcher"]["preview"][0];
    EXPECT_NEAR(pouch[0].get<double>(), dragging["projectile"]["x"].get<double>(), 1e-3);
    EXPECT_NEAR(pouch[1].get<double>(), dragging["projectile"]["y"].get<double>(), 1e-3);

    auto thrown = RunTo(kRun, 110, kSeed);
    EXPECT_EQ(thrown["run"]["phase"], "projectile");
    EXPECT_EQ(thrown["projectile"]["phase"], "flying");
    EXPECT_EQ(thrown["launcher"]["thrown"], true);
    EXPECT_EQ(thrown["launcher"]["preview_points"], 0);

    auto flying = RunTo(kRun, 140, kSeed);
    EXPECT_EQ(flying["run"]["phase"], "free_flight");
    EXPECT_EQ(flying["projectile"]["phase"], "handed_over");
    EXPECT_EQ(flying["run"]["on_fly"], true);

    // Nobody taps again: the bird falls out of the screen.
    auto later = RunTo(kRun, 900, kSeed);
    ASSERT_TRUE(Dead(later));
    long long hi = later["bird"]["death_frame"].get<long long>();
    ASSERT_GT(hi, 140);
    auto death = RunTo(kRun, hi, kSeed);
    EXPECT_EQ(death["end_panel"]["shown"], false);
    bool leftScreen = false;
    for (auto& l : death["log"])
        if (l["text"].get<std::string>().rfind("debug_", 0) == 0) leftScreen = true;
    EXPECT_TRUE(leftScreen) << "it died by leaving the screen";

    // The fail panel opens 1.5 s (90 frames) after the death.
    EXPECT_EQ(RunTo(kRun, hi + 89, kSeed)["end_panel"]["shown"], false);
    auto panel = RunTo(kRun, hi + 90, kSeed);
    EXPECT_EQ(panel["end_panel"]["shown"], true);
    EXPECT_EQ(panel["end_panel"]["variant"], "fail");
    EXPECT_EQ(panel["end_panel"]["button_text"], "返回界面");
    EXPECT_EQ(panel["run"]["phase"], "end");

    // Its button starts the run scene again, on the loadout, with the choice of the run before.
    std::string again = std::string(kRun) + std::to_string(hi + 100) + " click Button_EndPanel\n";
    auto back = RunTo(again, hi + 110, kSeed);
    EXPECT_EQ(back["scene"], "Test_Game");
    EXPECT_EQ(back["run"]["phase"], "loadout");
    EXPECT_EQ(back["loadout"]["shown"], true);
    EXPECT_EQ(back["loadout"]["skin"], "木身");
    EXPECT_EQ(back["end_panel"]["shown"], false);
}

TEST(RunLoop, LeavingTheGameAtTheLoadoutPausesNothingAndInFlightPausesTheRun) {
    // The pause panel would open behind the loadout panel and hold the time still with no way out.
    const std::string play =
        "5 click Button_Start\n"
        "15 focus-lost\n"
        "16 focus-gained\n"
        "30 click Button_Complite_Read\n"
        "60 pointer-down -1.2 -2.57 world\n"
        "66 pointer-move -1.8 -3.2 world\n"
        "72 pointer-move -2.3 -3.7 world\n"
        "75 pointer-up -2.3 -3.7 world\n"
        "100 focus-lost\n"
        "101 focus-gained\n";
    auto paused = [](const nlohmann::json& j) {
        bool panel = false;
        for (auto& p : j["ui"]) panel = panel || p["name"] == "SettingPanel";
        return panel && j["time_scale"] == 0;
    };
    auto loadout = RunTo(play, 25);
    ASSERT_FALSE(loadout.is_null());
    EXPECT_EQ(loadout["run"]["phase"], "loadout");
    EXPECT_FALSE(paused(loadout)) << loadout["ui"].dump();
    auto flying = RunTo(play, 110);
    EXPECT_EQ(flying["launcher"]["thrown"], true);
    EXPECT_TRUE(paused(flying)) << flying["ui"].dump();
}

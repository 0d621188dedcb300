// The pilot in the shipped scenes, in-process.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"
#include "pilot/Autopilot.h"
#include "tests/content/scenes/Game.h"

using ct::Game;

TEST(Pilot, KeepsPlanningWhateverTheRiseForce) {
    Game g("Test_Game");
    pilot::EnableAutopilot(g.world);
    Game_Manager* gm = nullptr;
    for (int frame = 0; frame < 1200 && !(gm && gm->Player && gm->on_fly); ++frame) {
        g.Frames(1);
        gm = Game_Manager::Instance.Get();
    }
    ASSERT_TRUE(gm && gm->Player && gm->on_fly) << "the pilot took the bird into free flight";
    // A climb far beyond the height grid: every plan lands outside it, and the pilot keeps planning.
    for (float rise : {8e37f, 3.4e38f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), -1e30f}) {
        SCOPED_TRACE(rise);
        gm->Player->RiseForce = rise;
        g.Frames(8);
    }
    EXPECT_TRUE(std::isfinite(gm->Player->GetTransform().Position().y));
}

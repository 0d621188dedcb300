// The development scene flown by a steady tapping hand for 20 seconds: the bird stays on the screen, and the
// dump tells the poses and the wing beats that went with the taps.
#include <gtest/gtest.h>

#include "Headless.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>

TEST(FlightTestScene, TwentySecondsOfTappingKeepTheBirdOnScreen) {
    std::string script;
    for (int f = 20; f < 1220; f += 44)
        script += std::to_string(f) + " key-down space\n" + std::to_string(f + 6) + " key-up space\n";
    auto j = e2e::RunTo(script, 1230, "--seed 11 --scene Flight_Test");
    ASSERT_TRUE(j.is_object());

    auto& bird = j["bird"];
    EXPECT_FALSE(bird["dead"].get<bool>());
    EXPECT_NE(bird["state"], "PlayerDeadState");
    float h = j["background"]["screen_height"].get<float>();
    EXPECT_LT(std::abs(bird["y"].get<float>()), h) << "still inside the screen";
    EXPECT_GT(bird["x"].get<float>(), 100) << "it flew forward all the while";

    std::set<std::string> poses;
    for (auto& p : bird["poses"]) poses.insert(p["pose"].get<std::string>());
    EXPECT_TRUE(poses.count("Rise") && poses.count("Fall")) << bird["poses"].dump();
    EXPECT_GE(bird["poses"].size(), 50u) << "a rise and a fall for every tap";

    int beats = 0;
    for (auto& s : j["sounds"]) beats += s["name"] == "燕叽-拍打翅膀（羽）";
    EXPECT_GE(beats, 27) << "a wing beat for every tap";
    for (auto& l : j["log"]) EXPECT_NE(l["level"], "error") << l["text"];
}

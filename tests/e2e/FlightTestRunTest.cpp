// The development scene flown by a steady tapping hand for 20 seconds: the bird stays on the screen, and the
// dump tells the poses and the wing beats that went with the taps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

TEST(FlightTestScene, TwentySecondsOfTappingKeepTheBirdOnScreen) {
    const char* bin = std::getenv("FW_BINARY_DIR");
    std::string tmp = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/fw_flight_" +
                      std::to_string(getpid());
    std::string script = tmp + ".txt", dump = tmp + ".json";
    {
        std::ofstream s(script);
        for (int f = 20; f < 1220; f += 44) s << f << " key-down space\n" << f + 6 << " key-up space\n";
    }
    std::string cmd = std::string(bin ? bin : ".") + "/app/featherway --headless --seed 11 --scene Flight_Test" +
                      " --frames 1230 --script " + script + " --dump-state " + dump + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(dump);
    std::stringstream text;
    text << f.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_FALSE(j.is_discarded());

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
    std::remove(script.c_str());
    std::remove(dump.c_str());
}

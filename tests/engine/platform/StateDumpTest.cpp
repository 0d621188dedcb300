/*
 * Checks the JSON text that StateDump makes of a world: fixed core fields, then one section for
 * each registered function that has something to say. Each test registers its sections, parses the
 * result of StateDump::Text and looks at the keys and values. Registrations are shared by the
 * whole process, so each test takes its own out again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/StateDump.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"

using namespace fw;

TEST(StateDump, CoreFieldsFirstThenSectionsInRegistrationOrder) {
    World w;
    w.RegisterScene("S", [](World& world) { world.Create("x"); });
    w.LoadSceneNow("S");
    w.Frame(0.5f);
    Log::Warning("careful");
    Log::Warning("careful");  // kept once, with its count
    // Shows that a replaced function is not called: the second "run" alone gives 10 * 1 = 10,
    // while a call of the first one before it would make that 20.
    int runs = 0;
    StateDump::Register("run", [&](const World&) { return nlohmann::ordered_json{{"score", ++runs}}; });
    StateDump::Register("bird", [](const World&) { return nlohmann::ordered_json(); });  // not there yet: left out
    StateDump::Register("course", [](const World& world) {
        return nlohmann::ordered_json{{"frame", world.FrameCount()}};
    });
    StateDump::Register("run", [&](const World&) { return nlohmann::ordered_json{{"score", 10 * ++runs}}; });
    StateDump::Register("log", [](const World&) { return nlohmann::ordered_json(1); });  // reserved

    // ordered_json keeps keys as they stand in the text; the plain json type would sort them and
    // hide the order under test.
    auto j = nlohmann::ordered_json::parse(StateDump::Text(w));
    std::vector<std::string> keys;
    for (auto& [k, _] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"scene", "frame", "time", "time_scale", "log", "run", "course"}));
    EXPECT_EQ(j["scene"], "S");
    EXPECT_EQ(j["frame"], 1);
    EXPECT_EQ(j["run"]["score"], 10);  // the replacement, in the first one's place
    EXPECT_EQ(j["course"]["frame"], 1);
    ASSERT_EQ(j["log"].size(), 2u);
    EXPECT_EQ(j["log"][0]["text"], "careful");
    EXPECT_EQ(j["log"][0]["level"], "warning");
    EXPECT_EQ(j["log"][0]["count"], 2);
    EXPECT_EQ(j["log"][1]["level"], "error");  // the refused registration says so
    EXPECT_FALSE(j["log"][1].contains("count"));

    // The registered functions refer to the local variable runs, so they must be gone before the
    // test returns. "bird" is still registered although it was left out of the dump.
    for (auto* n : {"run", "bird", "course"}) StateDump::Unregister(n);
    EXPECT_FALSE(StateDump::Has("run"));
}

TEST(StateDump, TextThatIsNotUtf8DoesNotStopTheDump) {
    World w;
    Log::Info("name \xff\xfe");
    auto text = StateDump::Text(w);
    // With exceptions turned off, text that is not JSON gives a discarded value, so the test can
    // fail with a plain check. The library's dump throws on invalid UTF-8 by default.
    auto j = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["log"].size(), 1u);
}

TEST(StateDump, NumbersThatAreNotFiniteAreNamedApartFromTheNullsASectionHoldsByDesign) {
    World w;
    StateDump::Register("bird", [](const World&) {
        return nlohmann::ordered_json{{"x", 12.37f}, {"vy", std::nanf("")}, {"trail", {0.5f, -INFINITY}}};
    });
    StateDump::Register("course", [](const World&) {
        return nlohmann::ordered_json{{"last_shatter", nullptr}, {"items", nlohmann::ordered_json::array()}};
    });
    auto j = nlohmann::ordered_json::parse(StateDump::Text(w));
    // JSON has no NaN or infinity, and the library writes both as null. The list of paths tells
    // them apart: the second item of "trail" is "bird.trail[1]", while the null that "course" sets
    // itself is not listed.
    EXPECT_EQ(j["non_finite"], (nlohmann::ordered_json{"bird.vy", "bird.trail[1]"}));
    EXPECT_TRUE(j["bird"]["vy"].is_null());
    StateDump::Unregister("bird");
    // Nulls alone are nothing wrong: the key is left out.
    EXPECT_FALSE(nlohmann::ordered_json::parse(StateDump::Text(w)).contains("non_finite"));
    StateDump::Unregister("course");
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "engine/scene/Log.h"

using namespace fw;

namespace {

// Records what the log echoes, for the length of a test.
struct Echoes {
    Echoes() {
        Log::Clear();
        Log::SetEcho([this](const LogLine& l) { seen.push_back(l.text); });
        Log::SetEchoEnabled(true);
    }
    ~Echoes() {
        Log::SetEcho(nullptr);
        Log::SetEchoEnabled(false);
        Log::Clear();
    }
    std::vector<std::string> seen;
};

}  // namespace

TEST(Log, AnErrorRepeatedStraightAfterItselfIsKeptOnceWithItsCount) {
    Echoes echoes;
    const std::string refused = "RigidBody2D on 'Player' refused a non-finite velocity (Infinity, 0)";
    for (int step = 0; step < 151; ++step) Log::Error(refused);
    Log::Warning(refused);  // another level is another line
    Log::Info("Hit_Action");
    Log::Info("Hit_Action");  // events keep a line each
    Log::Error(refused);      // after other lines it starts again

    const auto& lines = Log::Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, refused);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].count, 151u);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[1].count, 1u);
    EXPECT_EQ(lines[2].count, 1u);
    EXPECT_EQ(lines[4].count, 1u);
    EXPECT_TRUE(Log::Contains(refused));

    // The echo says the line once, then again at 10 and 100 repeats.
    std::vector<std::string> expected = {
        refused, refused + " (10 times)", refused + " (100 times)", refused, "Hit_Action", "Hit_Action", refused};
    EXPECT_EQ(echoes.seen, expected);
}

TEST(Log, ALineCountedByItsIdGathersRepeatsAcrossOtherLines) {
    Echoes echoes;
    auto id = Log::Write(LogLevel::Error, "refused a non-finite velocity (Infinity, -Infinity)");
    for (int step = 0; step < 9; ++step) {
        Log::Info("Hit_Action");
        EXPECT_TRUE(Log::Repeat(id));  // each time a little different, counted on the first line
    }
    ASSERT_EQ(Log::Lines().size(), 10u);
    EXPECT_EQ(Log::Lines()[0].count, 10u);
    EXPECT_EQ(echoes.seen.back(), "refused a non-finite velocity (Infinity, -Infinity) (10 times)");

    Log::Clear();
    EXPECT_FALSE(Log::Repeat(id));  // gone: the caller writes it anew
    EXPECT_NE(Log::Write(LogLevel::Error, "again"), id);
    EXPECT_FALSE(Log::Repeat(0));
}

TEST(Log, StandardErrorGetsEveryLineInOrderAndAnErrorAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's standard error is the console, which no descriptor can capture";
#endif
    Log::Clear();
    Log::SetEcho(nullptr);
    Log::SetEchoEnabled(true);
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    int saved = dup(2);
    dup2(fileno(capture), 2);
    for (int i = 0; i < 40; ++i) Log::Info("Exit_Shoot_State " + std::to_string(i));
    Log::Error("Set_Player_Equipment: no launcher 7");
    // The error is out when the call returns, after every line written before it.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    Log::SetEchoEnabled(false);
    Log::Clear();
    std::string text;
    std::rewind(capture);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, capture)) > 0;) text.append(buf, n);
    std::fclose(capture);
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "[info] Exit_Shoot_State " + std::to_string(i) + "\n";
    expected += "[error] Set_Player_Equipment: no launcher 7\n";
    EXPECT_EQ(text, expected);
}

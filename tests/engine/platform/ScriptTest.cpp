/*
 * Checks that a text script of timed input is parsed into actions and that a player feeds those
 * actions to the engine frame by frame. The parsing tests call ParseScript on text and look at the
 * actions or the error message. The playing tests hand a parsed script to a ScriptPlayer, whose
 * Feed comes before Input::BeginFrame and the world's frame, and compare what a behaviour read
 * from Input with the expected strings. Input and ScriptHooks are shared by the whole process, so
 * the tests that play a script reset what they use.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/input/ScriptHooks.h"
#include "engine/platform/Script.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"
#include "tests/support/Files.h"

using namespace fw;
using Kind = ScriptAction::Kind;

TEST(Script, ReadsEveryFormWithCommentsAndBlankLines) {
    const char* text =
        "# opening the menu\n"
        "\n"
        "0 key-down space\n"
        "  3   key-up   space   # let go\n"
        "5 pointer-down 640 360\n"
        "6 pointer-move 1.5 -2 world\n"
        "7 pointer-up 640 360\n"
        "8 touch-down 2 10 20\n"
        "9 touch-move 2 11 21 world\n"
        "10 touch-up 2 11 21\n"
        "11 click Button_返回游戏\n"
        "12 type no#3 here  # a comment\n"
        "13 type enter\r\n";
    Script s;
    std::string err;
    ASSERT_TRUE(ParseScript(text, s, err)) << err;
    ASSERT_EQ(s.actions.size(), 11u);
    auto& a = s.actions;
    EXPECT_EQ(a[0].kind, Kind::KeyDown);
    EXPECT_EQ(a[0].key, Key::Space);
    EXPECT_EQ(a[0].line, 3);
    EXPECT_EQ(a[1].kind, Kind::KeyUp);
    EXPECT_EQ(a[1].frame, 3);
    EXPECT_EQ(a[2].position, (Vec2{640, 360}));
    EXPECT_FALSE(a[2].world);
    EXPECT_EQ(a[3].kind, Kind::PointerMove);
    EXPECT_EQ(a[3].position, (Vec2{1.5f, -2}));
    EXPECT_TRUE(a[3].world);
    EXPECT_EQ(a[5].kind, Kind::TouchDown);
    EXPECT_EQ(a[5].touchId, 2);
    EXPECT_TRUE(a[6].world);
    EXPECT_EQ(a[8].kind, Kind::Click);
    EXPECT_EQ(a[8].text, "Button_返回游戏");
    EXPECT_EQ(a[9].text, "no#3 here");
    EXPECT_EQ(a[10].text, "enter");
}

TEST(Script, LinesOfOneFrameKeepTheirOrderInAScriptOfAnyLength) {
    // A minute of taps as a recorder writes them: each frame's press, move and release in that order, the frames
    // out of order in two halves. Sorting by frame must keep each frame's own lines in order, or releases come
    // before their presses and taps are lost.
    std::string text;
    for (int half = 1; half >= 0; --half)
        for (int tap = half; tap < 60; tap += 2) {
            std::string f = std::to_string(31 * tap + 7);
            text += f + " key-down space\n" + f + " pointer-move 640 360\n" + f + " key-up space\n" + f +
                    " pointer-down 640 360\n";
        }
    Script s;
    std::string err;
    ASSERT_TRUE(ParseScript(text, s, err)) << err;
    ASSERT_EQ(s.actions.size(), 240u);
    int presses = 0;
    for (size_t i = 0; i < s.actions.size(); ++i) {
        const ScriptAction& a = s.actions[i];
        if (i > 0) {
            ASSERT_LE(s.actions[i - 1].frame, a.frame);
            if (s.actions[i - 1].frame == a.frame) {
                // Equal frames must keep rising line numbers, which is what a stable sort by frame
                // gives.
                ASSERT_LT(s.actions[i - 1].line, a.line) << "frame " << a.frame;
            }
        }
        // A press counts when its release follows it in the same frame.
        if (a.kind == Kind::KeyDown && i + 2 < s.actions.size() && s.actions[i + 2].kind == Kind::KeyUp &&
            s.actions[i + 2].frame == a.frame)
            ++presses;
    }
    EXPECT_EQ(presses, 60);
}

TEST(Script, AFileOfSixteenMegabytesIsReadAndOneByteMoreIsRefused) {
    std::string dir = testfiles::Scratch("fw_script", "bound");
    std::string line = "0 key-down space\n";
    std::string text;
    while (text.size() + line.size() <= kMaxScriptBytes) text += line;
    // At 17 bytes a line, 986,895 lines make 16,777,215 bytes, so a single '#' reaches the bound
    // of 16,777,216. The next pass adds one more '#' and must be refused.
    text += std::string(kMaxScriptBytes - text.size(), '#');  // a comment fills it to the byte
    ASSERT_EQ(text.size(), size_t(16) << 20);
    for (size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        std::string path = dir + "/script.txt";
        {
            // The inner block closes the stream, so all bytes are in the file before
            // ReadScriptFile opens it.
            std::ofstream f(path, std::ios::binary);
            f << text << std::string(extra, '#');
        }
        std::string read, err;
        bool ok = ReadScriptFile(path, read, err);
        if (extra == 0) {
            EXPECT_TRUE(ok) << err;
            EXPECT_EQ(read.size(), text.size());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(read.empty());
            EXPECT_NE(err.find("it is larger than 16 MB"), std::string::npos) << err;
        }
    }
}

TEST(Script, AMalformedLineIsNamedByNumberAndWhatWasExpected) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // At 60 frames a second, 24 hours are 86,400 * 60 = 5,184,000 frames. Counting from 0, the
    // last one is 5183999 and 5184000 is the first refused.
    const Case cases[] = {
        {"x key-down space", "frame number"},
        {"-1 key-down space", "frame number"},
        {"4 key-down", "<frame> key-down <key>"},
        {"4 key-down f13", "a-z"},
        {"4 pointer-down 1", "<frame> pointer-down <x> <y> [world]"},
        {"4 pointer-down 1 y", "numbers for x and y"},
        {"4 pointer-down 1 2 screen", "[world]"},
        {"4 pointer-down nan 2", "numbers"},
        {"4 touch-down 1 2", "<frame> touch-down <id> <x> <y> [world]"},
        {"4 click", "<frame> click <object-name>"},
        {"4 type", "<frame> type <text>"},
        {"4 jump", "key-down, key-up"},
        {"4", "<frame> <action>"},
        // A run lasts at most 24 hours: frames beyond, and numbers beyond any integer, name the bound.
        {"5184000 key-down space", "a frame number from 0 to 5183999"},
        {"9223372036854775807 key-down space", "a frame number from 0 to 5183999"},
        {"99999999999999999999 key-down space", "a frame number from 0 to 5183999"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        Script s;
        std::string err;
        std::string text = std::string("0 key-down a\n# comment\n") + c.line + "\n9 key-up a\n";
        EXPECT_FALSE(ParseScript(text, s, err));
        EXPECT_TRUE(s.actions.empty());  // nothing of it is kept
        // rfind with position 0 matches only at the start of the message, so this is a "starts
        // with" test.
        EXPECT_EQ(err.rfind("line 3: expected ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

TEST(Script, LinesEndAtLfCrLfOrALoneCrAfterAnyByteOrderMark) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "0 key-down a\n# note\n5183999 key-up a\n"},
        {"CR LF", "0 key-down a\r\n# note\r\n5183999 key-up a\r\n"},
        {"lone CR", "0 key-down a\r# note\r5183999 key-up a"},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "0 key-down a\n# note\r\n5183999 key-up a\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        std::string err;
        ASSERT_TRUE(ParseScript(c.text, s, err)) << err;
        ASSERT_EQ(s.actions.size(), 2u);
        EXPECT_EQ(s.actions[0].key, Key::A);
        EXPECT_EQ(s.actions[1].line, 3);         // line numbers count every kind of line end
        EXPECT_EQ(s.actions[1].frame, 5183999);  // the last frame a run has
        // A bad line after them is named by its number too.
        EXPECT_FALSE(ParseScript(c.text + (c.text.back() == 'a' ? "\r" : "") + "jump\r", s, err));
        EXPECT_EQ(err.rfind("line 4: ", 0), 0u) << err;
    }
}

TEST(Script, AMessageQuotesAShortPrintableExcerptOfTheLine) {
    Script s;
    std::string err;
    std::string huge = "3 key-down " + std::string(5'000'000, 'x') + "\n";
    EXPECT_FALSE(ParseScript(huge, s, err));
    // The failure output is cut as well, so a message that did quote the whole line would not
    // print five million characters.
    EXPECT_LT(err.size(), 400u) << err.substr(0, 400);
    EXPECT_NE(err.find("not 'xxxxxxxx"), std::string::npos);
    EXPECT_NE(err.find("...'"), std::string::npos);

    // A NUL or another control byte shows, and the line goes on after it.
    EXPECT_FALSE(ParseScript(std::string("3 key-dow\0n space # x\n", 22), s, err));
    // The explicit length of 22 carries the string past its NUL, where a plain C string would end.
    // The quoted line stops before " # x", as the comment is no part of what was read.
    EXPECT_NE(err.find("'key-dow\\x00n'"), std::string::npos) << err;
    EXPECT_NE(err.find("(read '3 key-dow\\x00n space')"), std::string::npos) << err;
}

namespace {

// Records what the raw queries say in every frame step.
struct Seen {
    std::vector<std::string> frames;
};
// Writes through a pointer to the fixture's record, so the record carries on when a scene load
// replaces this object with a new one. The pointer must be set before the first OnFrame, which
// uses it unchecked.
class Watcher : public Behaviour {
    FW_COMPONENT(Watcher)
    Seen* seen = nullptr;
    // The words come in a fixed order whatever the order of the script's lines, and the expected
    // strings rely on it. The position is added only when something else happened, so a quiet
    // frame stays an empty string.
    void OnFrame() override {
        std::string s;
        if (Input::GetKeyDown(Key::Space)) s += "space ";
        if (Input::GetMouseButtonDown(0)) s += "down ";
        if (Input::GetMouseButtonUp(0)) s += "up ";
        if (Input::GetKeyDown(Key::Enter)) s += "enter ";
        if (!Input::TypedText().empty()) s += "text:" + Input::TypedText() + " ";
        Vec2 p = Input::MousePosition();
        if (!s.empty()) s += "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
        seen->frames.push_back(s);
    }
};

struct Player : ::testing::Test {
    void SetUp() override {
        Input::Reset();
        ScriptHooks::SetClick(nullptr);
        ScriptHooks::SetWorldToScreen(nullptr);
    }
    // Hooks set by a test may capture its local variables by reference, so they must not outlive
    // it.
    void TearDown() override {
        ScriptHooks::SetClick(nullptr);
        ScriptHooks::SetWorldToScreen(nullptr);
    }
    // Runs `frames` frames as the runner does, returning what the behaviour saw in each.
    std::vector<std::string> Run(const char* text, int frames) {
        Script s;
        std::string err;
        EXPECT_TRUE(ParseScript(text, s, err)) << err;
        player = std::make_unique<ScriptPlayer>(std::move(s));
        world.Create("w").AddComponent<Watcher>().seen = &seen;
        for (int f = 0; f < frames; ++f) {
            // Feed goes first so that BeginFrame takes this frame's actions in and OnFrame sees
            // them in the same step.
            player->Feed(world, f);
            Input::BeginFrame();
            world.Frame(1.0f / 60.0f);
            // Each test that uses Run registers "Other" beforehand, with a new Watcher in it.
            // Without that Watcher nothing would be recorded from frame 2 on.
            if (f == 1) world.LoadSceneNow("Other");  // frames go on counting across scene loads
        }
        return seen.frames;
    }
    // Declared before the world, so it is destroyed after it and the watchers' pointers stay valid
    // until they are gone.
    Seen seen;
    World world;
    std::unique_ptr<ScriptPlayer> player;
};

}  // namespace

TEST_F(Player, ActionsLandInExactlyTheirFrames) {
    world.RegisterScene("Other", [this](World& w) { w.Create("w").AddComponent<Watcher>().seen = &seen; });
    auto frames =
        Run("4 pointer-up 30 40\n"
            "0 key-down space\n"
            "2 pointer-down 10 20\n"
            "6 touch-down 1 5 6\n"
            "6 touch-up 1 7 8\n"
            "7 type 7.5\n"
            "7 type enter\n",
            9);
    // The script's lines are out of order but land by frame. In frame 6 the touch goes down and up
    // in one step, so both edges show as mouse button 0 at the last position, 7,8. In frame 7
    // "7.5" arrives as typed text, while "enter" presses the Enter key.
    EXPECT_EQ(frames, (std::vector<std::string>{"space @0,0", "", "down @10,20", "", "up @30,40", "", "down up @7,8",
                                                "enter text:7.5 @7,8", ""}));
    EXPECT_TRUE(player->Finished());
    EXPECT_EQ(player->LastFrame(), 7);
    EXPECT_EQ(player->Failures(), 0);
}

TEST_F(Player, ClickAndWorldUnitsGoThroughTheirHooksOrFailWithALine) {
    world.RegisterScene("Other", [this](World& w) { w.Create("w").AddComponent<Watcher>().seen = &seen; });
    const char* text =
        "0 click Button_Start\n"
        "1 pointer-down 2 3 world\n"
        "3 click Nothing\n";
    // Without hooks: one error line each, and the run goes on.
    auto frames = Run(text, 4);
    // Both clicks need the click hook and the world position needs the conversion hook, so all
    // three actions fail.
    EXPECT_EQ(player->Failures(), 3);
    ASSERT_EQ(Log::Lines().size(), 3u);
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
    EXPECT_NE(Log::Lines()[0].text.find("script line 1: cannot click 'Button_Start'"), std::string::npos);
    EXPECT_NE(Log::Lines()[1].text.find("script line 2"), std::string::npos);
    EXPECT_EQ(frames.size(), 4u);
}

TEST_F(Player, HooksCarryClicksAndConvertWorldUnits) {
    world.RegisterScene("Other", [this](World& w) { w.Create("w").AddComponent<Watcher>().seen = &seen; });
    std::vector<std::string> clicked;
    // The hook has three outcomes. True with no position means it did the click itself, so frame 0
    // shows no pointer input. True with a position makes the player press and release there within
    // one frame. False counts as a failure, and the error text ends the logged line.
    ScriptHooks::SetClick([&](World&, std::string_view name, std::optional<Vec2>& at, std::string& error) {
        if (name == "Button_Start") {
            clicked.push_back(std::string(name));  // clicked directly
            return true;
        }
        if (name == "Button_Quit") {
            at = Vec2{100, 200};  // pressed and released at its centre
            return true;
        }
        error = "no button";
        return false;
    });
    ScriptHooks::SetWorldToScreen([](World&, Vec2 p, Vec2& out, std::string&) {
        // World point (1, -1) becomes (1 * 100 + 640, -1 * 100 + 360) = (740, 260), the position
        // expected in frame 2.
        out = {p.x * 100 + 640, p.y * 100 + 360};
        return true;
    });
    auto frames =
        Run("0 click Button_Start\n"
            "1 click Button_Quit\n"
            "2 pointer-down 1 -1 world\n"
            "3 click Nope\n",
            4);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Button_Start"}));
    EXPECT_EQ(frames[0], "");
    EXPECT_EQ(frames[1], "down up @100,200");
    EXPECT_EQ(frames[2], "down @740,260");
    EXPECT_EQ(player->Failures(), 1);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].text.find("cannot click 'Nope': no button"), std::string::npos);
}

TEST(Script, FocusActionsLoseAndRegainTheWindow) {
    Input::Reset();
    Script s;
    std::string err;
    ASSERT_TRUE(ParseScript("0 key-down space\n1 focus-lost\n2 focus-gained\n", s, err)) << err;
    EXPECT_FALSE(ParseScript("1 focus-lost now\n", s, err));
    EXPECT_NE(err.find("line 1: expected <frame> focus-lost"), std::string::npos) << err;
    // The refused parse above emptied the script, so the good text is parsed again before it is
    // played.
    ASSERT_TRUE(ParseScript("0 key-down space\n1 focus-lost\n2 focus-gained\n", s, err));
    ScriptPlayer player(std::move(s));
    World world;
    std::vector<std::pair<bool, int>> seen;  // space held, focus event
    for (int f = 0; f < 3; ++f) {
        player.Feed(world, f);
        Input::BeginFrame();
        seen.push_back({Input::GetKey(Key::Space), Input::FocusEvent()});
    }
    // Losing focus releases the held space and reports -1. Regaining it reports 1 but does not
    // press the key again.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 0}, {false, -1}, {false, 1}}));
    Input::Reset();
}

/*
 * These tests check the text format of replays, from reading and refusing files to recording live
 * input and reading it back. Read wraps ParseReplay with a fixed version and loadout check, and
 * Header supplies a valid opening to which each test appends its own lines. The recorder test
 * feeds Input, compares the written text and then parses it, so writer and reader have to agree.
 * Input is state shared by the whole program, so the tests that feed it reset it before and after.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/input/Input.h"
#include "engine/platform/Replay.h"
#include "tests/support/Files.h"

using namespace fw;
using Kind = ScriptAction::Kind;

namespace {

// The version the reader claims to be. Header writes the same one unless told otherwise, which is
// how a mismatch is made.
const char* const kVersion = "0.1.0";

std::string Header(const std::string& version = kVersion) {
    return "# a run\n"
           "featherway-replay 1\n"
           "version " +
           version +
           "\n"
           "seed 48213907\n"
           "loadout wooden straw-hat crossbow\n";
}

// Loadouts of three words, as the game's check would have them.
std::optional<std::string> ThreeWords(const std::vector<std::string>& words) {
    // A returned text is the refusal, and the parser puts the line number in front of it; nullopt
    // accepts the words.
    if (words.size() != 3) return std::string("a loadout is three words");
    return std::nullopt;
}

bool Read(const std::string& text, Replay& out, std::string& error) {
    return ParseReplay(text, kVersion, ThreeWords, out, error);
}

std::string TempFile() {
    return testfiles::Scratch("fw_replay", "recorder") + "/run.replay";
}

using testfiles::ReadAll;

}  // namespace

TEST(Replay, ReadsTheHeaderTheInputAndTheEnd) {
    Replay r;
    std::string error;
    ASSERT_TRUE(Read(Header() + "scene Test_Game\n"
                                "screen 1920 1080\n"
                                "25 pointer-down 640 200\n"
                                "25 pointer-up 640 200\n"
                                "47 key-down space  # a flap\n"
                                "3000 end\n",
                     r, error))
        << error;
    EXPECT_EQ(r.header.version, "0.1.0");
    EXPECT_EQ(r.header.seed, 48213907u);
    EXPECT_EQ(r.header.loadout, (std::vector<std::string>{"wooden", "straw-hat", "crossbow"}));
    EXPECT_EQ(r.header.scene, "Test_Game");
    EXPECT_EQ(r.header.screenWidth, 1920);
    EXPECT_EQ(r.header.screenHeight, 1080);
    // Four input lines but three actions: the end line is kept apart, in endFrame.
    ASSERT_EQ(r.script.actions.size(), 3u);
    EXPECT_EQ(r.script.actions[2].kind, Kind::KeyDown);
    EXPECT_EQ(r.script.actions[2].line, 10);  // the file's own line, header included
    ASSERT_TRUE(r.endFrame);
    EXPECT_EQ(*r.endFrame, 3000);

    // Scene and screen may be left out; so may the end.
    ASSERT_TRUE(Read(Header() + "0 key-down space\n", r, error)) << error;
    // The same Replay is read into again, so these also show that a successful read puts back
    // defaults instead of keeping the last file's scene, screen and end.
    EXPECT_EQ(r.header.scene, "MainMenu");
    EXPECT_EQ(r.header.screenWidth, 1280);
    EXPECT_FALSE(r.endFrame);
}

TEST(Replay, EveryLineEndReadsAlikeAndKeepsTheFilesLineNumbers) {
    // Five header lines, then the scene on 6 and the two actions on 7 and 8.
    std::string lf = Header() + "scene Test_Game\n25 pointer-down 640 200\n47 key-down space\n3000 end\n";
    // An editor's byte-order mark before the first line is skipped, as in a script.
    for (const char* end : {"\r\n", "\r", "\xEF\xBB\xBF"}) {
        // A first character of '\r' marks a line ending to try; otherwise the entry is the
        // byte-order mark, which goes in front once while the '\n' endings stay.
        std::string text = end[0] == '\r' ? "" : end;
        for (char c : lf) text += c == '\n' && end[0] == '\r' ? std::string(end) : std::string(1, c);
        Replay r;
        std::string error;
        ASSERT_TRUE(Read(text, r, error)) << error;
        EXPECT_EQ(r.header.scene, "Test_Game");
        ASSERT_EQ(r.script.actions.size(), 2u);
        EXPECT_EQ(r.script.actions[1].kind, Kind::KeyDown);
        EXPECT_EQ(r.script.actions[1].line, 8);
        ASSERT_TRUE(r.endFrame);
        EXPECT_EQ(*r.endFrame, 3000);
    }
}

TEST(Replay, AFileThatCannotBePlayedIsRefusedWithItsLineNamed) {
    struct Case {
        std::string text;
        // A part of the message, not the whole of it.
        const char* says;
    };
    const std::string h = Header();
    // Blank lines count towards the number, and a header that stops short is reported on the line
    // after its last. In the final case only the first byte-order mark is skipped, and the second
    // is quoted in escaped form. Its literal is split before "featherway" because a hex escape
    // swallows every hex digit that follows, and f is one.
    const Case cases[] = {
        {Header("0.0.9") + "0 key-down space\n", "line 3: recorded by featherway 0.0.9, this is featherway 0.1.0"},
        {h + "0 key-down space\n5 fly-away\n", "line 7: expected"},
        {h + "0 key-down space\n40 key-down space\n30 key-up space\n", "line 8: frame 30 comes after frame 40"},
        {"featherway-replay 1\nversion 0.1.0\nseed 5\n\n0 key-down space\n",
         "line 5: expected 'loadout <body> <hat> <launcher>' before the input"},
        {"featherway-replay 1\nversion 0.1.0\nseed 5\n", "line 4: the header ends without its 'loadout"},
        {"0 key-down space\n", "line 1: expected 'featherway-replay 1' first"},
        {"", "line 1: expected 'featherway-replay 1': the file is empty"},
        {"featherway-replay 2\n", "line 1: replay format 2, but this featherway reads format 1"},
        {h + "loadout feathered gadget-hat slingshot\n", "line 6: a second 'loadout' line"},
        {"featherway-replay 1\nversion 0.1.0\nseed 5\nloadout slingshot\n", "line 4: a loadout is three words"},
        {"featherway-replay 1\nversion 0.1.0\nseed -5\n", "line 3: expected 'seed <whole number>'"},
        {h + "screen 20 20\n", "line 6: expected 'screen <width> <height>'"},
        {h + "screen 16385 720\n", "line 6: expected 'screen <width> <height>' in pixels, 64 to 16384"},
        {h + "screen 1280 16385\n", "line 6: expected 'screen <width> <height>' in pixels, 64 to 16384"},
        {h + "screen 63 720\n", "line 6: expected 'screen <width> <height>' in pixels, 64 to 16384"},
        {h + "0 key-down space\nseed 4\n", "line 7: the header's 'seed' line comes after the input"},
        {h + "0 key-down space\n100 end\n101 key-up space\n", "line 8: input after the end line (line 7)"},
        // A run lasts at most 24 hours at 60 frames a second: a longer end would never stop.
        {h + "0 key-down space\n5184001 end\n", "line 7: expected '<frame> end' with a frame count from 0 to 5184000"},
        {h + "99999999999 end\n", "not '99999999999'"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "featherway-replay 1\n",
         "(read '\\xef\\xbb\\xbf"
         "featherway-replay 1')"},
    };
    for (const Case& c : cases) {
        Replay r;
        // A marker that differs from the seeds in the files, so a parser that filled the result
        // before finding the fault would be caught.
        r.header.seed = 1;
        std::string error;
        EXPECT_FALSE(Read(c.text, r, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << "said: " << error << "\nexpected: " << c.says;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // one line
        EXPECT_EQ(r.header.seed, 1u);                             // nothing taken from a refused file
    }
    // The largest and smallest screens are taken.
    for (const char* screen : {"screen 16384 16384\n", "screen 64 64\n"}) {
        Replay r;
        std::string error;
        EXPECT_TRUE(Read(h + screen, r, error)) << error;
        // Index 7 is the first digit after "screen ", which tells 16384 from 64.
        EXPECT_EQ(r.header.screenWidth, screen[7] == '1' ? 16384 : 64);
    }
}

TEST(Replay, TheLongestRunEndsAtItsLastFrame) {
    Replay r;
    std::string error;
    // 24 × 60 × 60 × 60 = 5184000 is itself allowed as the end; one more is refused in the cases
    // above.
    ASSERT_TRUE(Read(Header() + "5183999 key-down space\n5184000 end\n", r, error)) << error;
    EXPECT_EQ(*r.endFrame, 5184000);
}

TEST(Replay, AMessageQuotesAShortExcerptOfAHugeBadLine) {
    Replay r;
    std::string error;
    EXPECT_FALSE(Read("featherway-replay 1\nversion 0.1.0\nseed " + std::string(5'000'000, '7') + "x\n", r, error));
    // The excerpt keeps a failing test from printing millions of digits.
    EXPECT_NE(error.find("line 3: expected 'seed <whole number>'"), std::string::npos) << error.substr(0, 200);
    EXPECT_LT(error.size(), 200u);
}

TEST(Replay, TheRecorderWritesWhatIsFedFrameByFrameAndReadsBack) {
    Input::Reset();
    std::string path = TempFile();
    {
        ReplayRecorder rec;
        ReplayHeader h;
        h.version = kVersion;
        h.seed = 7;
        h.loadout = {"feathered", "gadget-hat", "slingshot"};
        h.scene = "Test_Game";
        std::string error;
        ASSERT_TRUE(rec.Open(path, h, error)) << error;
        // Stamps what is fed from now on with frame 3, so it has to come before the input of that
        // frame.
        rec.At(3);
        // The recorder is not handed these events; it picks them up as they are fed to Input.
        // 164.592 has no exact float, so the written digits must be enough to get the same float
        // back.
        Input::MouseButton(0, true, {352.25f, 164.592f});
        Input::MouseMove({300.1f, 150});
        Input::MouseButton(1, true, {301, 151});  // the other buttons only move the pointer
        rec.At(5);
        Input::MouseButton(0, false, {NAN, 2});  // lets go where the pointer is
        Input::KeyDown(Key::Space);
        // Space separates words in a replay line and # starts a comment, so neither can be written
        // as typed text. They and the newline are dropped, "7.5" stays whole, and the letters come
        // out one to a line.
        Input::TextTyped("7.5 enter\n#x");
        Input::TouchDown(2, {10, 20});
        // With no usable position, the touch ends where it was last seen, at 10 20.
        Input::TouchUp(2, {NAN, NAN});
        // Written as a single focus-lost line; no key-up line is added for the space key still
        // held.
        Input::FocusChanged(false);
        // A click by name does not come through Input, so the recorder is told directly.
        rec.Click("Button_Start");
        ASSERT_TRUE(rec.Finish(9));
    }
    Input::MouseButton(0, true, {1, 1});  // no longer recorded
    Input::Reset();
    std::string text = ReadAll(path);
    // The text is already in memory, and removing the file before the checks means a failing one
    // leaves nothing behind.
    std::remove(path.c_str());
    EXPECT_NE(text.find("3 pointer-down 352.25 164.592\n3 pointer-move 300.1 150\n3 pointer-move 301 151\n"
                        "5 pointer-up 301 151\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("5 type 7.5\n5 type e\n5 type n\n5 type t\n5 type e\n5 type r\n5 type x\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("5 touch-down 2 10 20\n5 touch-up 2 10 20\n5 focus-lost\n5 click Button_Start\n9 end\n"),
              std::string::npos)
        << text;

    Replay r;
    std::string error;
    ASSERT_TRUE(Read(text, r, error)) << error << "\n" << text;
    EXPECT_EQ(r.header.seed, 7u);
    EXPECT_EQ(r.header.scene, "Test_Game");
    EXPECT_EQ(*r.endFrame, 9);
    // Four pointer lines, one key, seven pieces of text, two touches, the lost focus and the click
    // make 16; the end is not an action.
    ASSERT_EQ(r.script.actions.size(), 16u);
    EXPECT_EQ(r.script.actions[0].position, (Vec2{352.25f, 164.592f}));  // exactly, through the text
    EXPECT_EQ(r.script.actions[15].kind, Kind::Click);
}

TEST(Replay, WhileTheFeedIsClosedThePlayersInputChangesNothing) {
    Input::Reset();
    int seen = 0;
    // Counts the events that get through, to show that refused input is not reported to the
    // observer either.
    Input::SetObserver([&](const Input::FedEvent&) { ++seen; });
    Input::SetFeedOpen(false);
    Input::KeyDown(Key::Space);
    Input::MouseButton(0, true, {5, 5});
    Input::TouchDown(1, {6, 6});
    Input::FocusChanged(false);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), (Vec2{0, 0}));
    // The lost focus was refused like the rest, so Input still has the focus it had after the
    // reset.
    EXPECT_TRUE(Input::HasFocus());
    EXPECT_EQ(seen, 0);
    Input::SetFeedOpen(true);
    Input::KeyDown(Key::Space);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(seen, 1);
    // The observer holds a reference to the local seen, so it must be removed before this function
    // returns.
    Input::SetObserver(nullptr);
    Input::Reset();
}

/*
 * Parses lists of arguments and checks either the options that come out or the words of the
 * refusal left in `err`. Longer checks are tables of rows run through a loop. One such table is
 * tied to the program's own option table, so an option added there fails here until it has a row,
 * and the help text and the README are held to the same table. Challenge texts come from
 * Write_Challenge rather than from literals, so they follow its format. One test stands apart and
 * reads a world's state dump back as JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"
#include "game/run/Challenge.h"
#include "tests/support/Files.h"

using app::ParseCommandLine;

TEST(CommandLine, ReadsTheRunnerOptions) {
    std::string err;
    auto o = ParseCommandLine({"--headless", "--scene", "Test_Game", "--seed", "7", "--frames", "120", "--dump-state",
                               "out.json", "--size", "800x600"},
                              err);
    // A failed ASSERT leaves the test at once, which keeps the lines below from reading an empty
    // result.
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "Test_Game");
    EXPECT_EQ(*o->seed, 7u);
    EXPECT_EQ(*o->frames, 120);
    EXPECT_EQ(o->dumpState, "out.json");
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);
    // A second list, because a screenshot is refused together with --headless and needs --frames
    // above zero.
    auto shot = ParseCommandLine(
        {"--script", "s.txt", "--screenshot", "out.png", "--frames", "30", "--fullscreen", "--save", "kept.json"}, err);
    ASSERT_TRUE(shot) << err;
    EXPECT_EQ(shot->script, "s.txt");
    EXPECT_EQ(shot->save, "kept.json");
    EXPECT_EQ(shot->screenshot, "out.png");
    EXPECT_TRUE(shot->fullscreen);
    auto longest = ParseCommandLine({"--frames", "5184000"}, err);  // 24 hours at 60 frames a second
    ASSERT_TRUE(longest) << err;
    EXPECT_EQ(*longest->frames, 5184000);
    // No arguments at all is a valid command line, so an empty list has to give defaults and not a
    // refusal.
    auto d = ParseCommandLine({}, err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->scene, "MainMenu");
    EXPECT_FALSE(d->headless);
    EXPECT_EQ(d->save, "");
}

TEST(CommandLine, FrameTimeIsSecondsOrAFractionWithinASaneRange) {
    struct Case {
        std::vector<std::string> args;
        float seconds;  // 0: refused
    } cases[] = {
        {{"--headless", "--frame-time", "1/120"}, 1 / 120.0f},
        {{"--headless", "--frame-time", "0.0125"}, 0.0125f},
        {{"--screenshot", "a.png", "--frames", "3", "--frame-time", "1/144"}, 1 / 144.0f},
        {{"--headless", "--frame-time", "0.25"}, 0.25f},
        {{"--headless", "--frame-time", "0"}, 0},
        {{"--headless", "--frame-time", "-1/60"}, 0},
        {{"--headless", "--frame-time", "1/0"}, 0},
        {{"--headless", "--frame-time", "0.0005"}, 0},
        {{"--headless", "--frame-time", "2"}, 0},
        {{"--headless", "--frame-time", "nan"}, 0},
        {{"--headless", "--frame-time", "1/sixty"}, 0},
        {{"--headless", "--frame-time"}, 0},
        {{"--frame-time", "1/120"}, 0},  // the window measures its own frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string err;
        auto o = ParseCommandLine(c.args, err);
        // Exact comparison works here, as the refused rows hold a literal 0 and nothing was
        // computed.
        if (c.seconds == 0) {
            EXPECT_FALSE(o);
            // The message must name the option, so a refusal on account of another argument in the
            // row does not pass.
            EXPECT_NE(err.find("--frame-time"), std::string::npos) << err;
        } else {
            ASSERT_TRUE(o) << err;
            // Allows four units in the last place, so the parser may round 1/144 a little
            // differently from the table's division.
            EXPECT_FLOAT_EQ(*o->frameTime, c.seconds);
        }
    }
    std::string err;
    // `frameTime` stays empty rather than holding 1/60, so a reader can tell an unset option from
    // one set to that value.
    EXPECT_FALSE(ParseCommandLine({"--headless"}, err)->frameTime) << "1/60 unless set";
}

// 9223372036854775808 is 2^63, one more than a signed 64-bit number holds; it must be refused as
// out of range just like 5184001, not wrap to a negative count. The argument of 100000 dashes must
// come back shortened, since its message has to stay below 200 characters.
TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "-3"}, "from 0 to 5184000"},
        {{"--frames", "5184001"}, "from 0 to 5184000"},
        {{"--frames", "9223372036854775808"}, "from 0 to 5184000"},
        {{"--seed", "x"}, "--seed needs a whole number, not 'x'"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{std::string(100000, '-')}, "...' (see --help)"},
        {{"--size", "12"}, "--size needs WIDTHxHEIGHT"},
        {{"--script"}, "--script needs a file name"},
        {{"--script", ""}, "--script needs a file name, not an empty one"},
        {{"--save"}, "--save needs a file name"},
        {{"--save", ""}, "--save needs a file name, not an empty one"},
        {{"--dump-state", ""}, "--dump-state needs a file name, not an empty one"},
        {{"--screenshot", ""}, "--screenshot needs a file name, not an empty one"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames N"},
        {{"--headless", "--screenshot", "a.png", "--frames", "5"}, "the headless runner draws nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // Fresh for each row, so that a refusal that writes nothing cannot pass on the message of
        // the row before.
        std::string err;
        EXPECT_FALSE(ParseCommandLine(c.args, err));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_LT(err.size(), 200u);
    }
}

TEST(CommandLine, ReadsThePilotReplayAndReportOptions) {
    std::string err;
    auto o = ParseCommandLine({"--autoplay", "human", "--loadout", "wooden,crossbow", "--record", "run.txt"}, err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->autoplay);
    EXPECT_TRUE(o->humanPilot);
    EXPECT_EQ(o->loadout, (std::vector<std::string>{"wooden", "crossbow"}));
    EXPECT_EQ(o->record, "run.txt");
    // The word after --autoplay is optional: --headless must be read here as an option of its own,
    // not taken as the kind of pilot.
    auto plain = ParseCommandLine({"--autoplay", "--headless"}, err);
    ASSERT_TRUE(plain) << err;
    EXPECT_FALSE(plain->humanPilot);
    EXPECT_TRUE(plain->headless);
    auto report = ParseCommandLine({"--balance", "300", "--jobs", "4", "--report", "out"}, err);
    ASSERT_TRUE(report) << err;
    EXPECT_EQ(report->balance, 300);
    EXPECT_EQ(report->jobs, 4);
    EXPECT_EQ(report->report, "out");
    // --headless and --dump-state may join a replay, unlike the options that would decide the run
    // itself, which the next test refuses.
    auto replay = ParseCommandLine({"--replay", "run.txt", "--headless", "--dump-state", "d.json"}, err);
    ASSERT_TRUE(replay) << err;
    EXPECT_EQ(replay->replay, "run.txt");
}

// The rows without --replay are refusals of their own: an unknown item, a list that is only a
// comma and so names no item, a count of zero, and a seed beside --balance, which runs its own
// seeds.
TEST(CommandLine, AReplayTakesNothingThatItSetsItself) {
    for (auto args : std::vector<std::vector<std::string>>{{"--replay", "r.txt", "--seed", "3"},
                                                           {"--replay", "r.txt", "--autoplay"},
                                                           {"--replay", "r.txt", "--script", "s.txt"},
                                                           {"--replay", "r.txt", "--loadout", "crossbow"},
                                                           {"--loadout", "catapult"},
                                                           {"--loadout", ","},
                                                           {"--balance", "0"},
                                                           {"--balance", "10", "--seed", "2"}}) {
        std::string err;
        // The message reads `args[1]`, so every row needs at least two arguments.
        EXPECT_FALSE(ParseCommandLine(args, err)) << args[0] << " " << args[1];
        // Any reason will do here; the wording of refusals is matched in the other tables.
        EXPECT_FALSE(err.empty());
    }
}

// A friend's run as the command line takes it.
const std::string& Good_Challenge() {
    // Built at the first call and kept for the rest of the program, so the reference stays valid
    // and each call gives the same text. It is a function because the --challenge row checks its
    // result through a lambda that cannot capture a local string.
    static const std::string text = [] {
        Challenge c;
        c.seed = 318845177;
        c.score = 951;
        c.ghost.points = {{14.21f, 0.61f}, {14.71f, 0.98f}};
        return Write_Challenge(c);
    }();
    return text;
}

// Each option at the edges of what it takes: the last value it accepts and the first it refuses. Every option of
// the table has its rows here; one added without them fails the last check.
TEST(CommandLine, EveryOptionTakesItsBoundsAndRefusesBeyond) {
    struct Case {
        std::vector<std::string> args;
        const char* refusal;  // nullptr: accepted
        // Called without a null check on accepted rows, so a row whose `refusal` is nullptr must
        // give it. Being a plain function pointer, it takes only lambdas that capture nothing.
        bool (*holds)(const app::Options&) = nullptr;
    };
    using O = app::Options;
    // Each row puts the option it covers first, as only `args[0]` is counted below. Partners that
    // an option needs follow it, so that only the value is in question: 0.00099 has --headless
    // beside it and is refused for its range alone. The refused sizes break one side at a time,
    // 63x720 and then 1280x63. 18446744073709551615 is 2^64 - 1, the largest seed. The long
    // challenge is padded by 4001 less its own length, which makes it exactly 4001 characters.
    const Case cases[] = {
        {{"--help"}, nullptr, [](const O& o) { return o.help; }},
        {{"-h"}, nullptr, [](const O& o) { return o.help; }},
        {{"--version"}, nullptr, [](const O& o) { return o.version; }},
        {{"--headless"}, nullptr, [](const O& o) { return o.headless; }},
        {{"--fullscreen"}, nullptr, [](const O& o) { return o.fullscreen; }},
        {{"--list-sounds"}, nullptr, [](const O& o) { return o.listSounds; }},
        {{"--scene", "Flight_Test"}, nullptr, [](const O& o) { return o.scene == "Flight_Test"; }},
        {{"--scene"}, "--scene needs a scene name"},
        {{"--seed", "18446744073709551615"}, nullptr, [](const O& o) { return *o.seed == 18446744073709551615u; }},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--frames", "0"}, nullptr, [](const O& o) { return *o.frames == 0; }},
        {{"--frames", "5184000"}, nullptr, [](const O& o) { return *o.frames == 5184000; }},
        {{"--frames", "5184001"}, "--frames needs a whole number from 0 to 5184000"},
        {{"--frames", "-1"}, "--frames needs a whole number from 0 to 5184000"},
        {{"--frame-time", "0.001", "--headless"}, nullptr, [](const O& o) { return *o.frameTime == 0.001f; }},
        {{"--frame-time", "1/4", "--headless"}, nullptr, [](const O& o) { return *o.frameTime == 0.25f; }},
        {{"--frame-time", "0.00099", "--headless"}, "--frame-time needs seconds from 0.001 to 0.25"},
        {{"--frame-time", "0.2501", "--headless"}, "--frame-time needs seconds from 0.001 to 0.25"},
        {{"--script", "a b.txt"}, nullptr, [](const O& o) { return o.script == "a b.txt"; }},
        {{"--script", ""}, "--script needs a file name, not an empty one"},
        {{"--dump-state", "-"}, nullptr, [](const O& o) { return o.dumpState == "-"; }},
        {{"--dump-state"}, "--dump-state needs a file name"},
        {{"--screenshot", "s.png", "--frames", "1"}, nullptr, [](const O& o) { return o.screenshot == "s.png"; }},
        {{"--screenshot", "", "--frames", "1"}, "--screenshot needs a file name, not an empty one"},
        {{"--size", "64x64"}, nullptr, [](const O& o) { return o.width == 64 && o.height == 64; }},
        {{"--size", "16384x16384"}, nullptr, [](const O& o) { return o.width == 16384 && o.height == 16384; }},
        {{"--size", "63x720"}, "--size needs WIDTHxHEIGHT from 64x64 to 16384x16384"},
        {{"--size", "1280x63"}, "--size needs WIDTHxHEIGHT from 64x64 to 16384x16384"},
        {{"--size", "16385x720"}, "--size needs WIDTHxHEIGHT from 64x64 to 16384x16384"},
        {{"--size", "1280x16385"}, "--size needs WIDTHxHEIGHT from 64x64 to 16384x16384"},
        {{"--size", "1280x"}, "--size needs WIDTHxHEIGHT"},
        {{"--save", "kept.json"}, nullptr, [](const O& o) { return o.save == "kept.json"; }},
        {{"--save", ""}, "--save needs a file name, not an empty one"},
        {{"--autoplay"}, nullptr, [](const O& o) { return o.autoplay && !o.humanPilot; }},
        {{"--autoplay", "human"}, nullptr, [](const O& o) { return o.autoplay && o.humanPilot; }},
        {{"--autoplay", "perfect", "--headless"}, nullptr, [](const O& o) { return !o.humanPilot && o.headless; }},
        {{"--autoplay", "Human"}, "unknown option 'Human'"},
        {{"--loadout", "feathered,gadget-hat,bomb-thrower"}, nullptr, [](const O& o) { return o.loadout.size() == 3; }},
        {{"--loadout", ",,"}, "--loadout: needs a body, hat or launcher"},
        {{"--loadout", "wooden,catapult"}, "--loadout: "},
        {{"--record", "run.txt"}, nullptr, [](const O& o) { return o.record == "run.txt"; }},
        {{"--record"}, "--record needs a file name"},
        {{"--record", ""}, "--record needs a file name, not an empty one"},
        // A replay plays at 1/60 s: a run recorded at another frame time would go another way.
        {{"--record", "r.txt", "--headless", "--frame-time", "0.01"}, "it does not go with --frame-time"},
        {{"--replay", ""}, "--replay needs a file name, not an empty one"},
        {{"--replay", "run.txt"}, nullptr, [](const O& o) { return o.replay == "run.txt"; }},
        {{"--replay"}, "--replay needs a replay file"},
        {{"--balance", "1"}, nullptr, [](const O& o) { return o.balance == 1; }},
        {{"--balance", "100000"}, nullptr, [](const O& o) { return o.balance == 100000; }},
        {{"--balance", "100001"}, "--balance needs a whole number from 1 to 100000"},
        {{"--balance", "0"}, "--balance needs a whole number from 1 to 100000"},
        {{"--jobs", "100000"}, nullptr, [](const O& o) { return o.jobs == 100000; }},
        {{"--jobs", "100001"}, "--jobs needs a whole number from 1 to 100000"},
        {{"--jobs", "0"}, "--jobs needs a whole number from 1 to 100000"},
        {{"--first-seed", "5000", "--balance", "300"}, nullptr, [](const O& o) { return o.firstSeed == 5000; }},
        {{"--first-seed", "0", "--balance", "3"}, "--first-seed needs a whole number from 1 to 100000"},
        {{"--first-seed", "5000"}, "--first-seed says where --balance starts its seeds; it needs --balance"},
        {{"--report", "out"}, nullptr, [](const O& o) { return o.report == "out"; }},
        {{"--report"}, "--report needs a folder"},
        {{"--play-sound", "coin"}, nullptr, [](const O& o) { return o.playSound == "coin"; }},
        {{"--play-sound"}, "--play-sound needs a sound's name"},
        {{"--export-sounds", "out"}, nullptr, [](const O& o) { return o.exportSounds == "out"; }},
        {{"--export-sounds", ""}, "--export-sounds needs a folder, not an empty name"},
        {{"--export-sounds"}, "--export-sounds needs a folder"},
        {{"--lang", "en"}, nullptr, [](const O& o) { return o.lang == "en"; }},
        {{"--lang", "fr"}, "--lang takes zh (Chinese) or en (English), not 'fr'"},
        {{"--lang"}, "--lang needs zh or en"},
        {{"--daily", "2000-01-01"},
         nullptr,
         [](const O& o) { return o.daily == "2000-01-01" && o.scene == "Test_Game"; }},
        {{"--daily", "1999-12-31"}, "--daily needs a date written YYYY-MM-DD"},
        {{"--challenge", Good_Challenge()}, nullptr, [](const O& o) { return o.challenge == Good_Challenge(); }},
        {{"--challenge", Good_Challenge() + std::string(4001 - Good_Challenge().size(), 'A')}, "it is too long"},
        {{"--print-challenge"}, nullptr, [](const O& o) { return o.printChallenge; }},
        // Options that do not go together.
        {{"--replay", "r.txt", "--save", "kept.json"}, "it does not go with --save"},
        {{"--replay", "r.txt", "--frame-time", "1/60", "--headless"}, "it does not go with --frame-time"},
        {{"--record", "r.txt", "--save", "kept.json"}, "it does not go with --save"},
        {{"--balance", "3", "--script", "s.txt"}, "--balance runs its own seeds"},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        // The trace shows the whole row, as several rows share an option and differ only in its
        // value.
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        std::string err;
        auto o = ParseCommandLine(c.args, err);
        if (c.refusal) {
            EXPECT_FALSE(o);
            EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
        } else {
            // Ends the whole test and not just the row: the rows after it and the coverage check
            // do not run once this fails.
            ASSERT_TRUE(o) << err;
            EXPECT_TRUE(c.holds(*o));
        }
        // Accepted and refused rows count alike, so the check below proves that an option has a
        // row, not that both its bounds are covered.
        covered.insert(c.args[0]);
    }
    for (const app::OptionRow& row : app::OptionTable())
        EXPECT_TRUE(covered.count(std::string(row.name))) << row.name << " has no row here";
}

TEST(CommandLine, HelpAndReadmeListEveryOptionOfTheTable) {
    std::string help = app::HelpText();
    for (const app::OptionRow& row : app::OptionTable()) {
        // Two spaces before the name and one after tie the match to a whole name at the start of
        // its entry. A name in running text after a single space, or the beginning of a longer
        // name, does not count.
        std::string line = "  " + std::string(row.name);
        EXPECT_NE(help.find(line + " "), std::string::npos) << row.name;
    }
    // The path is joined at compile time, so FW_SOURCE_ROOT has to be defined as a quoted string.
    std::string readme = testfiles::ReadAll(FW_SOURCE_ROOT "/README.md");
    // The opening mark includes its line break and the closing one does not, so the text between
    // starts at the table's first line and keeps its last line break. With the opening mark at 100
    // and the closing one at 600, it is the 600 - 100 - 17 = 483 characters from 117 on.
    const std::string open = "<!-- options -->\n", close = "<!-- /options -->";
    size_t from = readme.find(open), to = readme.find(close);
    // Order matters as much as presence: with `to` before `from`, the unsigned length below would
    // wrap round and take the text to its end.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << "README.md marks its table";
    EXPECT_EQ(readme.substr(from + open.size(), to - from - open.size()), app::OptionsMarkdown())
        << "README.md's table of options differs from the command line's; put this between its marks:\n"
        << app::OptionsMarkdown();
}

TEST(Dump, CarriesSceneFrameTimeAndLog) {
    fw::World w;
    w.RegisterScene("S", [](fw::World& world) { world.Create("x"); });
    w.LoadSceneNow("S");
    // The dump must hold this entry alone, so neither loading the scene nor the frame may add one
    // of its own.
    fw::Log::Info("hello");
    // Set before the frame, so that its 0.1 s count as 0.1 × 0.5 = 0.05 s of the world's time,
    // while the frame counter still goes up by one.
    w.SetTimeScale(0.5f);
    w.Frame(0.1f);
    auto j = nlohmann::json::parse(app::DumpState(w));
    EXPECT_EQ(j["scene"], "S");
    EXPECT_EQ(j["frame"], 1);
    // 0.1f is not exactly 0.1, hence the tolerance; the scale 0.5 is exact in binary and can be
    // compared as it is.
    EXPECT_NEAR(j["time"].get<double>(), 0.05, 1e-6);
    EXPECT_EQ(j["time_scale"], 0.5);
    ASSERT_EQ(j["log"].size(), 1u);
    EXPECT_EQ(j["log"][0]["text"], "hello");
}

TEST(CommandLine, ADayOrAChallengeNamesTheCourseAndOpensTheRunScene) {
    Challenge c;
    c.seed = 318845177;
    c.shooter_id = 1;
    c.score = 951;
    c.ghost.points = {{14.21f, 0.61f}, {14.71f, 0.98f}};
    std::string text = Write_Challenge(c);
    std::string err;
    // No --scene is given: the day alone moves the scene from the default MainMenu to Test_Game.
    auto day = ParseCommandLine({"--daily", "2026-12-31", "--autoplay"}, err);
    ASSERT_TRUE(day) << err;
    EXPECT_EQ(day->daily, "2026-12-31");
    EXPECT_EQ(day->scene, "Test_Game");
    // An explicit --scene, here after --challenge, is kept instead of the run scene.
    auto friendly = ParseCommandLine({"--challenge", text, "--print-challenge", "--scene", "MainMenu"}, err);
    ASSERT_TRUE(friendly) << err;
    EXPECT_EQ(friendly->challenge, text);
    EXPECT_TRUE(friendly->printChallenge);
    EXPECT_EQ(friendly->scene, "MainMenu");

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // 2026-02-29 is well formed but no such day exists, as 2026 is not a leap year. The challenge
    // rows each spoil the good text in one way: the last three characters cut off, the first four
    // replaced by another version's mark, 4000 characters added, or a control character put in
    // after the first nine. The message counts from one, so that last one is reported at 10.
    const Case cases[] = {
        {{"--daily"}, "--daily needs a date"},
        {{"--daily", "2026-02-29"}, "YYYY-MM-DD (from 2000), such as 2026-12-31, not '2026-02-29'"},
        {{"--daily", "31.12.2026"}, "not '31.12.2026'"},
        {{"--challenge", text.substr(0, text.size() - 3)}, "is refused: it is damaged"},
        {{"--challenge", "fw7." + text.substr(4)}, "is refused: it comes from another version"},
        {{"--challenge", text + std::string(4000, 'A')}, "is refused: it is too long"},
        {{"--challenge", text.substr(0, 9) + "\x01" + text.substr(9)}, "no challenge has (\\x01 at 10)"},
        {{"--daily", "2026-12-31", "--seed", "5"}, "--daily names the course; it does not go with --seed"},
        {{"--challenge", text, "--loadout", "crossbow"}, "--challenge names the course; it does not go with --loadout"},
        {{"--daily", "2026-12-31", "--challenge", text}, "it does not go with --challenge"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.says);
        // `err` is shared by the rows and may still hold the last message, but each row looks for
        // different words, so an old message does not satisfy the next row.
        EXPECT_FALSE(ParseCommandLine(k.args, err));
        EXPECT_NE(err.find(k.says), std::string::npos) << err;
        // Far below the length of the overlong challenge, so a message cannot quote such an
        // argument whole.
        EXPECT_LT(err.size(), 300u);
        // A refusal stays on one line; the control character in the table is shown as an escape
        // and not passed through.
        EXPECT_EQ(err.find('\n'), std::string::npos);
    }
}

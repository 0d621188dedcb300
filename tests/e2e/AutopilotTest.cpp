// The pilot, replays and the balance report through the featherway program, as a player or a developer runs them.
#include <gtest/gtest.h>

#include "Headless.h"

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Flight {
    const char* loadout;
    int seed;
    const char* pilot = "";  // "human" for the human-like pilot
    long long frames = 6800;
    // The run's pinned state dump (FNV-1a 64 of its bytes, in hex), or null.
    const char* pinned = nullptr;
    // A sound the run must make: where no way is clear, the pilot uses a skill (the rampage's rush of air).
    const char* sound = nullptr;
};

std::string Command(const Flight& f) {
    return std::string("--headless --scene Test_Game --autoplay") + (*f.pilot ? " " : "") + f.pilot + " --seed " +
           std::to_string(f.seed) + " --loadout " + f.loadout + " --frames " + std::to_string(f.frames);
}

// A run's dump to the byte: a seeded physics world's fingerprint.
std::string Fingerprint(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Flies each run headless, all at once; each run's dump as text.
std::vector<std::string> Fly(const std::vector<Flight>& flights) {
    std::string script = "(";
    std::vector<std::string> dumps;
    for (size_t i = 0; i < flights.size(); ++i) {
        const Flight& f = flights[i];
        dumps.push_back(e2e::Temp("pilot_" + std::to_string(i) + "_" + f.loadout + std::to_string(f.seed) + ".json"));
        script += e2e::Featherway() + " " + Command(f) + " --dump-state " + dumps.back() + " 2>/dev/null & ";
    }
    script += "wait)";
    std::system(script.c_str());
    std::vector<std::string> out;
    for (const std::string& d : dumps) {
        out.push_back(e2e::ReadAll(d));
        std::remove(d.c_str());
    }
    return out;
}

// A pinned run leaves the same dump to the byte; a change that alters play shows here, and a change meant to
// alter play pins the new fingerprint.
void ExpectPinned(const Flight& f, const std::string& dump) {
    if (!f.pinned) return;
    std::string now = Fingerprint(dump);
    if (now == f.pinned) return;
    std::string kept = e2e::Temp(std::string("pinned_") + f.pilot + f.loadout + ".json");
    e2e::Write(kept, dump);
    ADD_FAILURE() << "the pinned run `featherway " << Command(f) << "` left another state dump: fingerprint " << now
                  << ", pinned " << f.pinned << " (its dump is kept in " << kept
                  << ").\nIf the change means to alter play, pin \"" << now
                  << "\" for this run in tests/e2e/AutopilotTest.cpp and say why in the commit message; if not, "
                     "compare the dump with main's (the same command with --dump-state FILE on each build).";
}

void ExpectWins(const std::vector<Flight>& flights) {
    auto dumps = Fly(flights);
    for (size_t i = 0; i < flights.size(); ++i) {
        SCOPED_TRACE(Command(flights[i]));
        nlohmann::json d = nlohmann::json::parse(dumps[i], nullptr, false);
        ASSERT_TRUE(!d.is_discarded() && d.contains("end_panel"));
        EXPECT_EQ(d["end_panel"]["variant"], "win");
        EXPECT_EQ(d["end_panel"]["seed_text"], "种子 " + std::to_string(flights[i].seed));
        EXPECT_EQ(d["run"]["phase"], "end");
        ExpectPinned(flights[i], dumps[i]);
        if (const char* sound = flights[i].sound) {
            bool made = false;
            for (const auto& s : d["sounds"]) made = made || s["name"] == sound;
            EXPECT_TRUE(made) << "no " << sound;
        }
    }
}

}  // namespace

// One run of each launcher is pinned.
TEST(Autopilot, WinsFixedSeedsWithTheSlingshot) {
    ExpectWins({{"slingshot", 3, "", 6800, "1de6ebba29b6c212"},
                {"slingshot,wooden,straw-hat", 11},
                {"slingshot,gadget-hat", 40}});
}

TEST(Autopilot, WinsFixedSeedsWithTheCrossbow) {
    ExpectWins({{"crossbow", 5, "", 6800, "7717c0b3298e309f"},
                {"crossbow,wooden", 26},
                {"crossbow,straw-hat", 151},
                {"crossbow", 54, "", 6800, nullptr, "通用-破风声"}});
}

TEST(Autopilot, WinsFixedSeedsWithTheBombThrower) {
    ExpectWins({{"bomb-thrower", 7, "", 6800, "fd53651321809eb2"},
                {"bomb-thrower,wooden", 86},
                {"bomb-thrower,straw-hat", 190}});
}

// The human-like pilot's first minute with each launcher, pinned too: its late looks and uneven taps included.
TEST(Autopilot, TheHumanLikePilotFliesItsPinnedRuns) {
    const std::vector<Flight> flights = {{"slingshot,wooden", 3, "human", 3600, "35807c608e4b3437"},
                                         {"crossbow", 3, "human", 3600, "46038b7ee967fbf8"},
                                         {"bomb-thrower,straw-hat", 3, "human", 3600, "5b2563fa73816586"}};
    auto dumps = Fly(flights);
    for (size_t i = 0; i < flights.size(); ++i) {
        SCOPED_TRACE(Command(flights[i]));
        ASSERT_FALSE(dumps[i].empty());
        ExpectPinned(flights[i], dumps[i]);
    }
}

// The centre of a button the dump lays out, as a script's " <id> <x> <y>" for a finger; empty when there is none.
std::string FingerOn(const nlohmann::json& dump, const char* button, int finger = 1) {
    for (const auto& b : dump["layout"]["buttons"])
        if (b["name"] == button)
            return " " + std::to_string(finger) + " " +
                   std::to_string(b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2) + " " +
                   std::to_string(b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2) + "\n";
    return {};
}

// The run paused as the pilot presses or holds: by a lost focus (the page hidden) just as it presses, or by the
// player's second finger on the pause button while the pilot pulls. The run waits behind the pause panel, and the
// player's finger on its resume button is heard, not hidden behind a press of the pilot's that time, standing
// still, would never let go of.
TEST(Autopilot, APauseAsThePilotPressesLeavesThePausePanelToThePlayersTap) {
    int paused = 0;
    for (const char* loadout : {"slingshot,feathered", "crossbow,wooden"}) {
        const std::string options = std::string("--scene Test_Game --autoplay --seed 5 --loadout ") + loadout;
        // Where the pilot presses in an undisturbed run (the frame before is when it decides to), and where the
        // pause button is.
        std::string rec = e2e::Temp("presses.replay");
        nlohmann::json flying = e2e::RunTo("", 240, options + " --record " + rec);
        std::istringstream lines(e2e::ReadAll(rec));
        std::remove(rec.c_str());
        std::vector<long long> downs;
        for (std::string line; std::getline(lines, line);) {
            long long frame = 0;
            char kind[32] = {};
            if (std::sscanf(line.c_str(), "%lld %31s", &frame, kind) == 2 && std::string(kind) == "pointer-down" &&
                frame > 30 && downs.size() < 2)
                downs.push_back(frame);
        }
        ASSERT_FALSE(downs.empty()) << loadout;
        const std::string pause = FingerOn(flying, "ButtonSetting", 2), elsewhere = " 1 640 360\n";
        ASSERT_FALSE(pause.empty()) << flying["layout"].dump();
        for (long long down : downs) {
            auto at = [&](int after) { return std::to_string(down + after); };
            for (const std::string& cause : {at(-1) + " focus-lost\n" + at(-1) + " focus-gained\n",
                                             at(3) + " touch-down" + elsewhere + at(5) + " touch-down" + pause + at(9) +
                                                 " touch-up" + pause + at(11) + " touch-up" + elsewhere}) {
                SCOPED_TRACE(std::string(loadout) + ":\n" + cause);
                nlohmann::json held = e2e::RunTo(cause, down + 20, options);
                ASSERT_TRUE(held.is_object());
                if (held["time_scale"] != 0) continue;  // not paused where nothing moves yet
                ++paused;
                const std::string resume = FingerOn(held, "Button_返回游戏");
                ASSERT_FALSE(resume.empty()) << held["layout"].dump();
                nlohmann::json back = e2e::RunTo(cause + std::to_string(down + 20) + " touch-down" + resume +
                                                     std::to_string(down + 24) + " touch-up" + resume,
                                                 down + 30, options);
                ASSERT_TRUE(back.is_object());
                EXPECT_EQ(back["time_scale"], 1) << back["pointer"].dump();
                EXPECT_GT(back["pointer"]["presses"].get<int>(), held["pointer"]["presses"].get<int>());
            }
        }
    }
    EXPECT_GT(paused, 0);  // some came where a run pauses
}

TEST(Course, OneSeedIsOneCourseHoweverItIsFlown) {
    // Three ways through seed 40: the pilot, the human-like pilot's late and uneven taps, and the bomb thrower's
    // eight smashes with another body. What is placed must agree as far as each run got.
    std::vector<nlohmann::json> dumps;
    for (const std::string& text : Fly({{"slingshot", 40}, {"slingshot", 40, "human"}, {"bomb-thrower,wooden", 40}}))
        dumps.push_back(nlohmann::json::parse(text, nullptr, false));
    ASSERT_EQ(dumps[0]["end_panel"]["variant"], "win");
    for (const char* list : {"placed", "pickups_placed"}) {
        const nlohmann::json& whole = dumps[0]["course"][list];
        ASSERT_GT(whole.size(), 30u) << list;
        EXPECT_GT(whole.back()["x"].get<double>(), dumps[0]["run"]["max_length"].get<double>() - 50) << list;
        for (size_t i = 1; i < dumps.size(); ++i) {
            const nlohmann::json& other = dumps[i]["course"][list];
            ASSERT_GT(other.size(), 10u) << list << " run " << i;
            size_t common = std::min(whole.size(), other.size());
            for (size_t k = 0; k < common; ++k) ASSERT_EQ(whole[k], other[k]) << list << " run " << i << " #" << k;
        }
    }
}

TEST(Replay, ARecordedRunPlaysBackToTheSameDump) {
    // The human-like pilot, with its own late reactions and uneven taps, from the main menu on.
    std::string rec = e2e::Temp("run.replay"), a = e2e::Temp("recorded.json"), b = e2e::Temp("replayed.json");
    // Parts may be given in any order; the recording lists them as body, hat, launcher, so
    // "crossbow,wooden" becomes "wooden gadget-hat crossbow".
    ASSERT_EQ(e2e::Run("--headless --autoplay human --seed 9 --loadout crossbow,wooden --frames 1500 --record " + rec +
                       " --dump-state " + a),
              0);
    std::string text = e2e::ReadAll(rec);
    EXPECT_EQ(text.rfind("# featherway replay", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\nseed 9\nloadout wooden gadget-hat crossbow\nscene MainMenu\nscreen 1280 720\n"),
              std::string::npos);
    EXPECT_NE(text.find(" key-down space\n"), std::string::npos);
    EXPECT_NE(text.find("\n1500 end\n"), std::string::npos);
    // Neither seed, loadout nor frame count is passed: the replay has to take them from the
    // recording.
    ASSERT_EQ(e2e::Run("--headless --replay " + rec + " --dump-state " + b), 0);
    std::string recorded = e2e::ReadAll(a), replayed = e2e::ReadAll(b);
    std::remove(a.c_str());
    std::remove(b.c_str());
    std::remove(rec.c_str());
    // Two empty dumps would compare equal and prove nothing.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded, replayed);
    auto d = nlohmann::json::parse(recorded);
    EXPECT_EQ(d["frame"], 1500);
    EXPECT_EQ(d["launcher"]["kind"], "crossbow");
    // Shows that the 1500 frames got past the menu and the launch, so the comparison covers real
    // play.
    EXPECT_TRUE(d["launcher"]["thrown"].get<bool>());
}

TEST(Replay, AFileFromAnotherVersionOrMalformedIsRefusedWithOneLine) {
    std::string rec = e2e::Temp("bad.replay");
    struct Case {
        std::string text;
        const char* says;
    };
    const std::string head = "featherway-replay 1\nversion 0.2.0\nseed 4\n";
    const Case cases[] = {
        {"featherway-replay 1\nversion 0.0.1\nseed 4\nloadout feathered gadget-hat slingshot\n",
         "line 2: recorded by featherway 0.0.1"},
        {head + "0 key-down space\n", "line 4: expected 'loadout <body> <hat> <launcher>' before the input"},
        {head + "loadout feathered gadget-hat slingshot\n9 key-down space\n3 key-up space\n",
         "line 6: frame 3 comes after frame 9"},
        {head + "loadout feathered gadget-hat catapult\n", "line 4: 'catapult' is no part of a loadout"},
        {head + "loadout feathered gadget-hat slingshot\n9 flap\n", "line 5: expected"},
        {head + "loadout feathered gadget-hat slingshot\n5184001 end\n", "line 5: expected '<frame> end' with a frame"},
        {head + "loadout feathered gadget-hat \x1b[31m" + std::string(5000, 'x') + "\n",
         "line 4: '\\x1b[31mxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is no part of a loadout"},
    };
    for (const Case& c : cases) {
        e2e::Write(rec, c.text);
        std::string said;
        EXPECT_EQ(e2e::Run("--headless --replay " + rec, &said), 2) << c.text;
        EXPECT_NE(said.find("featherway: replay " + rec + " " + c.says), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
    }
    std::remove(rec.c_str());
    std::string said;
    EXPECT_EQ(e2e::Run("--headless --replay " + e2e::Temp("none.replay"), &said), 2);
    EXPECT_NE(said.find("cannot read the replay"), std::string::npos) << said;

    // A name with a line end in it is named on the one line, escaped.
    std::string odd = e2e::Temp("two\nlines.replay");
    e2e::Write(odd, head);
    EXPECT_EQ(e2e::Run("--headless --replay '" + odd + "'", &said), 2);
    EXPECT_NE(said.find("two\\x0alines.replay line 4: the header ends"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    std::remove(odd.c_str());

    // An editor's byte-order mark is skipped, as in a script.
    e2e::Write(rec, "\xEF\xBB\xBF" + head + "loadout feathered gadget-hat slingshot\n30 end\n");
    EXPECT_EQ(e2e::Run("--headless --replay " + rec, &said), 0) << said;
    std::remove(rec.c_str());
}

TEST(Balance, TheReportCountsItsRunsAndDrawsWhereTheyEnd) {
    std::string dir = e2e::Temp("report");
    std::string said;
    // One run on one job, with the hat left out of the loadout to be filled in.
    ASSERT_EQ(e2e::Run("--balance 1 --autoplay --loadout slingshot,feathered --jobs 1 --report " + dir, &said), 0)
        << said;
    auto report = nlohmann::json::parse(e2e::ReadAll(dir + "/balance.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    ASSERT_EQ(report["rows"].size(), 1u);
    const auto& row = report["rows"][0];
    EXPECT_EQ(row["pilot"], "pilot");
    EXPECT_EQ(row["launcher"], "slingshot");
    EXPECT_EQ(row["body"], "feathered");
    EXPECT_EQ(row["runs"], 1);
    ASSERT_EQ(report["runs"].size(), 1u);
    const auto& run = report["runs"][0];
    EXPECT_EQ(run["seed"], 1);
    EXPECT_EQ(run["hat"], "gadget-hat");
    // Either result will do: this checks the report, not the pilot's skill.
    EXPECT_TRUE(run["outcome"] == "win" || run["outcome"] == "loss");
    EXPECT_GT(run["seconds"].get<double>(), 10);
    EXPECT_GT(run["score"].get<double>(), 0);
    std::string svg = e2e::ReadAll(dir + "/deaths.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(e2e::ReadAll(dir + "/balance.txt").find("slingshot"), std::string::npos);
    std::system(("rm -rf " + dir).c_str());
}

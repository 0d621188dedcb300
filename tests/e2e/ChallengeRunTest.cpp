// A run's challenge text through the runner: printed after one run, flown by another as its course and ghost.
#include <gtest/gtest.h>

#include "Headless.h"

namespace {

// The program's standard output (the printed challenge), and its exit code.
int RunOut(const std::string& args, std::string& out, std::string* said = nullptr) {
    // The redirect travels inside the argument string, so a shell has to read it; it takes
    // standard output only, which leaves the error text for said.
    std::string file = e2e::Temp("stdout.txt");
    int rc = e2e::Run(args + " >" + file, said);
    out = e2e::ReadAll(file);
    std::remove(file.c_str());
    return rc;
}

}  // namespace

TEST(ChallengeRun, APrintedRunIsFlownAsItsCourseAndLoadoutAgainstItsGhost) {
    std::string dump = e2e::Temp("a.json"), out;
    ASSERT_EQ(RunOut("--headless --daily 2026-12-31 --autoplay --loadout wooden,straw-hat,crossbow --frames 1500 "
                     "--print-challenge --dump-state " +
                         dump,
                     out),
              0);
    auto a = nlohmann::json::parse(e2e::ReadAll(dump));
    // The first line without its line end, so that it fits into the next command as one argument.
    // With no line end in the output, find gives npos and the whole output is taken.
    std::string text = out.substr(0, out.find('\n'));
    ASSERT_EQ(text.rfind("fw1.", 0), 0u) << out;
    EXPECT_EQ(a["run"]["course"], "daily 2026-12-31");
    EXPECT_TRUE(a["ghost"].is_null()) << "a course never flown before has no ghost";

    std::string dumpB = e2e::Temp("b.json");
    // No seed or loadout is given here, so those checked below must come from the text. The 900
    // frames stay within the 1500 the first run was given.
    ASSERT_EQ(e2e::Run("--headless --challenge " + text + " --autoplay human --frames 900 --dump-state " + dumpB), 0);
    auto b = nlohmann::json::parse(e2e::ReadAll(dumpB));
    std::remove(dump.c_str());
    std::remove(dumpB.c_str());
    EXPECT_EQ(b["run"]["seed"], a["run"]["seed"]);
    EXPECT_EQ(b["run"]["course"], "challenge");
    // The dump names parts in Chinese: wooden is 木身, straw-hat is 草帽.
    EXPECT_EQ(b["bird"]["skin"], "木身");
    EXPECT_EQ(b["bird"]["hat"], "草帽");
    EXPECT_EQ(b["launcher"]["kind"], "crossbow");
    EXPECT_EQ(b["ghost"]["from"], "friend");
    EXPECT_EQ(b["ghost"]["shown"], true);
    // Two different pilots drift apart, and either may lead, so the gap is taken without its sign.
    EXPECT_LT(std::fabs(b["ghost"]["x"].get<double>() - b["bird"]["x"].get<double>()), 20.0);
}

TEST(ChallengeRun, ADamagedChallengeIsRefusedInOneLine) {
    std::string said, out;
    EXPECT_EQ(RunOut("--headless --challenge fw1.AfuHjoUDAADAYkTc", out, &said), 2);
    EXPECT_EQ(said,
              "featherway: --challenge 'fw1.AfuHjoUDAADAYkTc' is refused: it is damaged (cut short or changed)\n");
    // Nothing here starts a run within five frames: the exit code is 1, not the 2 of a refused
    // argument.
    EXPECT_EQ(RunOut("--headless --print-challenge --frames 5", out, &said), 1);
    EXPECT_NE(said.find("no run to print a challenge of"), std::string::npos) << said;
}

// The balance report's figures from the runs' own reports (no runs are flown here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pilot/BalanceReport.h"

using json = nlohmann::ordered_json;
using pilot::BalanceResult;

namespace {

BalanceResult Flown(bool human, uint64_t seed, int launcher, const char* outcome, const char* cause, double x,
                    double seconds) {
    BalanceResult r;
    r.human = human;
    r.seed = seed;
    r.loadout.launcher = launcher;
    r.report = {{"outcome", outcome},
                {"cause", cause},
                {"x", x},
                {"y", -2.35},
                {"distance", x - 12.6},
                {"course_length", 400},
                {"seconds", seconds},
                {"score", 37.5 + seconds},
                {"smashes", {{"projectile", 2}, {"bird", 1}}},
                {"items", {{"lantern", 1}, {"rampage", 0}}},
                {"skills", {{"lantern", 1}, {"rampage", 0}}}};
    return r;
}

}  // namespace

TEST(BalanceReport, PercentilesLieBetweenNeighbours) {
    const std::vector<double> seconds = {12.4, 31.9, 47.3, 58.06};
    EXPECT_DOUBLE_EQ(pilot::Percentile(seconds, 0.5), 0.5 * 31.9 + 0.5 * 47.3);
    EXPECT_NEAR(pilot::Percentile(seconds, 0.1), 0.7 * 12.4 + 0.3 * 31.9, 1e-9);
    EXPECT_NEAR(pilot::Percentile(seconds, 0.9), 0.3 * 47.3 + 0.7 * 58.06, 1e-9);
    EXPECT_DOUBLE_EQ(pilot::Percentile(seconds, 1), 58.06);
    EXPECT_DOUBLE_EQ(pilot::Percentile({61.25}, 0.9), 61.25);
    EXPECT_DOUBLE_EQ(pilot::Percentile({}, 0.5), 0);
}

TEST(BalanceReport, ThePilotsLossesAreListedApartAndEveryLossIsDrawnInItsTenUnits) {
    // The course is 400 long; the car waits at its end, so a run can also end beyond it, in the last bar.
    const std::vector<BalanceResult> runs = {
        Flown(false, 1, 0, "win", "", 405.2, 71.3),       Flown(false, 2, 0, "loss", "pillar", 398.7, 66.8),
        Flown(true, 1, 0, "loss", "hammer", 212.5, 38.4), Flown(true, 2, 0, "loss", "crusher", 403.2, 70.9),
        Flown(false, 1, 1, "win", "", 406.0, 72.0),       Flown(true, 1, 1, "win", "", 404.9, 73.4),
    };
    pilot::BalanceReport r = pilot::MakeBalanceReport(runs, {false, true}, 2, "0.1.0");

    EXPECT_NE(r.table.find("the pilot's losses:\n  seed 2 slingshot feathered: pillar at x 398.7, y -2.4\n"),
              std::string::npos)
        << r.table;
    EXPECT_EQ(r.table.find("hammer at x"), std::string::npos) << "the human-like pilot's losses are not the pilot's";
    EXPECT_EQ(r.table.find("crusher at x"), std::string::npos);
    EXPECT_NE(r.table.find("difficulty (the human-like pilot's wins): slingshot 0.0 %, crossbow 100.0 %"),
              std::string::npos)
        << r.table;

    // The median of the slingshot pilot's two runs lies between them.
    const json& row = r.json["rows"][0];
    ASSERT_EQ(row["pilot"], "pilot");
    EXPECT_NEAR(row["seconds"]["median"].get<double>(), (71.3 + 66.8) / 2, 1e-9);
    EXPECT_EQ(row["losses"], (json{{"pillar", 1}}));

    // Each loss in the bar of its ten units: 390–400 for the pilot's, 210–220 and 400–410 for the human-like
    // pilot's, the last bar of its own.
    EXPECT_NE(r.picture.find("<title>pillar: 1 at 390–400</title>"), std::string::npos);
    EXPECT_NE(r.picture.find("<title>hammer: 1 at 210–220</title>"), std::string::npos);
    EXPECT_NE(r.picture.find("<title>crusher: 1 at 400–410</title>"), std::string::npos);
    EXPECT_NE(r.picture.find("Pilot: 1 of 3 runs lost"), std::string::npos);
    EXPECT_NE(r.picture.find("Human-like pilot: 2 of 3 runs lost"), std::string::npos);
}

/*
 * Checks the ranked score tables and how they and the ghosts come through saving. Enter_Top places
 * a run in a list in memory, Write_Saved turns a full set of values into text, and Read_Saved
 * parses that text back, naming what it had to drop. The tests work on values and strings alone,
 * so they need no world, storage or log.
 */
#include <gtest/gtest.h>

#include "game/run/Challenge.h"
#include "game/run/Saved_Data.h"

namespace {
std::vector<float> Scores(const std::vector<Top_Run>& list) {
    std::vector<float> s;
    for (const Top_Run& r : list) s.push_back(r.score);
    return s;
}
}  // namespace

TEST(Top_Runs, FiveBestHighestFirstAndATieGoesBelowTheScoreItTies) {
    std::vector<Top_Run> top;
    struct Step {
        float score;
        int place;
    } steps[] = {{412.5f, 0}, {1268, 0}, {412.5f, 2}, {87, 3}, {2031, 0}, {87, -1}, {86.5f, -1}, {412.5f, 4}};
    int date = 20261231;
    // After five steps the list is 2031, 1268, 412.5, 412.5, 87. A second 87 would rank sixth and
    // gets -1, while the last 412.5 goes below its equals at place 4 and pushes the 87 out.
    for (const Step& s : steps) {
        // Braced initialisers run left to right, so the seed uses the date already increased. The
        // dates only tell the runs apart.
        Top_Run run{s.score, date++, uint64_t(date) * 7, 1};
        EXPECT_EQ(Enter_Top(top, run), s.place) << s.score;
    }
    EXPECT_EQ(Scores(top), (std::vector<float>{2031, 1268, 412.5f, 412.5f, 412.5f}));
    // Equal scores keep the order they came in: the first to get there stays ahead.
    EXPECT_EQ(top[2].date, 20261231);
    EXPECT_EQ(top[3].date, 20261233);
    EXPECT_EQ(top[4].date, 20261238);
}

TEST(Top_Runs, TablesAndGhostsAreKeptAndABadOrForeignGhostIsDroppedAndNamed) {
    Saved_Values v;
    Enter_Top(v.top_runs[0], {1268, 20261231, 734102958, 0});
    Enter_Top(v.top_runs[0], {412.5f, 20261230, 5003, 0});
    Enter_Top(v.top_runs[2], {87, 20261229, 17, 2});
    v.daily_date = 20261231;
    Enter_Top(v.daily_top, {951, 20261231, 318845177, 1});
    Challenge c;
    c.seed = 318845177;
    c.score = 951;
    c.ghost.points = {{14.2f, 0.61f}, {14.7f, 0.98f}};
    v.ghosts = {Write_Challenge(c)};
    std::string text = Write_Saved(v);
    Saved_Read back = Read_Saved(text);
    EXPECT_TRUE(back.problems.empty()) << back.problems.front();
    EXPECT_EQ(back.values, v);

    std::string good = v.ghosts[0];
    std::string bad = text;
    // The replacement lands between the quotes of the one ghost, giving four entries: a changed
    // prefix, a text cut to 20 characters, the number 7 and the good ghost.
    bad.replace(bad.find(good), good.size(),
                "fw9." + good.substr(4) + "\", \"" + good.substr(0, 20) + "\", 7, \"" + good);
    Saved_Read mixed = Read_Saved(bad);
    EXPECT_EQ(mixed.values.ghosts, v.ghosts);
    ASSERT_EQ(mixed.problems.size(), 3u);
    EXPECT_NE(mixed.problems[0].find("ghosts[0] is dropped: it comes from another version"), std::string::npos);
    EXPECT_NE(mixed.problems[1].find("ghosts[1] is dropped: it is damaged"), std::string::npos);
    EXPECT_NE(mixed.problems[2].find("ghosts[2] is not a ghost"), std::string::npos);
    EXPECT_EQ(mixed.values.top_runs, v.top_runs);
}

TEST(Top_Runs, ABadEntryIsNamedAndTheRestOfItsTableKept) {
    Saved_Read r = Read_Saved(R"({"version": 1, "top_runs": [[{"score": 300, "date": "2026-12-31", "seed": 5},
        {"score": -4, "date": "2026-12-31", "seed": 5}, {"score": 200, "date": "2026-02-30", "seed": 5},
        {"score": 100, "date": "2026-12-30", "seed": 6}], 3],
        "daily": {"date": "2026-12-31", "top": [{"score": 50, "date": "2026-12-31", "seed": 9, "launcher": 7}]}})");
    ASSERT_EQ(r.values.top_runs[0].size(), 2u);
    EXPECT_EQ(r.values.top_runs[0][1].seed, 6u);
    EXPECT_EQ(r.values.daily_date, 20261231);
    EXPECT_TRUE(r.values.daily_top.empty());
    // The four are the score of -4, February 30, the 3 in place of a table, and launcher 7.
    EXPECT_EQ(r.problems.size(), 4u);
    EXPECT_TRUE(r.fields_bad);
}

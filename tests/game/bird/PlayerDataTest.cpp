/*
 * Checks how PlayerDataController turns table rows into flight values, looks and poses, and how
 * PlayerSOData reads such a table from CSV text. The controller tests build rows in memory, set
 * the table, skin and hat, then call InitializeData, which reads all three. Helpers reduce the
 * outcome to arrays of seven numbers and strings of 0 and 1, so one comparison covers a whole
 * loadout. The CSV tests need no world, since FromCsv works on text alone.
 */
#include <array>

#include "tests/game/run/RunFixture.h"

namespace {

std::shared_ptr<PlayerSOData> Table(std::vector<PlayerData> rows) {
    auto t = std::make_shared<PlayerSOData>();
    t->Datas = std::move(rows);
    return t;
}

// The numbers follow the order used in Values. The two rows differ in each of them, so a value
// taken from the wrong body shows up.
const PlayerData kFeather{"羽身", 5, 5, 1, 10, 2, 5, 8};
const PlayerData kWood{"木身", 6, 7, 2, 12, 3, 4, 9};

// Both overloads must list the fields in the same order, which the expected arrays in the tests
// rely on too.
std::array<float, 7> Values(const PlayerDataController& d) {
    return {d.ForwardSpeed,  d.RiseForce,      d.RiseInterval,     d.FallSpeed,
            d.GlideDuration, d.GlideFallSpeed, d.GlideForwardSpeed};
}
std::array<float, 7> Values(const PlayerData& r) {
    return {r.ForwardSpeed,  r.RiseForce,      r.RiseInterval,     r.FallSpeed,
            r.GlideDuration, r.GlideFallSpeed, r.GlideForwardSpeed};
}

// Which of the five look objects are shown: bodies feather, wood; hats gadget-feather, gadget-wood, straw.
std::string Looks(const PlayerDataController& d) {
    // For example, "01001" is the wooden body with the straw hat, and "10100" the feathered body
    // with its own gadget hat.
    std::string s;
    for (auto* o : {&d.Body_羽身, &d.Body_木身, &d.Hat_木帽_羽身, &d.Hat_木帽_木身, &d.Hat_草帽})
        s += (*o)->ActiveSelf() ? '1' : '0';
    return s;
}

// Which of the eight poses are shown: rise, fall, glide, sleep of the feathered body, then of the wooden body.
std::string Poses(const PlayerDataController& d) {
    // A correct bird gives exactly one 1: "00100000" is the feathered glide, "00000001" the wooden
    // sleep.
    std::string s;
    for (auto* o : {&d.Rise_羽身, &d.Fall_羽身, &d.Glide_羽身, &d.Sleep羽身, &d.Rise_木身, &d.Fall_木身, &d.Glide_木身,
                    &d.Sleep_木身})
        s += (*o)->ActiveSelf() ? '1' : '0';
    return s;
}

}  // namespace

TEST(PlayerDataController, LoadoutPicksTheBodyRowAndLetsTheHatRowSetTheGlide) {
    struct Case {
        const char* what;
        PlayerSkinType skin;
        PlayerWeaponryType hat;
        std::vector<PlayerData> rows;
        std::array<float, 7> values;
        const char* looks;
    } cases[] = {
        {"wood, straw hat without a row",
         PlayerSkinType::S_木身,
         PlayerWeaponryType::W_草帽,
         {kFeather, kWood, {"机关帽", 0, 0, 0, 0, 0, 3.5f, 9}},
         Values(kWood),
         "01001"},
        {"feather, gadget hat row",
         PlayerSkinType::S_羽身,
         PlayerWeaponryType::W_机关帽,
         {kWood, kFeather, {"机关帽", 9, 9, 9, 9, 9, 3.5f, 0}},
         {5, 5, 1, 10, 3.5f, 5, 8},
         "10100"},
        {"wood, gadget hat",
         PlayerSkinType::S_木身,
         PlayerWeaponryType::W_机关帽,
         {kWood, {"机关帽", 0, 0, 0, 0, 0, 0, 0}},
         Values(kWood),
         "01010"},
        {"feather, straw hat row",
         PlayerSkinType::S_羽身,
         PlayerWeaponryType::W_草帽,
         {kFeather, {"草帽", 0, 0, 0, 0, 0, 2.5f, 9.5f}},
         {5, 5, 1, 10, 2.5f, 5, 9.5f},
         "10001"},
        {"two feather rows: the first wins",
         PlayerSkinType::S_羽身,
         PlayerWeaponryType::W_草帽,
         {{"羽身", 4, 4, 4, 4, 4, 4, 4}, kFeather},
         {4, 4, 4, 4, 4, 4, 4},
         "10001"},
    };
    // The body row gives all seven values, then the row of the worn hat may replace two. Its sixth
    // number goes to GlideDuration and its seventh to GlideForwardSpeed, while a zero keeps the
    // body's value. So the gadget row {9, 9, 9, 9, 9, 3.5, 0} turns a duration of 2 into 3.5,
    // leaves the speed at 8, and its nines are ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gt::Fresh();
        fw::World w;
        gt::Bird b = gt::MakeBird(w);
        PlayerDataController& d = *b.data;
        d.SOData = Table(c.rows);
        d.SkinType = c.skin;
        d.WeaponryType = c.hat;
        d.InitializeData();
        // Compared exactly, as the values are copied and not calculated.
        EXPECT_EQ(Values(d), c.values);
        // Index 3 is FallSpeed, so this is the gravity of a normal fall for the chosen body.
        EXPECT_FLOAT_EQ(d.Cur_Fall_Speed, c.values[3] * d.Fall_Speed_Precent);
        EXPECT_EQ(Looks(d), c.looks);
        EXPECT_EQ(d.Cur_Anim_state, PlayerStateType::Sleep);
        // A hat without a row is normal and must not be logged, as the first case shows.
        EXPECT_TRUE(fw::Log::Lines().empty());
    }
}

TEST(PlayerDataController, MissingTableOrRowsAreReportedAndKeepTheValues) {
    struct Case {
        const char* what;
        bool table;
        std::vector<PlayerData> rows;
        const char* line;
        fw::LogLevel level;
        float glideDuration;  // after the load
        float curFall;
    } cases[] = {
        {"no table", false, {}, "SOData 或 Datas 未正确配置！", fw::LogLevel::Error, 2, 0.77f},
        {"empty table", true, {}, "SOData 或 Datas 未正确配置！", fw::LogLevel::Error, 2, 0.77f},
        // Without a body row the hat row still applies.
        {"no body row",
         true,
         {kFeather, {"草帽", 0, 0, 0, 0, 0, 3, 0}},
         "未找到对应皮肤数据，使用默认值",
         fw::LogLevel::Warning,
         3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gt::Fresh();
        fw::World w;
        gt::Bird b = gt::MakeBird(w);
        PlayerDataController& d = *b.data;
        // In the first case SOData stays unset, which must give the same error as a table with no
        // rows.
        if (c.table) d.SOData = Table(c.rows);
        d.SkinType = PlayerSkinType::S_木身;
        d.WeaponryType = PlayerWeaponryType::W_草帽;
        // A marker no calculation here would give. It survives when loading stops early; with only
        // the body row missing it is worked out again from the default FallSpeed, 10 × 0.1 = 1.
        d.Cur_Fall_Speed = 0.77f;
        d.InitializeData();
        // Exactly one line, and an ASSERT because the next checks read element 0.
        ASSERT_EQ(fw::Log::Lines().size(), 1u);
        EXPECT_EQ(fw::Log::Lines()[0].text, c.line);
        EXPECT_EQ(fw::Log::Lines()[0].level, c.level);
        EXPECT_FLOAT_EQ(d.ForwardSpeed, 5);
        EXPECT_FLOAT_EQ(d.GlideDuration, c.glideDuration);
        EXPECT_FLOAT_EQ(d.Cur_Fall_Speed, c.curFall);
        // The looks and the resting pose are applied all the same.
        EXPECT_EQ(Looks(d), "01001");
        EXPECT_EQ(Poses(d), "00000001");
    }
}

TEST(PlayerDataController, PoseChangesOnlyWithTheState) {
    gt::Fresh();
    fw::World w;
    gt::Bird b = gt::MakeBird(w);
    PlayerDataController& d = *b.data;
    d.ChangePlayerAnimation(PlayerStateType::Glide);
    EXPECT_EQ(Poses(d), "00100000");
    // The same state again changes nothing, even with another body.
    d.SkinType = PlayerSkinType::S_木身;
    // The call returns early when the state equals the current one, so a new skin stays unseen
    // until the state next changes.
    d.ChangePlayerAnimation(PlayerStateType::Glide);
    EXPECT_EQ(Poses(d), "00100000");
    // A real change must also hide the other body's pose, or the string would hold two ones.
    d.ChangePlayerAnimation(PlayerStateType::Sleep);
    EXPECT_EQ(Poses(d), "00000001");
    d.ChangePlayerAnimation(PlayerStateType::Rise);
    EXPECT_EQ(Poses(d), "00001000");
}

TEST(PlayerSOData, ReadsATableWithItsColumnsInAnyOrder) {
    std::string error;
    // One text holds the awkward cases together: a byte order mark, both kinds of line ending, a
    // blank line, spaces around a number and a comma inside quotes.
    auto t = PlayerSOData::FromCsv(
        "\xEF\xBB\xBFName,GlideForwardSpeed,ForwardSpeed,RiseForce,RiseInterval,FallSpeed,GlideDuration,"
        "GlideFallSpeed\r\n"
        "羽身, 8 ,5,3.7,1,10,2,3\r\n"
        "\r\n"
        "\"木,身\",8.5,5.5,-4.2,1,12,1.6,4\n",
        error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->Datas.size(), 2u);
    EXPECT_EQ(t->Datas[0].Name, "羽身");
    // The 8 is the second number column in the text but comes last here, so values are matched by
    // header name and not by position.
    EXPECT_EQ(Values(t->Datas[0]), (std::array<float, 7>{5, 3.7f, 1, 10, 2, 3, 8}));
    EXPECT_EQ(t->Datas[1].Name, "木,身");
    EXPECT_EQ(Values(t->Datas[1]), (std::array<float, 7>{5.5f, -4.2f, 1, 12, 1.6f, 4, 8.5f}));
}

TEST(PlayerSOData, RefusesAMalformedTableAndSaysWhere) {
    const std::string header =
        "Name,ForwardSpeed,RiseForce,RiseInterval,FallSpeed,GlideDuration,GlideFallSpeed,"
        "GlideForwardSpeed\n";
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"\n\n", "empty"},
        {"Name,ForwardSpeed,RiseForce\n羽身,5,5\n", "RiseInterval"},
        {header + "羽身,5,5,1,10,2,3,8\n木身,5,fast,1,10,2,3,8\n", "line 3"},
        {header + "羽身,5,5,1,10\n", "line 2"},
        {header + "羽身,5,5,1,10,2,3,NaN\n", "line 2"},
        {header + "羽身,5,5,1,Infinity,2,3,8\n", "line 2"},
        {header + "羽身,5,5,1,10,2,3,8kg\n", "line 2"},
    };
    // A missing column is reported by its name and a bad row by its line. Short rows, words, NaN,
    // Infinity and a number with letters after it are all refused, so one bad cell rejects the
    // whole table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(PlayerSOData::FromCsv(c.text, error));
        // Looks only for the telling part of the message, so the rest of its wording can change.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

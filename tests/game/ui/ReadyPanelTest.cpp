/*
 * Exercises the loadout panel by clicking its arrow buttons and calling Complite_Read, then
 * reading back which scene objects are active. Loadout builds the surroundings in a given world,
 * wires the panel and runs one frame, so a test starts with the panel already open. Choice and
 * Preview turn active flags into short strings that the tests compare with expected ones. The
 * effect of confirming is read elsewhere: in the manager's Cur_shoot, the bird's data and
 * Temp_Data.
 */
#include "game/launch/Shooter_Control.h"
#include "game/run/Temp_Data.h"
#include "game/ui/ReadyPanel.h"
#include "tests/game/run/RunFixture.h"

namespace {

// Starting values for Temp_Data. Loadout takes it by pointer, and null means that no Temp_Data
// object is created at all.
struct Carried {
    PlayerSkinType skin = PlayerSkinType::S_羽身;
    PlayerWeaponryType weapon = PlayerWeaponryType::W_机关帽;
    int shooter_id = 0;
};

// The loadout panel with two bodies, two hats and three launchers, over a run manager that can equip them.
struct Loadout {
    // The order matters: the carried data, the manager with its launchers and the panel's fields
    // must be in place before the closing Frame(0), because tests check the opening choice right
    // after construction.
    Loadout(fw::World& w, const Carried* carried) {
        gt::Fresh();
        if (carried) {
            auto& t = w.Create("Temp_Data").AddComponent<Temp_Data>();
            t.skin = carried->skin;
            t.weapon = carried->weapon;
            t.shooter_id = carried->shooter_id;
            temp = &t;
        }
        gt::AddAudio(w);
        rig = gt::MakeRig(w);
        bird = gt::MakeBird(w);
        // Hidden first, so that a later check for an active bird proves that confirming showed it.
        bird.obj->SetActive(false);
        gm = &gt::MakeManager(w, rig, bird.data);
        for (int i = 0; i < 3; ++i) {
            // These names identify the equipped launcher: the confirm test compares them with the
            // name of Cur_shoot's owner.
            fw::SceneObject& t = w.CreateTemplate("Launcher" + std::to_string(i));
            gm->Shoot_list.push_back(&t.AddComponent<Shooter_Control>());
        }

        fw::SceneObject& o = w.Create("ReadyPanel");
        panel = &o.AddComponent<ReadyPanel>();
        fw::Transform* pt = &o.GetTransform();
        auto part = [&](const char* name) { return &w.Create(name, pt); };
        auto button = [&](const char* name) { return &part(name)->AddComponent<fw::Button>(); };
        panel->SkinList = {part("Skin0"), part("Skin1")};
        panel->WeaponList = {part("Hat0"), part("Hat1")};
        panel->FaSheTaiList = {part("Launcher0"), part("Launcher1"), part("Launcher2")};
        panel->Button_Up_身体 = button("Button_Up_身体");
        panel->Button_Down_身体 = button("Button_Down_身体");
        panel->Button_Up_装备 = button("Button_Up_装备");
        panel->Button_Down_装备 = button("Button_Down_装备");
        panel->Button_Up_发射台 = button("Button_Up_发射台");
        panel->Button_Down_发射台 = button("Button_Down_发射台");
        panel->G_羽体 = part("G_羽体");
        panel->G_木体 = part("G_木体");
        panel->G_羽体_翅膀 = part("G_羽体_翅膀");
        panel->G_木体_翅膀 = part("G_木体_翅膀");
        panel->G_草帽 = part("G_草帽");
        panel->G_机关帽_羽体 = part("G_机关帽_羽体");
        panel->G_机关帽_木体 = part("G_机关帽_木体");
        gm->read_panel = panel;
        w.Frame(0);
    }

    // The index of the one shown marker of a list, or -1.
    static int Shown(const std::vector<fw::Ref<fw::SceneObject>>& list) {
        int shown = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->ActiveSelf()) {
                // Two markers shown at once give -2, which matches no expected string, so a marker
                // left on by the previous step fails the test.
                if (shown >= 0) return -2;
                shown = int(i);
            }
        return shown;
    }
    // Body, hat and launcher shown, as "b h l".
    std::string Choice() const {
        return std::to_string(Shown(panel->SkinList)) + " " + std::to_string(Shown(panel->WeaponList)) + " " +
               std::to_string(Shown(panel->FaSheTaiList));
    }
    // The seven preview parts in their declared order.
    std::string Preview() const {
        std::string s;
        for (auto* o : {&panel->G_羽体, &panel->G_木体, &panel->G_羽体_翅膀, &panel->G_木体_翅膀, &panel->G_草帽,
                        &panel->G_机关帽_羽体, &panel->G_机关帽_木体})
            s += (*o)->ActiveSelf() ? '1' : '0';
        return s;
    }

    gt::Rig rig;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
    ReadyPanel* panel = nullptr;
    // Stays null when no Carried was passed, so only tests that pass one may read it.
    Temp_Data* temp = nullptr;
};

}  // namespace

// Up adds one and Down subtracts one, modulo the list length. With three launchers, Down goes 0,
// 2, 1 and Up then goes 2, 0; with two bodies or hats both directions just swap.
TEST(ReadyPanel, ArrowsStepThroughEachListAndWrapAround) {
    fw::World w;
    Loadout l(w, nullptr);
    ReadyPanel& p = *l.panel;
    EXPECT_TRUE(p.Owner().ActiveSelf());
    EXPECT_EQ(l.Choice(), "0 0 0");
    struct Step {
        fw::Ref<fw::Button> ReadyPanel::*button;
        const char* choice;
    } steps[] = {
        {&ReadyPanel::Button_Down_身体, "1 0 0"},   {&ReadyPanel::Button_Up_身体, "0 0 0"},
        {&ReadyPanel::Button_Up_身体, "1 0 0"},     {&ReadyPanel::Button_Up_装备, "1 1 0"},
        {&ReadyPanel::Button_Up_装备, "1 0 0"},     {&ReadyPanel::Button_Down_发射台, "1 0 2"},
        {&ReadyPanel::Button_Down_发射台, "1 0 1"}, {&ReadyPanel::Button_Up_发射台, "1 0 2"},
        {&ReadyPanel::Button_Up_发射台, "1 0 0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choice);
        // Counted before each click, because plays add up over the loop and each step must add
        // exactly one.
        int clicks = gt::Plays(w, "UI-按钮通用");
        (p.*s.button)->Click();
        EXPECT_EQ(l.Choice(), s.choice);
        EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), clicks + 1);
    }
    EXPECT_EQ(p.SkinType, PlayerSkinType::S_木身);
    EXPECT_EQ(p.WeaponryType, PlayerWeaponryType::W_机关帽);
    EXPECT_EQ(p.I_FaSheTai, 0);
}

// The gadget hat has one part per body, so changing the body also swaps the hat part, while the
// straw hat's single part serves both.
TEST(ReadyPanel, PreviewDressesTheBirdAndIgnoresTheLauncher) {
    fw::World w;
    Loadout l(w, nullptr);
    ReadyPanel& p = *l.panel;
    EXPECT_EQ(l.Preview(), "1010010");  // feathered body, gadget hat
    p.Button_Up_身体->Click();
    EXPECT_EQ(l.Preview(), "0101001");  // wooden body, gadget hat
    p.Button_Up_装备->Click();
    EXPECT_EQ(l.Preview(), "0101100");  // wooden body, straw hat
    p.Button_Up_身体->Click();
    EXPECT_EQ(l.Preview(), "1010100");  // feathered body, straw hat
    // The launcher goes 0, 1, 0, 2, so it ends on a different choice than it began with and the
    // preview still must not change.
    p.Button_Up_发射台->Click();
    p.Button_Down_发射台->Click();
    p.Button_Down_发射台->Click();
    EXPECT_EQ(l.Preview(), "1010100");
}

TEST(ReadyPanel, OpensOnTheCarriedChoiceAndConfirmsIt) {
    struct Case {
        PlayerSkinType skin;
        PlayerWeaponryType hat;
        int launcher;
        const char* choice;
        int equipped;
    } cases[] = {
        {PlayerSkinType::S_木身, PlayerWeaponryType::W_机关帽, 2, "1 0 2", 2},
        {PlayerSkinType::S_羽身, PlayerWeaponryType::W_草帽, 4, "0 1 1", 1},  // a number past the list wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // Each case gets its own world, so nothing equipped or stored by the previous one can
        // satisfy the checks.
        fw::World w;
        Carried carried{c.skin, c.hat, c.launcher};
        Loadout l(w, &carried);
        EXPECT_EQ(l.Choice(), c.choice);

        l.panel->Complite_Read();
        EXPECT_FALSE(l.panel->Owner().ActiveSelf());
        // Stops the test here on null, since the next line dereferences Cur_shoot.
        ASSERT_TRUE(l.gm->Cur_shoot);
        EXPECT_EQ(l.gm->Cur_shoot->Owner().Name(), "Launcher" + std::to_string(c.equipped));
        EXPECT_EQ(l.bird.data->SkinType, c.skin);
        EXPECT_EQ(l.bird.data->WeaponryType, c.hat);
        EXPECT_TRUE(l.bird.obj->ActiveSelf());
        EXPECT_EQ(l.temp->skin, c.skin);
        EXPECT_EQ(l.temp->weapon, c.hat);
        // The wrapped index is written back, not the carried one: 4 with three launchers becomes 4
        // - 3 = 1.
        EXPECT_EQ(l.temp->shooter_id, c.equipped);
    }
}

TEST(ReadyPanel, ConfirmStoresANewChoiceAndWorksWithoutCarriedData) {
    {
        fw::World w;
        Carried carried;
        Loadout l(w, &carried);
        l.panel->Button_Down_身体->Click();
        // One step down from launcher 0 wraps to 2, the value expected in Temp_Data.
        l.panel->Button_Down_发射台->Click();
        l.panel->Complite_Read();
        EXPECT_EQ(l.temp->skin, PlayerSkinType::S_木身);
        EXPECT_EQ(l.temp->shooter_id, 2);
    }
    // A second world without Temp_Data: the panel must open on the first entries and confirming
    // must still equip.
    fw::World w;
    Loadout l(w, nullptr);
    EXPECT_EQ(l.Choice(), "0 0 0");
    l.panel->Button_Up_装备->Click();
    l.panel->Complite_Read();
    ASSERT_TRUE(l.gm->Cur_shoot);
    EXPECT_EQ(l.bird.data->WeaponryType, PlayerWeaponryType::W_草帽);
}

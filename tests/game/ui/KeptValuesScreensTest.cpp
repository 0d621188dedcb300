// The screens that show what a player keeps: the best score under the end panel's score (and its mark when beaten),
// the menu's overall best, and the settings panel's two switches.
#include "engine/ui/Toggle.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Temp_Data.h"
#include "game/ui/MenuPanels.h"
#include "tests/game/run/RunFixture.h"

namespace {

// A run ready to end, with the saved data beside it. Without a launcher, Cur_shoot is not assigned
// here, which is how a test gets a run that belongs to no launcher. The pointers refer to
// components in the world passed in and are good only as long as it lives.
struct Ended_Run {
    explicit Ended_Run(fw::World& w, bool withLauncher = true) {
        save = &w.Create("Temp_Data").AddComponent<Temp_Data>();
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        gm = &gt::MakeManager(w, gt::MakeRig(w));
        if (withLauncher) gm->Cur_shoot = &w.Create("Launcher").AddComponent<Shooter_Control>();
    }
    Temp_Data* save = nullptr;
    gt::Hud hud;
    Game_Manager* gm = nullptr;
};

}  // namespace

// The comparison uses the number the panel shows, not the raw score, and needs a strictly higher
// one: a win at 120.9 shows 120 and does not beat 120, while a failure at 120.5 shows 120.5 and
// does.
TEST(EndPanel, ShowsTheBestOfTheRunsLauncherAndMarksABeatenOne) {
    struct Case {
        const char* name;
        bool win;
        float score;
        float before;      // the launcher's best before the run
        const char* best;  // the line under the score
        bool beaten;
    } cases[] = {
        {"first run", true, 123.7f, 0, "最高分：123", true},
        {"a win below the best", true, 95, 140, "最高分：140", false},
        // The win shows 120, which only equals the best.
        {"a win level with it", true, 120.9f, 120, "最高分：120", false},
        // A failed run counts with the number it shows.
        {"a fail above it", false, 120.5f, 120, "最高分：120.5", true},
        {"a fail below it", false, 60.5f, 120, "最高分：120", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gt::Fresh();
        fw::World w;
        Ended_Run r(w);
        r.save->shooter_id = 1;
        // The launcher in use has slot 1, between two higher values. A panel that took the wrong
        // slot or the best of all launchers would show 500 or 700 and miss the 123 of the first
        // run.
        r.save->best_score = {500, c.before, 700};
        w.Frame(0);
        r.gm->Cur_Scroe = c.score;
        r.hud.ui->Open_Over_panel(c.win);
        EXPECT_EQ(r.hud.end->TextBest->GetText(), c.best);
        EXPECT_TRUE(r.hud.end->TextBest->Owner().ActiveSelf());
        // A beaten best is stored as shown: 123.7 won is kept as 123, 120.5 failed is kept whole.
        // Otherwise the old value stays.
        EXPECT_EQ(r.save->best_score[1], c.beaten ? (c.win ? float(int(c.score)) : c.score) : c.before);
        EXPECT_EQ(r.save->best_score[0], 500);  // other launchers keep theirs
        EXPECT_EQ(r.save->best_score[2], 700);
        // The mark comes in after the panel's own call, with its sound.
        EXPECT_FALSE(r.hud.end->NewBest->ActiveSelf());
        // Thirty frames of 1/60 s make half a second, within which the mark must appear; a run
        // that beat nothing must still be without it by then.
        gt::Frames(w, 30, 1.0f / 60);
        EXPECT_EQ(r.hud.end->NewBest->ActiveSelf(), c.beaten);
        EXPECT_EQ(gt::Plays(w, "新纪录"), c.beaten ? 1 : 0);
    }
}

// With no launcher there is no slot to compare or write, so the score of 80 must leave no trace:
// no line, no stored best and no later mark.
TEST(EndPanel, AFlightWithoutALauncherKeepsNoBest) {
    gt::Fresh();
    fw::World w;
    Ended_Run r(w, false);
    w.Frame(0);
    r.gm->Cur_Scroe = 80;
    r.hud.ui->Open_Over_panel(false);
    EXPECT_FALSE(r.hud.end->TextBest->Owner().ActiveSelf());
    EXPECT_EQ(r.save->Overall_Best(), 0);
    gt::Frames(w, 30, 1.0f / 60);
    EXPECT_FALSE(r.hud.end->NewBest->ActiveSelf());
}

TEST(MainMenuPanel, ShowsTheBestOfAnyLauncherOnceThereIsOne) {
    for (float best : {0.0f, 512.5f}) {
        SCOPED_TRACE(best);
        gt::Fresh();
        fw::World w;
        auto& save = w.Create("Temp_Data").AddComponent<Temp_Data>();
        // The highest value sits in the middle slot, so reading just the first or the last one
        // would fail.
        save.best_score = {120, best, 80};
        // The zero case needs the whole list emptied, as 120 and 80 would still count as a best.
        if (best == 0) save.best_score = {};
        fw::SceneObject& menu = w.Create("MainMenu");
        auto& panel = menu.AddComponent<MainMenuPanel>();
        fw::SceneObject& row = w.Create("Best", &menu.GetTransform());
        panel.Text_Best = &w.Create("Text_Best", &row.GetTransform()).AddComponent<fw::Text>();
        w.Frame(0);
        // What hides is the parent row, not the text itself, so anything else placed in that row
        // goes with it.
        EXPECT_EQ(row.ActiveSelf(), best > 0);
        if (best > 0) {
            EXPECT_EQ(panel.Text_Best->GetText(), "最高分：512.5");
        }
    }
}

// The hint switch is the inverse of hint_seen: on means the hint is still to be shown, so a seen
// hint reads as off and turning the switch on clears the flag. The motion switch maps directly
// onto reduced_motion.
TEST(SettingPanel, ItsSwitchesShowAndSetTheHintAndTheCalmerMotion) {
    gt::Fresh();
    fw::World w;
    auto& save = w.Create("Temp_Data").AddComponent<Temp_Data>();
    gt::AddAudio(w);
    fw::SceneObject& o = w.Create("SettingPanel");
    auto& sp = o.AddComponent<SettingPanel>();
    sp.Toggle_新手提示 = &w.Create("Toggle_新手提示", &o.GetTransform()).AddComponent<fw::Toggle>();
    sp.Toggle_减弱动效 = &w.Create("Toggle_减弱动效", &o.GetTransform()).AddComponent<fw::Toggle>();
    o.SetActive(false);
    gt::Frames(w, 1);

    // Changed while the panel is hidden, so the switch can only be right if the panel reads the
    // saved data when it opens.
    save.hint_seen = true;
    o.SetActive(true);
    gt::Frames(w, 1);
    EXPECT_FALSE(sp.Toggle_新手提示->IsOn());  // the hint has been seen
    EXPECT_FALSE(sp.Toggle_减弱动效->IsOn());
    EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 0);  // showing the state is not a press

    sp.Toggle_新手提示->SetIsOn(true);
    sp.Toggle_减弱动效->SetIsOn(true);
    EXPECT_FALSE(save.hint_seen);
    EXPECT_TRUE(save.reduced_motion);
    EXPECT_TRUE(Temp_Data::Reduced_Motion());
    // One click sound for each of the two switches: changing a switch counts as a press, while
    // filling it on opening does not.
    EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 2);

    // The next opening shows what a run has done meanwhile.
    o.SetActive(false);
    save.hint_seen = true;
    o.SetActive(true);
    // Read with no frame in between, so the refresh has to happen during the activation itself.
    EXPECT_FALSE(sp.Toggle_新手提示->IsOn());
    EXPECT_TRUE(sp.Toggle_减弱动效->IsOn());
}

TEST(Game_Manager, CalmerMotionShakesTheCameraATenthAsStrong) {
    // Indexed by the bool below: 0 holds the widest normal shake, 1 the widest calm one.
    float widest[2] = {0, 0};
    for (bool calm : {false, true}) {
        gt::Fresh();
        fw::World w;
        auto& save = w.Create("Temp_Data").AddComponent<Temp_Data>();
        save.reduced_motion = calm;
        gt::Rig rig = gt::MakeRig(w);
        Game_Manager& gm = gt::MakeManager(w, rig);
        gt::Frames(w, 1);
        gm.Shack_Camear(0.3f, 0.5f);
        for (int i = 0; i < 25; ++i) {
            gt::Frames(w, 1);
            fw::Vec3 p = rig.camera->GetTransform().LocalPosition();
            // Takes the larger of the two axis offsets and keeps the maximum over the frames,
            // since a single frame may catch the camera near its centre. This counts the camera's
            // resting local position as zero.
            widest[calm] = std::max(widest[calm], std::max(std::abs(p.x), std::abs(p.y)));
        }
    }
    // Without this, two cameras that never moved would pass the next check as 0 against 0.
    EXPECT_GT(widest[0], 0.1f);
    // The tolerance is 2% of the full shake. It relies on both passes shaking along the same
    // course, differing only in size.
    EXPECT_NEAR(widest[1], widest[0] * Temp_Data::Reduced_Shake, widest[0] * 0.02f);
}

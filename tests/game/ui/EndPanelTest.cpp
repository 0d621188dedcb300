/*
 * Runs the closing of a run and the HUD's progress display in small worlds built in memory. A
 * helper puts a rig, a HUD, the sounds and a run manager into a world; the end-panel tests then
 * set the manager's score, open the panel through the HUD's UI manager and read back texts, log
 * lines, sounds and visible objects. The scene test does the same through the static UImanager
 * instance, because its objects are built inside scene callbacks. The progress test adds a canvas
 * with a bar, an icon and a slider, and lets frames carry the manager's distances into them.
 */
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "tests/game/run/RunFixture.h"

namespace {

// The end of a run: the run manager holding the score, the HUD with its end panel, and the sounds.
struct End {
    // The rig comes first because MakeManager takes it. The struct only points at objects living
    // in the world, so it must not be used after that world is gone.
    explicit End(fw::World& w) {
        rig = gt::MakeRig(w);
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        gm = &gt::MakeManager(w, rig);
    }
    // Which of WinPanel, WinPanelMack, FailedPanel, FailedPanelMack are shown.
    std::string Variants() const {
        std::string s;
        // One digit per object in this order, so "1100" means both win objects are shown and both
        // failed ones hidden.
        for (auto* o : {&hud.end->WinPanel, &hud.end->WinPanelMack, &hud.end->FailedPanel, &hud.end->FailedPanelMack})
            s += (*o)->ActiveSelf() ? '1' : '0';
        return s;
    }
    gt::Rig rig;
    gt::Hud hud;
    Game_Manager* gm = nullptr;
};

}  // namespace

TEST(EndPanel, IsFilledWithTheScoreOfItsVariant) {
    // A win drops the fraction (123.7 shows "123") while a failure keeps it (120.5 shows "120.5").
    // The infinite scores end at the limits of a 32-bit int as a float can hold them: 2147483520
    // is 2^31 - 128, the largest float below 2^31, and -2^31 is exact.
    struct Case {
        bool win;
        float score;
        const char* text;
        const char* button;
        const char* line;
        const char* sound;
        const char* variants;
    } cases[] = {
        {true, 123.7f, "123", "重新开始", "wINE", "游戏胜利-叽", "1100"},
        {true, 40, "40", "重新开始", "wINE", "游戏胜利-叽", "1100"},
        // A score that is not a number, or past what the panel can count, still shows a whole number.
        {true, std::nanf(""), "0", "重新开始", "wINE", "游戏胜利-叽", "1100"},
        {true, INFINITY, "2147483520", "重新开始", "wINE", "游戏胜利-叽", "1100"},
        {true, -INFINITY, "-2147483648", "重新开始", "wINE", "游戏胜利-叽", "1100"},
        {false, 120.5f, "120.5", "返回界面", "Failed", "游戏失败-滴卟", "0011"},
        {false, 120, "120", "返回界面", "Failed", "游戏失败-滴卟", "0011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gt::Fresh();
        fw::World w;
        End e(w);
        w.Frame(0);
        // Open_Over_panel receives only the outcome, so the score has to be in the manager before
        // the call.
        e.gm->Cur_Scroe = c.score;
        e.hud.ui->Open_Over_panel(c.win);
        EXPECT_TRUE(e.hud.end->Owner().ActiveSelf());
        EXPECT_TRUE(e.hud.end->IsEnd);
        EXPECT_EQ(e.hud.endScore->GetText(), c.text);
        EXPECT_EQ(e.hud.endButtonText->GetText(), c.button);
        // Exact counts, so a panel that ran its ending twice would fail here even though its texts
        // look right.
        EXPECT_EQ(gt::LogCount(c.line), 1);
        EXPECT_EQ(gt::Plays(w, c.sound), 1);
        EXPECT_EQ(e.Variants(), c.variants);
    }
}

TEST(EndPanel, TheSecondEndChangesNothing) {
    gt::Fresh();
    fw::World w;
    End e(w);
    w.Frame(0);
    e.gm->Cur_Scroe = 50;
    e.hud.ui->Open_Over_panel(true);
    // The new score makes a second fill visible: the failing call would show "75.5" and the direct
    // Win(0) would show "0", where "50" has to stay.
    e.gm->Cur_Scroe = 75.5f;
    e.hud.ui->Open_Over_panel(false);
    // Goes straight to the panel, so a guard in Open_Over_panel alone would not be enough.
    e.hud.end->Win(0);
    EXPECT_EQ(e.hud.endScore->GetText(), "50");
    EXPECT_EQ(e.hud.endButtonText->GetText(), "重新开始");
    EXPECT_EQ(e.Variants(), "1100");
    EXPECT_EQ(gt::Plays(w, "游戏胜利-叽"), 1);
    EXPECT_EQ(gt::Plays(w, "游戏失败-滴卟"), 0);
    EXPECT_EQ(gt::LogCount("Failed"), 0);
    EXPECT_EQ(e.hud.endButton->onClick.ListenerCount(), 1u);
}

TEST(EndPanel, ItsButtonStartsTheRunAgain) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "fail");
        gt::Fresh();
        fw::World w;
        int runs = 0;
        // Counts builds of Test_Game only; the first scene is Run_Other, so a win ends with 1 and
        // a failure with 0.
        w.RegisterScene("Test_Game", [&runs](fw::World& world) {
            ++runs;
            // The helper dies when the callback returns, but the objects it made stay in the
            // world; the test reaches them through UImanager::Instance.
            End e(world);
        });
        // A run scene under another name: the fail button reloads whichever scene is active.
        w.RegisterScene("Run_Other", [](fw::World& world) { End e(world); });
        w.RegisterScene("MainMenu", [](fw::World&) { FAIL() << "the end panel never goes to the menu"; });
        w.LoadSceneNow("Run_Other");
        w.Frame(0);
        fw::Ref<EndPanel> panel = UImanager::Instance->end_panel;
        // Listeners left on the button from elsewhere: opening the panel must replace them, ending
        // at 1 and not at 3 + 1 = 4.
        for (int i = 0; i < 3; ++i) panel->btn->onClick.AddListener([] {});
        UImanager::Instance->Open_Over_panel(win);
        EXPECT_EQ(panel->btn->onClick.ListenerCount(), 1u);

        panel->btn->Click();
        EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 1);  // asked for once the load is requested
        // The click only requests the load; this frame carries it out.
        w.Frame(gt::kStep);
        // The old panel went with its scene, and the Ref reports that by testing false, which a
        // raw pointer could not do.
        EXPECT_FALSE(panel);
        EXPECT_EQ(w.ActiveSceneName(), win ? "Test_Game" : "Run_Other");
        EXPECT_EQ(runs, win ? 1 : 0);
        // Stops here if the reloaded scene has no UI manager, since the next line dereferences it.
        ASSERT_TRUE(UImanager::Instance);
        EXPECT_FALSE(UImanager::Instance->end_panel->Owner().ActiveSelf());
    }
}

TEST(Hud, ProgressFollowsTheDistanceFlown) {
    struct Case {
        // The fill is flown / max, and the icon moves from the bar's left end at -400: 75 / 300 =
        // 0.25 gives -400 + 0.25 * 800 = -200. At 450 / 300 the fill goes on to 1.5, but the icon
        // stops at the right end, 400. A maximum of 0 gives fill 0 and leaves the icon where it
        // was.
        float flown, max;
        float fill;
        float iconX;  // the bar is 800 wide, its centre at 0
    } cases[] = {
        {75, 300, 0.25f, -200},
        {0, 300, 0, -400},
        {450, 300, 1.5f, 400},
        {10, 0, 0, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flown);
        gt::Fresh();
        fw::World w;
        End e(w);
        auto& canvas = w.Create("Canvas").AddComponent<fw::Canvas>();
        fw::EnsureUI(w);
        auto image = [&](const char* name, fw::Vec2 size) -> fw::Image& {
            fw::SceneObject& o = w.Create(name, &canvas.GetTransform());
            o.AddComponent<fw::UIRect>().Place({0.5f, 0.5f}, size);
            return o.AddComponent<fw::Image>();
        };
        auto& hudPanel = w.Create("GamePlayPanel", &canvas.GetTransform()).AddComponent<GamePlayPanel>();
        hudPanel.Image_进度条 = &image("Image_进度条", {800, 40});
        hudPanel.Image_PlayerIcon = &image("Image_PlayerIcon", {80, 80});
        // An odd starting point: x = 123 shows in the last case that the icon was not moved, and y
        // = 7 shows in all of them that only x changes.
        hudPanel.Image_PlayerIcon->GetComponent<fw::UIRect>()->anchoredPosition = {123, 7};
        fw::SceneObject& sliderObj = w.Create("Game_slider", &canvas.GetTransform());
        sliderObj.AddComponent<fw::UIRect>();
        e.hud.ui->Game_slider = &sliderObj.AddComponent<fw::Slider>();
        // Leaves room for the 1.5 case, so the slider's own range does not hide an unclamped
        // ratio.
        e.hud.ui->Game_slider->maxValue = 2;
        e.hud.ui->Game_slider_fill = &image("Game_slider_fill", {800, 40});

        e.gm->Max_Length = c.max;
        e.gm->Cur_Fly_Length = c.flown;
        gt::Frames(w, 2);
        EXPECT_FLOAT_EQ(e.hud.ui->Game_slider->Value(), c.fill);
        EXPECT_FLOAT_EQ(e.hud.ui->Game_slider_fill->fillAmount, c.fill);
        // The test never sets iconRect; the panel has to have found it by the time the frames have
        // run.
        fw::Vec2 icon = hudPanel.iconRect->anchoredPosition;
        EXPECT_FLOAT_EQ(icon.x, c.iconX);
        EXPECT_FLOAT_EQ(icon.y, 7);
    }
}

#include "game/ui/UImanager.h"

#include "engine/input/Input.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/Text.h"
#include "engine/tween/Tween.h"
#include "game/audio/Audio_Manager.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"
#include "game/ui/Confetti.h"
#include "game/ui/EndPanel.h"
#include "game/ui/ReadyPanel.h"
#include "game/core/Shown.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/Texts.h"

void UImanager::OnFrame() {
    auto* g = Game_Manager::Instance.Get();
    if (!g) return;
    // A course length of 0 gives 0 rather than a division by zero. The fraction is not clamped
    // here, unlike the icon's in GamePlayPanel.
    float fraction = g->Max_Length != 0 ? g->Cur_Fly_Length / g->Max_Length : 0;
    if (Game_slider) Game_slider->SetValueWithoutNotify(fraction);
    if (Game_slider_fill) Game_slider_fill->fillAmount = fraction;
}

void UImanager::Open_Over_panel(bool is_wine) {
    if (!end_panel) return;
    end_panel->Owner().SetActive(true);
    // The finale's tune ends with the run: the end panel has the run's own music back.
    if (auto* a = Audio_Manager::Instance.Get())
        if (a->normale_bgm && a->Cur_Bgm != a->normale_bgm) a->inite_Bgm(a->normale_bgm);
    int score = Game_Manager::Instance ? WholeScore(Game_Manager::Instance->Cur_Scroe) : 0;
    if (is_wine)
        end_panel->Win(score);
    else
        end_panel->Failed(score);
}

namespace {
// The seed the run's course was made from (nothing when the game was not seeded).
void ShowSeed(fw::Ref<fw::Text>& label) {
    if (!label) return;
    std::optional<uint64_t> seed = fw::Random::LastSeed();
    if (seed)
        Localize(*label, "TextSeed", {std::to_string(*seed)});
    else
        label->SetText("");
}
}  // namespace

void EndPanel::Win(int) {
    if (IsEnd) return;
    fw::Log::Info("wINE");
    IsEnd = true;
    variant_ = "win";
    PlayEffect(Audio_Type::其它, "游戏胜利-叽");
    if (btn) {
        btn->onClick.RemoveAllListeners();
        fw::World* w = &GetWorld();
        btn->onClick.AddListener([w] {
            w->LoadScene("Test_Game");
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
        });
    }
    if (btn_text) Localize(*btn_text, "Button_Win");
    float s = Game_Manager::Instance ? Game_Manager::Instance->Cur_Scroe : 0;
    if (TextScore) TextScore->SetText(std::to_string(WholeScore(s)));
    Show_Best(float(WholeScore(s)));
    ShowSeed(TextSeed);
    SetShown(WinPanel, true);
    SetShown(WinPanelMack, true);
    SetShown(FailedPanel, false);
    SetShown(FailedPanelMack, false);
}

void EndPanel::Failed(int) {
    if (IsEnd) return;
    fw::Log::Info("Failed");
    IsEnd = true;
    variant_ = "fail";
    PlayEffect(Audio_Type::其它, "游戏失败-滴卟");
    if (btn) {
        btn->onClick.RemoveAllListeners();
        fw::World* w = &GetWorld();
        btn->onClick.AddListener([w] {
            w->LoadScene(w->ActiveSceneName());
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
        });
    }
    if (btn_text) Localize(*btn_text, "Button_Failed");
    if (TextEnded) {
        // The run says why it ended; a reason the table has no words for is not shown rather than guessed.
        std::string why = Game_Manager::Instance ? "Ended_" + Game_Manager::Instance->End_Reason() : "";
        TextEnded->Owner().SetActive(Texts::Has(why));
        if (Texts::Has(why)) Localize(*TextEnded, why);
    }
    float s = Game_Manager::Instance ? Game_Manager::Instance->Cur_Scroe : 0;
    if (TextScore) TextScore->SetText(fw::FormatFloat(s));
    Show_Best(s);
    ShowSeed(TextSeed);
    SetShown(WinPanel, false);
    SetShown(WinPanelMack, false);
    SetShown(FailedPanel, true);
    SetShown(FailedPanelMack, true);
}

void EndPanel::Show_Best(float shown) {
    auto* save = Temp_Data::Instance.Get();
    auto* g = Game_Manager::Instance.Get();
    // A flight of the development scene has no launcher, and so no best to beat.
    bool counted = save && g && g->Cur_shoot;
    SetShown(NewBest, false);
    if (TextBest) TextBest->Owner().SetActive(counted);
    if (TextBestLauncher) TextBestLauncher->Owner().SetActive(counted);
    if (!counted) Show_Launcher(BestIcons, TextBestLauncher, -1);
    if (!counted) return;
    float previous = 0;
    // The launcher the run was thrown with (a challenge's may not be the player's own last choice).
    int launcher = g->Launcher_Index() >= 0 ? g->Launcher_Index() : save->shooter_id;
    beatBest_ = save->Record_Score(launcher, shown, &previous);
    if (TextBest) Localize(*TextBest, "TextBest", {fw::FormatFloat(beatBest_ ? shown : previous)});
    Show_Launcher(BestIcons, TextBestLauncher, launcher);
    if (beatBest_) StartRoutine(Bring_New_Best());
}

fw::Routine EndPanel::Bring_New_Best() {
    // After the panel's own call, so the two sounds do not tread on each other.
    co_await fw::Wait(0.45f);
    if (Shower) Shower->Throw();
    if (!NewBest) co_return;
    NewBest->SetActive(true);
    fw::Transform& t = NewBest->GetTransform();
    t.SetLocalScale({0.2f, 0.2f, 1});
    fw::EnsureTweens(GetWorld()).Scale(t, {1, 1, 1}, 0.4f).SetEase(fw::Ease::OutBack);
    PlayEffect(Audio_Type::其它, "新纪录");
}

void GamePlayPanel::OnFirstFrame() {
    if (Image_进度条) progressRect = Image_进度条->GetComponent<fw::UIRect>();
    if (Image_PlayerIcon) iconRect = Image_PlayerIcon->GetComponent<fw::UIRect>();
    if (ButtonSetting) {
        fw::Ref<fw::SceneObject> panel = SettingPanel;
        ButtonSetting->onClick.AddListener([panel] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (panel) panel->SetActive(true);
        });
    }
}

void GamePlayPanel::OnFrame() {
    auto* g = Game_Manager::Instance.Get();
    // A player who leaves the window (or the page) comes back to a paused run. The loadout panel, where nothing
    // moves yet, is left as it was: the pause panel would open behind it and hold the time still.
    bool choosing = g && g->read_panel && g->read_panel->Owner().ActiveInHierarchy();
    if (fw::Input::FocusEvent() < 0 && !choosing && SettingPanel && !SettingPanel->ActiveSelf())
        SettingPanel->SetActive(true);
    if (!g || !progressRect || !iconRect) return;
    if (g->Max_Length <= 0) return;
    float t = fw::Clamp01(g->Cur_Fly_Length / g->Max_Length);
    float w = progressRect->Width();
    iconRect->anchoredPosition.x = t * w - 0.5f * w;
}

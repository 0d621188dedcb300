#include "game/ui/MenuPanels.h"

#include "engine/scene/Text.h"
#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"

void MainMenuPanel::OnFirstFrame() {
    fw::World* w = &GetWorld();
    if (Button_Start)
        Button_Start->onClick.AddListener([w] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            w->LoadScene("Test_Game");
        });
    if (Button_Quit)
        Button_Quit->onClick.AddListener([w] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            w->Quit();
        });
    fw::Ref<fw::SceneObject> panel = SettingPanel;
    if (Button_Setting)
        Button_Setting->onClick.AddListener([panel] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (panel) panel->SetActive(true);
        });
}

void SettingPanel::OnActivate() {
    GetWorld().SetTimeScale(0);
}
void SettingPanel::OnDeactivate() {
    GetWorld().SetTimeScale(1);
}

void SettingPanel::OnFirstFrame() {
    auto* audio = Audio_Manager::Instance.Get();
    if (audio) {
        if (Slider_BGM && audio->Bgm_Audio_source) Slider_BGM->SetValueWithoutNotify(audio->Bgm_Audio_source->Volume());
        if (Slider_VFX && audio->Sxf_Audio_source) Slider_VFX->SetValueWithoutNotify(audio->Sxf_Audio_source->Volume());
    }
    if (Slider_BGM)
        Slider_BGM->onValueChanged.AddListener([](float v) {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (auto* a = Audio_Manager::Instance.Get()) a->Change_Bgm_volume(v);
        });
    if (Slider_VFX)
        Slider_VFX->onValueChanged.AddListener([](float v) {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (auto* a = Audio_Manager::Instance.Get()) a->Change_Sxf_volume(v);
        });
    fw::Ref<fw::SceneObject> self = &Owner();
    if (Button_返回游戏)
        Button_返回游戏->onClick.AddListener([self] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (self) self->SetActive(false);
        });
    fw::World* w = &GetWorld();
    if (Button_回主菜单)
        Button_回主菜单->onClick.AddListener([self, w] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (self) self->SetActive(false);
            w->LoadScene("MainMenu");
        });
}

void PlayerDataSettings::InitData() {
    fw::Ref<PlayerDataSettings> self = this;
    auto bind = [&](fw::Ref<fw::InputField>& field, float PlayerDataController::*value) {
        if (!field) return;
        field->onEndEdit.AddListener([self, value](const std::string& text) {
            if (!self || !self->player) return;
            // Text that is not a finite number leaves the value as it was.
            if (auto v = fw::ParseFloat(text)) self->player.Get()->*value = *v;
        });
        // Whatever the edit left, the flying bird flies by it from now on.
        field->onEndEdit.AddListener([self](const std::string&) {
            if (self && self->player) self->player->Apply_Tuning();
        });
    };
    bind(forwardSpeedInput, &PlayerDataController::ForwardSpeed);
    bind(riseForceInput, &PlayerDataController::RiseForce);
    bind(fallSpeedInput, &PlayerDataController::FallSpeed);
    bind(glideDurationInput, &PlayerDataController::GlideDuration);
    bind(glideForwardSpeedInput, &PlayerDataController::GlideForwardSpeed);
    Sync();
}

void PlayerDataSettings::Sync() {
    if (!player) return;
    auto show = [](fw::Ref<fw::InputField>& f, float v) {
        if (f) f->SetText(fw::FormatFloat(v));
    };
    show(forwardSpeedInput, player->ForwardSpeed);
    show(riseForceInput, player->RiseForce);
    show(fallSpeedInput, player->FallSpeed);
    show(glideDurationInput, player->GlideDuration);
    show(glideForwardSpeedInput, player->GlideForwardSpeed);
}

/*
 * Connects the main menu, the settings panel and the bird's tuning fields to the game's shared
 * state. Temp_Data holds the saved choices: the settings listeners write to it, and Show_Switches
 * reads it back whenever the panel is activated. Activating the settings panel stops game time and
 * deactivating it starts time again, so every way out goes through SetActive(false). The tuning
 * fields pass their text through ParseValue before it reaches the bird.
 */
#include "game/ui/MenuPanels.h"

#include <cfloat>

#include "engine/input/Device.h"
#include "engine/scene/Text.h"
#include "engine/ui/UIRect.h"
#include "game/core/Shown.h"
#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Run_Course.h"
#include "game/run/Temp_Data.h"
#include "game/ui/Texts.h"

void MainMenuPanel::OnFirstFrame() {
    fw::World* w = &GetWorld();
    if (Button_Start)
        Button_Start->onClick.AddListener([w] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            // A course of the run's own, whatever was flown before.
            Run_Course::Plan(Course_Plan::Own());
            // Loaded only after the plan is set, so code starting in the new scene reads this plan
            // and not an earlier challenge.
            w->LoadScene("Test_Game");
        });
    // A page cannot close itself: where the game cannot quit, the button is not offered, and the settings
    // button takes the middle.
    if (Button_Quit && !fw::Device::CanQuit()) {
        Button_Quit->Owner().SetActive(false);
        if (Button_Setting)
            if (auto* r = Button_Setting->GetComponent<fw::UIRect>()) r->anchoredPosition.x = 0;
    }
    if (Button_Quit)
        Button_Quit->onClick.AddListener([w] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            w->Quit();
        });
    if (Text_Best) {
        auto* save = Temp_Data::Instance.Get();
        float best = 0;
        int launcher = 0;
        // Without a save the loop does not run, best stays 0 and the row is hidden. The strict
        // comparison gives a tie to the lower launcher number: scores of 120, 300 and 300 pick
        // launcher 1.
        for (size_t i = 0; save && i < save->best_score.size(); ++i)
            if (save->best_score[i] > best) {
                best = save->best_score[i];
                launcher = int(i);
            }
        // The row (the label's parent, with its star) shows once a run has scored.
        fw::Transform* row = Text_Best->GetTransform().Parent();
        if (row) row->Owner().SetActive(best > 0);
        Localize(*Text_Best, "Text_Best", {fw::FormatFloat(best)});
        Show_Launcher(BestIcons, Text_BestLauncher, launcher);
    }
    fw::Ref<fw::SceneObject> panel = SettingPanel;
    if (Button_Setting)
        Button_Setting->onClick.AddListener([panel] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (panel) panel->SetActive(true);
        });
}

// Runs at each opening, so the switches are read afresh while the game stands still.
void SettingPanel::OnActivate() {
    GetWorld().SetTimeScale(0);
    Show_Switches();
}

// A number outside the list hides every icon, yet the name is still looked up under that number.
void Show_Launcher(std::vector<fw::Ref<fw::SceneObject>>& icons, fw::Ref<fw::Text>& name, int launcher) {
    for (size_t i = 0; i < icons.size(); ++i) SetShown(icons[i], int(i) == launcher);
    if (name) Localize(*name, "Launcher_" + std::to_string(launcher));
}

void Developer_Only::OnFrame() {
    auto* save = Temp_Data::Instance.Get();
    bool on = save && save->developer;
    SetShown(button, on);
    // The panel is only ever forced shut here. While the switch is on, it stays as the player left
    // it.
    if (!on) SetShown(panel, false);
}

// Every switch is set without notifying. Otherwise refreshing the panel would run the listeners,
// which play the click and write the shown state back into Temp_Data.
void SettingPanel::Show_Switches() {
    auto* save = Temp_Data::Instance.Get();
    if (Text_语言)
        Text_语言->SetText(
            std::string(Texts::Get(Texts::Current() == Language::English ? "Language_en" : "Language_zh")));
    if (Toggle_开发者) {
        Toggle_开发者->SetIsOnWithoutNotify(save && save->developer);
        Toggle_开发者->interactable = save != nullptr;
    }
    if (Toggle_新手提示) {
        // The switch is the inverse of the stored flag: hint_seen true shows as off, and turning
        // the switch on clears the flag.
        Toggle_新手提示->SetIsOnWithoutNotify(save && !save->hint_seen);
        Toggle_新手提示->interactable = save != nullptr;
    }
    if (Toggle_减弱动效) {
        // The system's request shows as on whatever is saved, and the switch is locked, so the
        // player's own stored choice survives until the system stops asking.
        bool system = Temp_Data::System_Reduced_Motion();
        Toggle_减弱动效->SetIsOnWithoutNotify(system || (save && save->reduced_motion));
        Toggle_减弱动效->interactable = save && !system;
    }
}
void SettingPanel::OnDeactivate() {
    // Sets normal speed outright and does not restore an earlier scale, so a slow-down running
    // when the panel opened ends here.
    GetWorld().SetTimeScale(1);
}

void SettingPanel::OnFirstFrame() {
    auto* audio = Audio_Manager::Instance.Get();
    if (audio) {
        // The sliders take the volumes now playing before their listeners are added, and without
        // notifying, so filling them neither clicks nor changes the sound.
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
    if (Toggle_新手提示)
        Toggle_新手提示->onValueChanged.AddListener([](bool on) {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (auto* t = Temp_Data::Instance.Get()) t->hint_seen = !on;
        });
    if (Toggle_减弱动效)
        Toggle_减弱动效->onValueChanged.AddListener([](bool on) {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (auto* t = Temp_Data::Instance.Get()) t->reduced_motion = on;
        });
    if (Toggle_开发者)
        Toggle_开发者->onValueChanged.AddListener([](bool on) {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            if (auto* t = Temp_Data::Instance.Get()) t->developer = on;
        });
    fw::Ref<SettingPanel> panel = this;
    if (Button_语言)
        Button_语言->onClick.AddListener([panel] {
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            Language next = Texts::Current() == Language::English ? Language::中文 : Language::English;
            // The language must change before Show_Switches, which takes the label from
            // Texts::Current(). Without Temp_Data the language still changes but is not stored
            // there.
            Texts::Use(next);
            if (auto* t = Temp_Data::Instance.Get()) t->language = next;
            if (panel) panel->Show_Switches();
        });
    Show_Switches();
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
            // Closing the panel first runs OnDeactivate, which lifts the pause before the main
            // menu is loaded.
            if (self) self->SetActive(false);
            w->LoadScene("MainMenu");
        });
}

std::string TuningRange::Text() const {
    return fw::FormatFloat(min) + " ~ " + fw::FormatFloat(max);
}

namespace {
// Wide enough to try anything a run can show, narrow enough that the bird stays a thing the physics can carry. The
// body moves at most 2 units a 0.02 s step (100 units/s) and the rampage flies at five times the forward speed;
// gravity scale is a tenth of the fall speed. Negative values keep their meaning (flying backwards, falling up).
struct FieldRange {
    float PlayerDataController::*value;
    TuningRange range;
};
// RangeOf finds a row by its member pointer, so a new tuning field needs a row here to be limited.
const FieldRange kRanges[] = {
    {&PlayerDataController::ForwardSpeed, {-20, 20}},       // units/s
    {&PlayerDataController::RiseForce, {-20, 20}},          // the climb of a flap, units/s for the bird's mass of 1
    {&PlayerDataController::FallSpeed, {-50, 50}},          // up to 5 g
    {&PlayerDataController::GlideDuration, {0, 30}},        // seconds
    {&PlayerDataController::GlideForwardSpeed, {-20, 20}},  // units/s
};
}  // namespace

TuningRange PlayerDataSettings::RangeOf(float PlayerDataController::*value) {
    for (const FieldRange& r : kRanges)
        if (r.value == value) return r.range;
    // A field with no row accepts any finite number.
    return {-FLT_MAX, FLT_MAX};
}

// Both ends of the range count as inside. For ForwardSpeed, "-20" gives -20, while "25" parses but
// lies outside -20 to 20 and gives nothing, the same result as text that is not a number.
std::optional<float> PlayerDataSettings::ParseValue(std::string_view text, float PlayerDataController::*value) {
    std::optional<float> v = fw::ParseFloat(text);
    if (v && !RangeOf(value).Holds(*v)) return std::nullopt;
    return v;
}

// Meant to be called once, with the fields already assigned: each call adds another pair of
// listeners to every field.
void PlayerDataSettings::InitData() {
    fw::Ref<PlayerDataSettings> self = this;
    auto bind = [&](fw::Ref<fw::InputField>& field, float PlayerDataController::*value) {
        if (!field) return;
        field->characterLimit = kTextLimit;
        // The handle and the member pointer are captured by value because the listener outlives
        // this call. The player is looked up at each edit, so it may be assigned after the fields
        // are bound.
        field->onEndEdit.AddListener([self, value](const std::string& text) {
            if (!self || !self->player) return;
            // Text that is not a number within the field's range leaves the value as it was.
            if (auto v = ParseValue(text, value)) self->player.Get()->*value = *v;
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

// Reads the bird's values and never writes them. Without a player the fields keep the text they
// have.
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

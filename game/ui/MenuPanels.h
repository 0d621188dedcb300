// The main menu and the settings panel (music and effects volumes; shown means paused).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/scene/World.h"

class PlayerDataController;

class MainMenuPanel : public fw::Behaviour {
    FW_COMPONENT(MainMenuPanel)
    MainMenuPanel() = default;

    fw::Ref<fw::Button> Button_Start;
    fw::Ref<fw::Button> Button_Quit;
    fw::Ref<fw::Button> Button_Setting;
    fw::Ref<fw::SceneObject> SettingPanel;
    // The best score of any launcher, shown once there is one, with that launcher's picture (one per launcher,
    // by loadout number) and name.
    fw::Ref<fw::Text> Text_Best;
    std::vector<fw::Ref<fw::SceneObject>> BestIcons;
    fw::Ref<fw::Text> Text_BestLauncher;

    void OnFirstFrame() override;
};

class SettingPanel : public fw::Behaviour {
    FW_COMPONENT(SettingPanel)
    SettingPanel() = default;

    fw::Ref<fw::Slider> Slider_BGM;
    fw::Ref<fw::Slider> Slider_VFX;
    fw::Ref<fw::Button> Button_返回游戏;
    fw::Ref<fw::Button> Button_回主菜单;
    // On: the first-run hint shows again on the next run. On: calmer camera shakes and flashes (shown on and
    // locked when the system already asks for it).
    fw::Ref<fw::Toggle> Toggle_新手提示;
    fw::Ref<fw::Toggle> Toggle_减弱动效;
    // The language: a tap takes the other one; the label names the one in play.
    fw::Ref<fw::Button> Button_语言;
    fw::Ref<fw::Text> Text_语言;
    // On: a run shows the flight tuning button.
    fw::Ref<fw::Toggle> Toggle_开发者;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;

  private:
    // The switches show what Temp_Data holds now (a run may have finished the hint since the last opening).
    void Show_Switches();
};

// Shows the flight tuning button while the settings' developer switch is on; closes its panel when it goes off.
class Developer_Only : public fw::Behaviour {
    FW_COMPONENT(Developer_Only)
    Developer_Only() = default;

    fw::Ref<fw::SceneObject> button;
    fw::Ref<fw::SceneObject> panel;

    void OnFirstFrame() override { OnFrame(); }
    void OnFrame() override;
};

// Shows the picture of launcher `launcher` (by loadout number) among `icons` and its name in `name`.
void Show_Launcher(std::vector<fw::Ref<fw::SceneObject>>& icons, fw::Ref<fw::Text>& name, int launcher);

// The values a designer may give one field of the tuning panel, shown beside the field.
struct TuningRange {
    float min, max;
    bool Holds(float v) const { return v >= min && v <= max; }
    std::string Text() const;  // "-20 ~ 20"
};

// Five fields for editing the bird's flight values while playing.
class PlayerDataSettings : public fw::Behaviour {
    FW_COMPONENT(PlayerDataSettings)
    PlayerDataSettings() = default;

    fw::Ref<PlayerDataController> player;
    fw::Ref<fw::InputField> forwardSpeedInput;
    fw::Ref<fw::InputField> riseForceInput;
    fw::Ref<fw::InputField> fallSpeedInput;
    fw::Ref<fw::InputField> glideDurationInput;
    fw::Ref<fw::InputField> glideForwardSpeedInput;

    // Connects the fields to the bird's values and fills them.
    void InitData();
    // Each field shows its value in the float text form.
    void Sync();

    // The most characters a field takes: any value of a range fits, and typing on past it does nothing.
    static constexpr int kTextLimit = 24;
    static TuningRange RangeOf(float PlayerDataController::*value);
    // A field's text as its value: a number within the field's range, or nothing (the value then stays as it was).
    static std::optional<float> ParseValue(std::string_view text, float PlayerDataController::*value);
};

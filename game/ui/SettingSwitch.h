// One on/off row of the settings panel for something the device owns: full screen, or vibration on a crash and
// a smash. The row is a wide button with the setting's icon and name and a switch whose knob slides to the side
// of the state; a tap flips it (inside the player's own gesture, which full screen needs) and sounds the click.
// The state is read every frame, since full screen can also be left outside the game; a setting this device
// cannot offer is greyed out.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "engine/scene/World.h"

class SettingSwitch : public fw::Behaviour {
    FW_COMPONENT(SettingSwitch)
    SettingSwitch() = default;

    enum class Setting { Fullscreen, Vibration };
    Setting setting = Setting::Vibration;
    fw::Ref<fw::Button> button;
    fw::Ref<fw::UIRect> knob;  // slides between -knobTravel (off) and +knobTravel (on)
    fw::Ref<fw::Image> track;  // tinted by the state
    float knobTravel = 50;     // canvas pixels

    bool IsOn() const;
    bool Available() const;
    void Flip();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Show(float dt);
    float shown_ = -1;  // 0 off .. 1 on, eased toward the state; below 0 before the first frame
};

// One on/off tile of the settings panel for something the device owns: full screen, or vibration on a crash and a
// smash. The tile is a button (a tap flips the setting inside the player's own gesture, which full screen needs)
// with a switch that shows the state. The state is read every frame, since full screen can also be left outside
// the game; a setting this device cannot offer is greyed out.
#pragma once

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

class SettingSwitch : public fw::Behaviour {
    FW_COMPONENT(SettingSwitch)
    SettingSwitch() = default;

    enum class Setting { Fullscreen, Vibration };
    Setting setting = Setting::Vibration;
    fw::Ref<fw::Button> button;
    fw::Ref<fw::Toggle> view;  // shows the state; the button takes the taps

    bool IsOn() const;
    bool Available() const;
    void Flip();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Show();
};

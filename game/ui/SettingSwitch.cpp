#include "game/ui/SettingSwitch.h"

#include <algorithm>

#include "engine/input/Device.h"
#include "game/audio/Audio_Manager.h"

namespace {
// A short pulse when vibration is switched on, so the player feels what it does.
constexpr int kFeelPulseMs = 30;
}  // namespace

bool SettingSwitch::IsOn() const {
    return setting == Setting::Fullscreen ? fw::Device::IsFullscreen() : fw::Device::VibrationOn();
}

bool SettingSwitch::Available() const {
    return setting == Setting::Fullscreen ? fw::Device::CanFullscreen() : fw::Device::CanVibrate();
}

void SettingSwitch::Flip() {
    if (!Available()) return;
    if (setting == Setting::Fullscreen) {
        fw::Device::SetFullscreen(!fw::Device::IsFullscreen());
        return;
    }
    bool on = !fw::Device::VibrationOn();
    fw::Device::SetVibration(on);
    if (on) fw::Device::Vibrate(kFeelPulseMs);
}

void SettingSwitch::OnFirstFrame() {
    if (!button) return;
    fw::Ref<SettingSwitch> self = this;
    button->onGestureClick.AddListener([self] {
        if (self) self->Flip();
    });
    button->onClick.AddListener([] { PlayEffect(Audio_Type::UI, "UI-按钮通用"); });
    if (view) view->SetIsOnWithoutNotify(IsOn());
    Show();
}

void SettingSwitch::OnFrame() {
    Show();
}

void SettingSwitch::Show() {
    bool available = Available();
    if (button) button->interactable = available;
    if (!view) return;
    view->interactable = available;
    // The switch eases to the side of the state, wherever the change came from.
    view->SetIsOn(IsOn());
}

#include "game/ui/SettingSwitch.h"

#include <algorithm>

#include "engine/input/Device.h"
#include "game/audio/Audio_Manager.h"

namespace {
constexpr float kSlideSeconds = 0.18f;
// A short pulse when vibration is switched on, so the player feels what it does.
constexpr int kFeelPulseMs = 30;
constexpr fw::Color kOn = fw::Color::Hex(0x7cc25c);
constexpr fw::Color kOff = fw::Color::Hex(0xd8c8b4);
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
    Show(0);
}

void SettingSwitch::OnFrame() {
    Show(GetWorld().UnscaledFrameTime());
}

void SettingSwitch::Show(float dt) {
    if (button) button->interactable = Available();
    float target = IsOn() ? 1.0f : 0.0f;
    if (shown_ < 0)
        shown_ = target;
    else if (dt > 0)
        shown_ += std::clamp(target - shown_, -dt / kSlideSeconds, dt / kSlideSeconds);
    // Smoothstep: the knob eases out of one side and into the other.
    float t = shown_ * shown_ * (3 - 2 * shown_);
    if (knob) knob->anchoredPosition.x = (2 * t - 1) * knobTravel;
    if (track) track->color = fw::Lerp(kOff, kOn, t);
}

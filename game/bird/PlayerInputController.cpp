#include "game/bird/PlayerInputController.h"

#include "engine/ui/UI.h"
#include "game/bird/PlayerDataController.h"

void PlayerInputController::OnCreate() {
    _playerData = GetComponent<PlayerDataController>();
    fw::EnsureInput(GetWorld());
    _inputActions = std::make_unique<PlayerInput>();
    _inputActions->Enable();
    fw::Ref<PlayerInputController> self = this;
    auto subscribe = [&](fw::InputAction* action,
                         void (PlayerInputController::*handler)(const fw::InputActionContext&)) {
        if (!action) return;
        for (fw::InputActionEvent* e : {&action->started, &action->performed, &action->canceled}) {
            auto id = e->Add([self, handler](const fw::InputActionContext& c) {
                if (self) (self.Get()->*handler)(c);
            });
            _subscriptions.push_back({e, id});
        }
    };
    subscribe(_inputActions->Rise, &PlayerInputController::HandelRise);
    subscribe(_inputActions->Glide, &PlayerInputController::HandelGlid);
}

void PlayerInputController::OnDestroyed() {
    if (!_inputActions) return;
    _inputActions->Disable();
    for (auto& s : _subscriptions) s.event->Remove(s.id);
    _subscriptions.clear();
}

// A tap on a HUD button is not a flap, and neither is a space typed into a text field; while the game is paused
// (the settings are open) no press reaches the bird.
bool PlayerInputController::PressIsNotTheBirds() const {
    return fw::UI::PressStartedOnUI() || fw::UI::WantsTextInput() || GetWorld().TimeScale() <= 0;
}

void PlayerInputController::HandelRise(const fw::InputActionContext& context) {
    if (!_playerData) return;
    if (context.started() && PressIsNotTheBirds()) return;
    if (context.started()) {
        _playerData->IsRise = true;
        _riseStartedFrame = GetWorld().FrameCount();
    } else if (context.canceled()) {
        // A press let go within the frame it began in is still seen by this frame's flight step: one flap.
        if (_playerData->IsRise && _riseStartedFrame == GetWorld().FrameCount())
            _lowerRiseAfterFrame = true;
        else
            _playerData->IsRise = false;
    }
}

void PlayerInputController::AfterFrame() {
    if (!_lowerRiseAfterFrame) return;
    _lowerRiseAfterFrame = false;
    if (_playerData) _playerData->IsRise = false;
}

void PlayerInputController::HandelGlid(const fw::InputActionContext& context) {
    if (!_playerData) return;
    if ((context.started() || context.performed()) && PressIsNotTheBirds()) return;
    if (context.started() || context.performed())
        _playerData->IsGlide = true;
    else if (context.canceled())
        _playerData->IsGlide = false;
}

void PlayerInputController::Skill_Trigger(int skill_index) {
    if (!_playerData) return;
    _playerData->Had_Item_孔明灯 = true;
    _playerData->Had_Item_离人泪 = true;
    _playerData->Trigger_Item_Skill(skill_index);
}

// Binds the flight actions to the bird's rise and glide flags, and triggers the skills from the HUD buttons.
#pragma once

#include <memory>

#include "engine/scene/World.h"
#include "game/bird/PlayerInput.h"

class PlayerDataController;

class PlayerInputController : public fw::Behaviour {
    FW_COMPONENT(PlayerInputController)
    PlayerInputController() { PlayerInput::Prepare(); }
    // A copy makes its own action set when it is created.
    PlayerInputController(const PlayerInputController& o) : fw::Behaviour(o) {}

    void OnCreate() override;
    void OnDestroyed() override;
    void AfterFrame() override;

    void HandelRise(const fw::InputActionContext& context);
    void HandelGlid(const fw::InputActionContext& context);
    void Skill_Trigger(int skill_index);

    PlayerInput* Actions() const { return _inputActions.get(); }

  private:
    bool PressIsNotTheBirds() const;

    std::unique_ptr<PlayerInput> _inputActions;
    unsigned long long _riseStartedFrame = 0;
    bool _lowerRiseAfterFrame = false;
    fw::Ref<PlayerDataController> _playerData;
    struct Subscription {
        fw::InputActionEvent* event;
        fw::InputActionEvent::Id id;
    };
    std::vector<Subscription> _subscriptions;
};

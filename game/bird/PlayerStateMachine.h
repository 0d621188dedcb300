// The bird's flight: a state machine whose states set the body's velocity and gravity, turn its model and show
// its poses, reading the flags that input raises.
#pragma once

#include "game/bird/PlayerDataController.h"
#include "game/core/FiniteStateMachine.h"

class PlayerStateMachine : public BaseFiniteStateMachine {
    FW_COMPONENT(PlayerStateMachine)
    PlayerStateMachine() = default;

    PlayerDataController* Data() const { return _data.Get(); }
    // Builds the seven states (they copy the bird's values now) and enters idle.
    void OnFirstFrame() override;
    // The states copy the bird's tuning values again, and the normal falling gravity takes the new fall speed at
    // once: a loadout applied after the states were built, or an edit in the tuning panel.
    void Take_Tuning();

  private:
    fw::Ref<PlayerDataController> _data;
};

class PlayerBaseState : public BaseFiniteState {
  public:
    explicit PlayerBaseState(PlayerStateMachine& machine);

    void OnFixedUpdate() override;
    // The skill switch: a raised skill flag turns any flying state into that skill after the frame.
    void OnLateUpdate() override;
    // Turns the model toward the direction of flight, easing by 5 × the step's duration.
    void Update_modle_direct();

    PlayerStateMachine& Machine() const { return *playerStateMachine_; }
    float ForwardSpeedCopy() const { return ForwardSpeed; }
    // Copies the bird's tuning values that this state keeps (done when it is built).
    virtual void Copy_Tuning();

  protected:
    void MoveForward();
    PlayerDataController& Data() const { return *playerStateMachine_->Data(); }

    PlayerStateMachine* playerStateMachine_;
    fw::Ref<fw::RigidBody2D> Rb;
    float InitGravityScale;
    float GlideGravityScale;  // kept, but no rule reads it
    float ForwardSpeed;
};

// Riding its parent: the projectile, or the car's seat.
class PlayerIdleState : public PlayerBaseState {
  public:
    using PlayerBaseState::PlayerBaseState;
    void OnEnter() override;
    void OnFixedUpdate() override {}
    void OnUpdate() override;
    void OnLateUpdate() override {}
    void OnExit() override;
};

// One flap and the climb after it.
class PlayerRiseState : public PlayerBaseState {
  public:
    explicit PlayerRiseState(PlayerStateMachine& machine);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;
    void Copy_Tuning() override;

  private:
    void Flap();
    float _riseForce;
    float _riseInterval;
    bool _releasedSinceFlap = false;
};

class PlayerFallState : public PlayerBaseState {
  public:
    explicit PlayerFallState(PlayerStateMachine& machine);
    void OnEnter() override;
    void OnUpdate() override;
    void Copy_Tuning() override;

  private:
    float _fallSpeed;
};

class PlayerGlideState : public PlayerBaseState {
  public:
    explicit PlayerGlideState(PlayerStateMachine& machine);
    void OnEnter() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;
    void OnExit() override;
    void Copy_Tuning() override;
    float GlideDuration() const { return _glideDuration; }
    float GlideForwardSpeed() const { return _glideForwardSpeed; }

  private:
    float _glideDuration;
    float _glideFallSpeed;
    // The horizontal speed of a glide.
    float _glideForwardSpeed;
};

// Hit: hangs still for 0.3 s, then pops up and drops out of the screen.
class PlayerDeadState : public PlayerBaseState {
  public:
    using PlayerBaseState::PlayerBaseState;
    void OnEnter() override;
    void OnFixedUpdate() override {}
    void OnUpdate() override;
    // No skill starts after death, not even one asked for in the frame of death.
    void OnLateUpdate() override {}

  private:
    float stop_time = 0;
    bool on_stop = false;
};

// The lantern skill: carried level for a while; a press ends it with a flap.
class Player_Koming_Light_State : public PlayerBaseState {
  public:
    using PlayerBaseState::PlayerBaseState;
    void OnEnter() override;
    void OnUpdate() override;
    void OnLateUpdate() override {}
    void OnExit() override;

  private:
    float Fall_Speed = 0;
    float Cur_Duration = 0;
};

// The rampage skill: bouncing across the view at five times the flight speed, smashing what it touches.
class Player_Li_Ren_Lei_State : public PlayerBaseState {
  public:
    using PlayerBaseState::PlayerBaseState;
    void OnEnter() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;
    void OnLateUpdate() override {}
    void OnExit() override;

  private:
    float Cur_Duration = 0;
    fw::Vec3 Cur_Direct;
    bool on_back = false;
    fw::Vec3 Cur_point;
    float _sfxTimer = 0;
};

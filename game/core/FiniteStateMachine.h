// A small framework for state machines that live on a scene object.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/scene/World.h"

class IFiniteStateMachine {
  public:
    virtual ~IFiniteStateMachine() = default;
    virtual void OnEnter() = 0;
    virtual void OnFixedUpdate() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnLateUpdate() = 0;
    virtual void OnExit() = 0;
};

class BaseFiniteStateMachine;

class BaseFiniteState : public IFiniteStateMachine {
  public:
    void OnEnter() override { _stateStartTime = float(fw::Time::GameTime()); }
    void OnFixedUpdate() override {}
    void OnUpdate() override {}
    void OnLateUpdate() override {}
    void OnExit() override {}
    float StateDuration() const { return float(fw::Time::GameTime()) - _stateStartTime; }

  protected:
    BaseFiniteStateMachine* StateMachine = nullptr;
    float _stateStartTime = 0;
};

// A state class as a value: its identity and its simple name.
struct StateType {
    std::type_index id;
    std::string_view name;
    template <class T>
    static StateType Of() {
        return {std::type_index(typeid(T)), fw::TypeName<T>()};
    }
};

class BaseFiniteStateMachine : public fw::Behaviour {
  public:
    // The only way to change the current state; takes effect at once.
    void SwitchState(StateType newStateType);
    template <class T>
    void SwitchState() {
        SwitchState(StateType::Of<T>());
    }

    IFiniteStateMachine* CurrentState() const { return _currentState; }
    const std::string& CurrentStateName() const { return _currentStateName; }
    template <class T>
    T* GetState() const {
        auto it = StateTable.find(std::type_index(typeid(T)));
        return it == StateTable.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    void OnPhysicsStep() override;
    void OnFrame() override;
    void AfterFrame() override;

  protected:
    BaseFiniteStateMachine() = default;
    // States are built by each machine for itself before its first frame; a copy starts with none.
    BaseFiniteStateMachine(const BaseFiniteStateMachine& o) : fw::Behaviour(o) {}

    template <class T, class... Args>
    T& AddState(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        StateTable[std::type_index(typeid(T))] = std::move(s);
        return ref;
    }

    std::map<std::type_index, std::unique_ptr<IFiniteStateMachine>> StateTable;

  private:
    IFiniteStateMachine* _currentState = nullptr;
    std::string _currentStateName;
};

/*
 * Forwards the engine's steps to one current state; a switch runs the old state's exit and the new
 * one's enter within the same call.
 */
#include "game/core/FiniteStateMachine.h"

#include "engine/scene/Log.h"

void BaseFiniteStateMachine::SwitchState(StateType newStateType) {
    auto it = StateTable.find(newStateType.id);
    if (it == StateTable.end()) {
        fw::Log::Error("[FSM] Attempted to switch to unknown state: " + std::string(newStateType.name));
        return;
    }
    IFiniteStateMachine* next = it->second.get();
    // Switching to the running state does nothing, so its OnEnter does not restart it.
    if (next == _currentState) return;
    if (_currentState) _currentState->OnExit();
    // Pointer and name change before OnEnter, so a switch made inside it leaves from the new
    // state.
    _currentState = next;
    _currentStateName = std::string(newStateType.name);
    _currentState->OnEnter();
}

void BaseFiniteStateMachine::OnPhysicsStep() {
    if (_currentState) _currentState->OnFixedUpdate();
}
void BaseFiniteStateMachine::OnFrame() {
    if (_currentState) _currentState->OnUpdate();
}
void BaseFiniteStateMachine::AfterFrame() {
    if (_currentState) _currentState->OnLateUpdate();
}

#include "game/run/Input_Manager.h"

#include "engine/input/Input.h"
#include "engine/ui/UI.h"

void Input_Manager::OnFrame() {
    // A tap on a HUD button (the pause, a skill) belongs to the button, not to the launch.
    Is_Rise = fw::Input::GetMouseButtonDown(0) && !fw::UI::PressStartedOnUI();
    Is_Fly = fw::Input::GetMouseButton(1);
}

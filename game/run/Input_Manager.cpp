#include "game/run/Input_Manager.h"

#include "engine/input/Input.h"
#include "engine/ui/UI.h"

void Input_Manager::OnFrame() {
    // A tap on a HUD button (the pause, a skill) belongs to the button, not to the launch, and a space typed into a
    // field to the field; the space bar taps as the pointer does. While the game is paused nothing is a tap.
    bool tap = fw::Input::GetMouseButtonDown(0) && !fw::UI::PressStartedOnUI();
    bool space = fw::Input::GetKeyDown(fw::Key::Space) && !fw::UI::WantsTextInput();
    Is_Rise = (tap || space) && GetWorld().TimeScale() > 0;
    Is_Fly = fw::Input::GetMouseButton(1);
}

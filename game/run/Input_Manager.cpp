#include "game/run/Input_Manager.h"

#include "engine/input/Input.h"

void Input_Manager::OnFrame() {
    Is_Rise = fw::Input::GetMouseButtonDown(0);
    Is_Fly = fw::Input::GetMouseButton(1);
}

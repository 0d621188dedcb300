// Turns the raw pointer buttons (and the space bar) into two per-frame flags.
#pragma once

#include "game/core/SigleManger.h"

class Input_Manager : public SigleManger_Mono<Input_Manager> {
    FW_COMPONENT(Input_Manager)
    Input_Manager() = default;

    bool Is_Rise = false;  // the primary pointer button or the space bar went down this frame
    bool Is_Fly = false;   // the secondary pointer button is held

    void OnFrame() override;
};

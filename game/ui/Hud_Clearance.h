// Keeps the way visible under the HUD's top row: a piece of it (the progress bar, the score) fades to a ghost of
// itself while an obstacle or the bird is behind it, and comes back once the view behind is clear.
#pragma once

#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"

class Hud_Clearance : public fw::Behaviour {
    FW_COMPONENT(Hud_Clearance)
    Hud_Clearance() = default;

    std::vector<fw::Ref<fw::UIGroup>> pieces;
    // How much of a piece shows while something is behind it.
    float Ghost_Alpha = 0.3f;
    // Seconds a fade takes either way.
    float Fade_Seconds = 0.15f;

    void OnFrame() override;
};

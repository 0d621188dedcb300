// A shower of paper over a screen: each piece drops from above the top edge, sways, flutters (turning over, so it
// narrows and widens) and spins, and fades as it nears the bottom. The pieces are the screen's own pictures,
// drawn over what the screen shows.
#pragma once

#include <vector>

#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

class Confetti : public fw::Behaviour {
    FW_COMPONENT(Confetti)
    Confetti() = default;

    std::vector<fw::Ref<fw::Image>> pieces;  // hidden until thrown; children of this object's rectangle
    float Life = 2.8f;                       // seconds the shower lasts
    float Fall_Min = 380, Fall_Max = 640;    // canvas pixels a second

    // Throws every piece (a third of them in calmer motion) from above the top edge.
    void Throw();
    void OnFrame() override;

    bool Falling() const { return age_ < Life && thrown_; }
    // Pieces shown now.
    int Shown() const;

  private:
    struct Flight {
        float x, delay, fall, sway, swayRate, phase, spin, flutter;
    };
    std::vector<Flight> flights_;
    // Its own numbers: a shower never moves the game's shared random draws.
    fw::RandomStream draws_{0x5eed0fc0'4f3e771dull};
    float age_ = 0;
    bool thrown_ = false;
};

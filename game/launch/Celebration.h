// A won run celebrated over the city: fireworks of the game's colours burst one after another across the sky of
// the view, while the city's closing shot holds and the end panel comes in over it.
#pragma once

#include <vector>

#include "engine/render/ParticleBurst.h"
#include "engine/scene/World.h"

class Celebration : public fw::Behaviour {
    FW_COMPONENT(Celebration)
    Celebration() = default;

    std::vector<fw::Ref<fw::ParticleBurst>> fireworks;  // each its own colour, fired in turn
    float Interval = 0.32f;                             // seconds between bursts (twice that in calmer motion)
    int Bursts = 10;                                    // how many (half in calmer motion)

    void OnFrame() override;
    // Starts the show now (once a run): over the view as it stands.
    void Fire();

    bool Started() const { return started_; }
    int Fired() const { return fired_; }
    // Sparks in the air now.
    size_t Sparks() const;

  private:
    bool started_ = false;
    int fired_ = 0;
    float untilNext_ = 0;
};

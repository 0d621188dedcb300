// A coin of the course: scores when taken and removes itself once it falls behind the bird.
#pragma once

#include "engine/scene/World.h"

class Coin_Pop;

class CoinController : public fw::Behaviour {
    FW_COMPONENT(CoinController)
    CoinController() = default;

    float recycleOffset = 20;
    fw::Ref<fw::Transform> player;
    fw::Ref<Coin_Pop> pop;  // the sparkle and the value it leaves behind

    // Taken: adds the run's coin score and removes the coin.
    void Get_acion();

    void OnFirstFrame() override;
    void OnFrame() override;
};

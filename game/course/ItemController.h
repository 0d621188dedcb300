// A skill pick-up of the course. The taker grants the skill (the lantern is tested first); the item only
// disappears, when taken or once it falls behind the bird.
#pragma once

#include "engine/scene/World.h"

class ItemController : public fw::Behaviour {
    FW_COMPONENT(ItemController)
    ItemController() = default;

    float recycleOffset = 20;
    fw::Ref<fw::Transform> player;
    bool li_ren_lei = false;    // grants the rampage (离人泪)
    bool Koming_Light = false;  // grants the lantern (孔明灯)

    // Taken: removes the item. It scores nothing.
    void Get_Acrion();

    void OnFirstFrame() override;
    void OnFrame() override;
};

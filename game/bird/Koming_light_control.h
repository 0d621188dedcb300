// The sky lantern that carries the bird during the lantern skill, and fades away when released.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

class Koming_light_control : public fw::Behaviour {
    FW_COMPONENT(Koming_light_control)
    Koming_light_control() = default;

    fw::Ref<fw::Animator> an;
    fw::Ref<fw::SpriteRenderer> spirte;

    void OnFirstFrame() override;
    // Detaches the lantern where it is and lets it fade out over 2 s, then it goes.
    void Exit_Player();
};

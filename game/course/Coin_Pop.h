// What a taken coin leaves behind: a burst of sparkles and its value in gold numerals, rising and fading.
#pragma once

#include <string>
#include <vector>

#include "engine/render/ParticleBurst.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

class Coin_Pop : public fw::Behaviour {
    FW_COMPONENT(Coin_Pop)
    Coin_Pop() = default;

    fw::Ref<fw::ParticleBurst> sparkle;
    float Rise = 1.1f;     // units the value climbs (a little over half of it in calmer motion)
    float Life = 0.8f;     // seconds until it is gone
    float Advance = 0.3f;  // units from one numeral to the next
    int Order = 14;        // drawn over the course and the bird

    // Stays where the coin was (the coin itself goes) and shows "+value" there.
    void Show(int value);
    void OnFrame() override;

    bool Shown() const { return shown_; }
    // "+10" while shown, the value's numerals as drawn.
    const std::string& Text() const { return text_; }
    // The numerals' middle, and how opaque they are now.
    fw::Vec3 Value_Position() const;
    float Alpha() const { return alpha_; }

  private:
    void Pose();

    std::vector<fw::Ref<fw::SpriteRenderer>> glyphs_;
    fw::Ref<fw::Transform> value_;
    std::string text_;
    float age_ = 0, alpha_ = 0;
    bool shown_ = false;
};

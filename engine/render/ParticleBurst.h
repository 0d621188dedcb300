// A particle effect: Play() throws a burst of small sprites from the object's world position; each flies, falls
// under its gravity, shrinks and fades over its life. Particles live in the world (they stay where they were
// thrown when the object moves) and stand still while the time scale is 0. The effect draws its own random
// numbers, so playing it never changes the game's shared random sequence.
#pragma once

#include <vector>

#include "engine/render/Renderable.h"
#include "engine/render/Texture.h"
#include "engine/scene/Properties.h"

namespace fw {

class ParticleBurst final : public Renderable, public Tintable {
    FW_COMPONENT(ParticleBurst)
    struct Settings {
        int count = 24;
        float speedMin = 2, speedMax = 5;  // world units per second
        float lifetimeMin = 0.4f, lifetimeMax = 0.8f;
        float sizeStart = 0.25f, sizeEnd = 0.05f;  // world units across
        Color colorStart = Color::White();
        Color colorEnd{1, 1, 1, 0};
        Vec2 gravity{0, -9.81f};  // world units per second squared
        float direction = 90;     // degrees from +x, the middle of the spray
        float spread = 360;       // degrees; 360 throws all around
        float drag = 1;           // fraction of speed lost per second
        Sprite sprite;            // no picture: a soft round dot
    };

    ParticleBurst() = default;
    explicit ParticleBurst(Settings s) : settings_(std::move(s)) {}
    ParticleBurst(const ParticleBurst&) = default;

    Settings& Config() { return settings_; }
    const Settings& Config() const { return settings_; }

    // Throws one burst (on top of any still flying); does nothing while the object is inactive.
    void Play();
    // Removes every particle at once.
    void Clear() { particles_.clear(); }
    bool IsPlaying() const { return !particles_.empty(); }
    size_t AliveCount() const { return particles_.size(); }

    Color GetColor() const override { return tint_; }
    void SetColor(Color c) override { tint_ = c; }

    struct Particle {
        Vec2 position, velocity;
        float age, life;
    };
    const std::vector<Particle>& Particles() const { return particles_; }

    void Advance(float scaledDt) override;
    void Draw(DrawList& list, const DrawContext& ctx) override;

    static constexpr size_t kMaxParticles = 4096;

  private:
    float NextFraction();
    Settings settings_;
    Color tint_ = Color::White();
    std::vector<Particle> particles_;
    uint64_t rng_ = 0;
};

// The soft round dot that particles use when they have no picture of their own.
const Sprite& SoftDotSprite();

}  // namespace fw

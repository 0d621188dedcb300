/*
 * Simulates and draws bursts of short-lived particles. Play appends particles with random angle,
 * speed and life taken from the settings, Advance ages and moves them and drops the expired ones,
 * and Draw turns the survivors into quads. Size and colour are not stored per particle but worked
 * out from its age at draw time, so a change to those settings also shows on particles already
 * flying.
 */
#include "engine/render/ParticleBurst.h"

#include <cmath>

#include "engine/scene/World.h"

namespace fw {

namespace {
// Shared by all effects: each one steps it on its first draw, so effects start from different
// seeds.
uint64_t gBurstSeed = 0x9E3779B97F4A7C15ull;
}

const Sprite& SoftDotSprite() {
    static Sprite dot;
    // Made again if the texture store was cleared since (tests do that).
    const TextureInfo* info = dot.texture ? TextureStore::Info(dot.texture) : nullptr;
    // The name is compared too, because the store may now hold another texture under the old id.
    if (!info || info->name != "fw/soft-dot") {
        constexpr int kSize = 32;
        std::vector<uint8_t> px(kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres are mapped to -1..1, so r is 0 at the middle of the picture and 1
                // at the edge of the dot.
                float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // Solid in the middle, a soft rim to the edge.
                float a = Clamp01((1.0f - r) / 0.45f);
                // Smoothstep rounds off both ends of the ramp: r = 0.55 gives 1, r = 0.775 gives
                // 0.5, and r = 1 or more gives 0.
                a = a * a * (3 - 2 * a);
                uint8_t* p = &px[size_t(y * kSize + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(a * 255 + 0.5f);
            }
        TextureId id = TextureStore::Create("fw/soft-dot", kSize, kSize, std::move(px));
        dot = Sprite::FromTexture(id, kSize);
    }
    return dot;
}

float ParticleBurst::NextFraction() {
    // xorshift64*: the effect's own numbers.
    if (rng_ == 0) rng_ = (gBurstSeed += 0x9E3779B97F4A7C15ull) | 1;
    // The state must not be 0 here, since shifts and xors would keep it at 0; the seeding above
    // sets the lowest bit for that reason.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    return float((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
}

void ParticleBurst::Play() {
    if (!IsActiveAndEnabled()) return;
    const Settings& s = settings_;
    Vec2 origin = GetTransform().DrawnPosition().XY();
    if (!AllFinite(origin)) return;
    int count = std::max(0, s.count);
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 up
        // to 120 degrees.
        float angle = (s.direction + (NextFraction() - 0.5f) * s.spread) * kDeg2Rad;
        float speed = Lerp(s.speedMin, s.speedMax, NextFraction());
        float life = Lerp(s.lifetimeMin, s.lifetimeMax, NextFraction());
        // Bad settings cost the particle, not the burst. A life above 0 also keeps the division by
        // life in Draw valid.
        if (!std::isfinite(angle) || !std::isfinite(speed) || !std::isfinite(life) || life <= 0) continue;
        particles_.push_back({origin, {std::cos(angle) * speed, std::sin(angle) * speed}, 0, life});
    }
}

void ParticleBurst::Advance(float dt) {
    if (particles_.empty() || dt <= 0) return;
    const Settings& s = settings_;
    // Clamped at 0 so that strong drag or a long frame stops a particle rather than reversing it:
    // drag 30 at dt 0.05 would give -0.5. A non-finite drag counts as none.
    float keep = std::isfinite(s.drag) ? std::max(0.0f, 1.0f - s.drag * dt) : 1.0f;
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity = (p.velocity + s.gravity * dt) * keep;
        p.position += p.velocity * dt;
        // Survivors are moved down over expired ones, which keeps their order and needs no second
        // buffer; w never passes i.
        particles_[w++] = p;
    }
    particles_.resize(w);
}

void ParticleBurst::Draw(DrawList& list, const DrawContext&) {
    if (particles_.empty() || tint_.a <= 0) return;
    const Settings& s = settings_;
    const Sprite& sp = s.sprite.Valid() ? s.sprite : SoftDotSprite();
    const Rect& rg = sp.region;
    float aspect = sp.sizePixels.y > 0 ? sp.sizePixels.x / sp.sizePixels.y : 1;
    size_t done = 0;
    while (done < particles_.size()) {
        // A quad takes four vertices, so a batch holds at most a quarter of the vertex limit.
        size_t batch = std::min(particles_.size() - done, DrawList::kMaxBatchVertices / 4);
        Vertex2D* v = list.AddQuads(sp.texture, batch);
        for (size_t q = 0; q < batch; ++q, ++done, v += 4) {
            const Particle& p = particles_[done];
            float f = Clamp01(p.age / p.life);
            float size = std::max(0.0f, Lerp(s.sizeStart, s.sizeEnd, f));
            // The size is the height; the width follows the picture's aspect, so a 64 by 32 sprite
            // at size 1 is 2 wide.
            float hw = size * 0.5f * aspect, hh = size * 0.5f;
            Vertex2D proto{};
            DrawList::PackColor(Multiply(Lerp(s.colorStart, s.colorEnd, f), tint_), proto);
            const float c[4][4] = {{-hw, -hh, rg.x, rg.y + rg.height},
                                   {hw, -hh, rg.x + rg.width, rg.y + rg.height},
                                   {hw, hh, rg.x + rg.width, rg.y},
                                   {-hw, hh, rg.x, rg.y}};
            for (int i = 0; i < 4; ++i) {
                v[i] = proto;
                v[i].x = p.position.x + c[i][0];
                v[i].y = p.position.y + c[i][1];
                v[i].u = c[i][2];
                v[i].v = c[i][3];
            }
        }
    }
}

}  // namespace fw

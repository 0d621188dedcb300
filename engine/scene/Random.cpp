/*
 * Spreads a 64-bit seed over four 32-bit words and derives floats, indices and points from
 * successive draws on them. The static Random calls forward to one stream built on first use, so a
 * draw by one caller shifts what the next one gets. Reseeding through Shared() leaves LastSeed as
 * it was.
 */
#include "engine/scene/Random.h"

#include <chrono>
#include <random>

namespace fw {

namespace {
uint64_t EntropySeed() {
    std::random_device rd;
    uint64_t v = (uint64_t(rd()) << 32) ^ rd();
    return v ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
RandomStream& Gen() {
    static RandomStream g(EntropySeed());
    return g;
}
std::optional<uint64_t> gLastSeed;
}  // namespace

void RandomStream::Seed(uint64_t x) {
    for (auto& w : s_) {
        x += 0x9E3779B97F4A7C15ull;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        w = uint32_t((z ^ (z >> 31)) >> 16);
    }
    // An all-zero state would stay zero through every shift and xor and yield only zeros.
    if (!(s_[0] | s_[1] | s_[2] | s_[3])) s_[0] = 1;
}

uint32_t RandomStream::NextU32() {
    // Taken from s_[1] before the steps below change it; their order is part of the sequence a
    // seed gives.
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomStream::Value() {
    // 24 random bits over 2^24 - 1 steps, so 0 and 1 are both reachable and every value is exact in a float.
    return float(NextU32() >> 8) / float((1u << 24) - 1);
}

float RandomStream::Range(float a, float b) {
    return a + (b - a) * Value();
}

int RandomStream::Index(int n) {
    if (n <= 0) return 0;
    // Scales the draw by multiplying instead of by remainder: with n = 6, a draw of 0x80000000
    // gives 3.
    return int((uint64_t(NextU32()) * uint64_t(n)) >> 32);
}

int RandomStream::IntInclusive(int lo, int hi) {
    if (hi < lo) return lo;
    return lo + Index(hi - lo + 1);
}

Vec2 RandomStream::InsideUnitCircle() {
    for (;;) {
        // Points in the square's corners are redrawn, so the number of draws used varies.
        float x = Range(-1, 1), y = Range(-1, 1);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

RandomStream& Random::Shared() {
    return Gen();
}

void Random::Seed(uint64_t seed) {
    Gen().Seed(seed);
    gLastSeed = seed;
}
void Random::SeedFromEntropy() {
    Gen().Seed(EntropySeed());
    gLastSeed.reset();
}
std::optional<uint64_t> Random::LastSeed() {
    return gLastSeed;
}
uint32_t Random::NextU32() {
    return Gen().NextU32();
}
float Random::Value() {
    return Gen().Value();
}
float Random::Range(float a, float b) {
    return Gen().Range(a, b);
}
int Random::Index(int n) {
    return Gen().Index(n);
}
int Random::IntInclusive(int lo, int hi) {
    return Gen().IntInclusive(lo, hi);
}
Vec2 Random::InsideUnitCircle() {
    return Gen().InsideUnitCircle();
}

}  // namespace fw

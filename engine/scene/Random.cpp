#include "engine/scene/Random.h"

#include <chrono>
#include <random>

namespace fw {

namespace {
// xoshiro128** with a splitmix64 seeder.
struct Generator {
    uint32_t s[4];
    Generator() { Seed(EntropySeed()); }
    static uint64_t EntropySeed() {
        std::random_device rd;
        uint64_t v = (uint64_t(rd()) << 32) ^ rd();
        return v ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    void Seed(uint64_t x) {
        for (auto& w : s) {
            x += 0x9E3779B97F4A7C15ull;
            uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            w = uint32_t((z ^ (z >> 31)) >> 16);
        }
        if (!(s[0] | s[1] | s[2] | s[3])) s[0] = 1;
    }
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t Next() {
        uint32_t result = Rotl(s[1] * 5, 7) * 9;
        uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};
Generator& Gen() {
    static Generator g;
    return g;
}
std::optional<uint64_t> gLastSeed;
}  // namespace

void Random::Seed(uint64_t seed) {
    Gen().Seed(seed);
    gLastSeed = seed;
}
void Random::SeedFromEntropy() {
    Gen().Seed(Generator::EntropySeed());
    gLastSeed.reset();
}
std::optional<uint64_t> Random::LastSeed() {
    return gLastSeed;
}
uint32_t Random::NextU32() {
    return Gen().Next();
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so 0 and 1 are both reachable and every value is exact in a float.
    return float(Gen().Next() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

int Random::Index(int n) {
    if (n <= 0) return 0;
    return int((uint64_t(Gen().Next()) * uint64_t(n)) >> 32);
}

int Random::IntInclusive(int lo, int hi) {
    if (hi < lo) return lo;
    return lo + Index(hi - lo + 1);
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        float x = Range(-1, 1), y = Range(-1, 1);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

}  // namespace fw

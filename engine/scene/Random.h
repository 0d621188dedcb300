// The one shared random generator of the game: unseeded by default, seedable for tests and replays.
// The same seed gives the same draws on every platform (no standard-library distributions are used).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/scene/Math.h"

namespace fw {

// A generator of one's own (xoshiro128** seeded by splitmix64), for numbers that must not move the shared one's
// draws: the same seed gives the same numbers everywhere.
class RandomStream {
  public:
    explicit RandomStream(uint64_t seed) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // A fraction in [0, 1], both ends possible.
    float Value();
    // A float in [a, b], both ends possible.
    float Range(float a, float b);
    // An integer in [0, n); 0 when n <= 0.
    int Index(int n);
    // An integer in [lo, hi] inclusive.
    int IntInclusive(int lo, int hi);
    // A point inside the unit circle (uniform over its area).
    Vec2 InsideUnitCircle();

  private:
    uint32_t s_[4];
};

class Random {
  public:
    static void Seed(uint64_t seed);
    // Seeds from the system's entropy source.
    static void SeedFromEntropy();
    // The seed last given to Seed (nothing while the generator runs from entropy).
    static std::optional<uint64_t> LastSeed();
    // A fraction in [0, 1], both ends possible.
    static float Value();
    // A float in [a, b], both ends possible.
    static float Range(float a, float b);
    // An integer in [0, n); 0 when n <= 0.
    static int Index(int n);
    // An integer in [lo, hi] inclusive.
    static int IntInclusive(int lo, int hi);
    // A point inside the unit circle (uniform over its area).
    static Vec2 InsideUnitCircle();
    static uint32_t NextU32();
    // The shared generator itself, for code that takes any stream.
    static RandomStream& Shared();
};

}  // namespace fw

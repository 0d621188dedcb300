// The human-like pilot's own errors, from its seed: the same run gives the same errors, and the game's own draws
// do not move.
#pragma once

#include <cstdint>

#include "engine/scene/Random.h"

namespace pilot {

// How far off the moment it meant a person's tap lands: the standard error, in seconds.
constexpr float kTapError = 0.04f;

class TapErrors {
  public:
    explicit TapErrors(uint64_t seed) : stream_(seed) {}
    // A normal deviate by Box–Muller rather than a standard library's distribution, whose numbers differ from one
    // library to the next.
    float Normal();
    // The next tap's error, in seconds.
    float Next() { return Normal() * kTapError; }

  private:
    fw::RandomStream stream_;
};

}  // namespace pilot

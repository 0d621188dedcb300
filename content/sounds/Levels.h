// How loud each kind of sound is made. Every clip is made to its kind's loudness (LUFS by BS.1770: a cue over its
// loudest 400 ms, the music integrated), never to a peak: cues then sit well over the music, whatever their shape.
#pragma once

#include "content/sounds/Synth.h"

namespace content::levels {

enum class Kind {
    Music,   // the loops, under everything
    Reward,  // a coin, a pick-up, the bird's crash and the fail
    Win,     // the win and a new best
    Impact,  // smashes, hits, piston slams, the launchers' shots
    Motion,  // wing beats, the launchers' handling, wind, the roller-coaster, chirps
    Ui,      // buttons and sliders: clear over the menu's tune even where it is loudest
};

constexpr float Lufs(Kind k) {
    switch (k) {
        case Kind::Music:
            return -26;
        case Kind::Reward:
            return -16;
        case Kind::Win:
            return -14;
        case Kind::Impact:
            return -18;
        case Kind::Motion:
            return -20;
        case Kind::Ui:
            return -21;
    }
    return -26;
}

// No sample goes above -1 dBFS; the limiter aims a little under it, for what 16-bit rounding adds.
inline constexpr float kPeakDb = -1.0f;
inline constexpr float kLimiterDb = -1.2f;

// Brings a finished sound to its kind's loudness.
inline void Apply(synth::Buffer& b, Kind k) {
    synth::MakeLoud(b, Lufs(k), kLimiterDb, k != Kind::Music);
    if (k != Kind::Music) synth::ZeroMean(b);  // a loop's mean is kept by its own filter, its seam untouched
}

}  // namespace content::levels

// The two music loops, made from code: a cheerful one for the run and a tenser one for the boss.
#pragma once

#include "content/sounds/Synth.h"

namespace content::music {

// The music is soft and its highest sounds sit below 10 kHz: this rate keeps start-up quick.
constexpr int kMusicRate = 24000;

// 16 bars at 120 beats a minute (32 s), C major.
synth::Buffer NormalLoop();
// 16 bars at 128 beats a minute (30 s), A minor.
synth::Buffer BossLoop();

}  // namespace content::music

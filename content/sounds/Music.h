// The two music loops, made from code: a cheerful one for the run and a tenser one for the boss.
#pragma once

#include "content/sounds/Synth.h"

namespace content::music {

// The music is soft and its highest sounds sit below 10 kHz: this rate keeps start-up quick.
constexpr int kMusicRate = 24000;

// Each loop is kLoopBars bars of four beats at its tempo, beats a minute.
constexpr int kLoopBars = 16;
constexpr float kNormalBpm = 120, kBossBpm = 128;
constexpr float LoopSeconds(float bpm) {
    return float(kLoopBars) * 4.0f * 60.0f / bpm;
}

// At kNormalBpm (32 s), C major.
synth::Buffer NormalLoop();
// At kBossBpm (30 s), A minor.
synth::Buffer BossLoop();

}  // namespace content::music

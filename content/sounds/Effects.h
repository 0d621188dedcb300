// The game's sound effects, each made from code.
#pragma once

#include "content/sounds/Synth.h"

namespace content::effects {

// How long each effect lasts, known without making it (a silent output needs nothing more).
namespace seconds {
inline constexpr float ButtonClick = 0.09f;
inline constexpr float SlingshotStretch = 0.7f;
inline constexpr float SlingshotRelease = 0.6f;
inline constexpr float CrossbowTurn = 0.32f;
inline constexpr float CrossbowShot = 0.7f;
inline constexpr float BombThrowerShot = 0.8f;
inline constexpr float WoodBreak = 0.6f;
inline constexpr float StoneBreak = 0.8f;
inline constexpr float CoasterRunning = 2.4f;
inline constexpr float BirdHitsWall = 0.35f;
inline constexpr float BirdLandsInNest = 0.7f;
inline constexpr float BirdFallsAfterCrash = 1.1f;
inline constexpr float WoodenWingBeat = 0.16f;
inline constexpr float FeatheredWingBeat = 0.16f;
inline constexpr float LanternTaken = 1.0f;
inline constexpr float RampageTaken = 1.0f;
inline constexpr float CoinTaken = 0.45f;
inline constexpr float WindRush = 0.9f;
inline constexpr float PistonCrush = 0.8f;
inline constexpr float WinCall = 1.4f;
inline constexpr float FailBeep = 0.8f;
inline constexpr float NewBest = 1.3f;
inline constexpr float FireworkBurst = 1.2f;
inline constexpr float Chirp = 0.3f;
}  // namespace seconds

synth::Buffer ButtonClick();
synth::Buffer SlingshotStretch();
synth::Buffer SlingshotRelease();
synth::Buffer CrossbowTurn();
synth::Buffer CrossbowShot();
synth::Buffer BombThrowerShot();
synth::Buffer WoodBreak();
synth::Buffer StoneBreak();
synth::Buffer CoasterRunning();
synth::Buffer BirdHitsWall();
synth::Buffer BirdLandsInNest();
synth::Buffer BirdFallsAfterCrash();
// The wing beats come in takes, played in turn: the sound a player hears most never repeats itself exactly.
inline constexpr int kWingBeatTakes = 4;
synth::Buffer WoodenWingBeat(int take);
synth::Buffer FeatheredWingBeat(int take);
synth::Buffer LanternTaken();
synth::Buffer RampageTaken();
synth::Buffer CoinTaken();
synth::Buffer WindRush();
synth::Buffer PistonCrush();
synth::Buffer WinCall();
synth::Buffer FailBeep();
// A bright rising fanfare of bells with a shimmer on top: a run that beat its best.
synth::Buffer NewBest();
// A far-off thump and the crackle of the sparks as they open: a firework over the city.
synth::Buffer FireworkBurst();
synth::Buffer Chirp(int variant);

}  // namespace content::effects

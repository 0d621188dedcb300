// The game's sound effects, each made from code.
#pragma once

#include "content/sounds/Synth.h"

namespace content::effects {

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
synth::Buffer WoodenWingBeat();
synth::Buffer FeatheredWingBeat();
synth::Buffer LanternTaken();
synth::Buffer RampageTaken();
synth::Buffer CoinTaken();
synth::Buffer WindRush();
synth::Buffer PistonCrush();
synth::Buffer WinCall();
synth::Buffer FailBeep();
// A bright rising fanfare of bells with a shimmer on top: a run that beat its best.
synth::Buffer NewBest();
synth::Buffer Chirp(int variant);

}  // namespace content::effects

// A pilot that plays a run the way a player would, through the input devices: it starts the game from the menu,
// confirms the loadout, works the chosen launcher (pulls the slingshot, aims and fires the crossbow, presses the bomb
// thrower), taps to take over from the projectile, keeps the bird clear of what comes, uses a skill when no way is
// clear, and lands in the car. For demonstrations, balance runs and end-to-end checks.
//
// The human-like pilot sees only what is on the screen, acts on what it saw 0.2 s before, and its taps land a
// normally distributed 40 ms off the moment it meant.
#pragma once

#include <cstdint>

namespace fw {
class World;
}

namespace pilot {

struct AutopilotOptions {
    bool human = false;
    uint64_t seed = 0;  // the human-like pilot's own errors come from it
};

// Adds the pilot to the world (it lives across scene loads and acts in whichever run scene is active).
void EnableAutopilot(fw::World& world, const AutopilotOptions& options = {});

// Hands the pilot's presses to the devices. The pilot decides while a frame runs; like a player's, its input
// reaches the devices between frames, where the platform's events do: call this there, before the frame begins.
void FeedAutopilot(fw::World& world);

}  // namespace pilot

// A pilot that plays a run the way a player would, through the input devices: it confirms the loadout, pulls the
// slingshot, taps to take over from the projectile and keeps the bird in the middle of the corridor, then lands
// it in the car. For demonstrations, balance runs and end-to-end checks.
#pragma once

namespace fw {
class World;
}

namespace content {

// Adds the pilot to the world (it lives across scene loads and acts in whichever run scene is active).
void EnableAutopilot(fw::World& world);

}  // namespace content

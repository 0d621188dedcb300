// What the player has asked of the system as a whole, as far as the platform can tell.
#pragma once

namespace fw {

// The system asks for less motion on screen (the browser's prefers-reduced-motion). The desktop and the headless
// runner have no such question to ask, so they say no; the game's own setting covers them.
bool SystemPrefersReducedMotion();

}  // namespace fw

// The game's authored content: its scenes, templates and tuning, registered with a world.
#pragma once

namespace fw {
class World;
}

namespace content {

// Registers every scene of the game by name.
// With `drawing` false (the headless runner) the art is measured but its pixels are not kept.
void RegisterScenes(fw::World& world, bool drawing = true);

}  // namespace content

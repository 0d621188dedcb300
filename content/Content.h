// The game's authored content: its scenes, templates and tuning, registered with a world.
#pragma once

namespace fw {
class World;
}

namespace content {

// Registers every scene of the game by name.
void RegisterScenes(fw::World& world);

}  // namespace content

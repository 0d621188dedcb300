// The game's authored content: its scenes, templates and tuning, registered with a world.
#pragma once

#include <string>
#include <string_view>

namespace fw {
class World;
}

namespace content {

// Registers every scene of the game by name.
// With `drawing` false (the headless runner) the art is measured but its pixels are not kept.
void RegisterScenes(fw::World& world, bool drawing = true);

// The scenes that hold a run (each load starts a new course).
inline bool IsRunScene(std::string_view name) {
    return name == "Test_Game" || name == "Flight_Test";
}

}  // namespace content

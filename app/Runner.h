// Runs the game: headless at a fixed frame time, or in a desktop window.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace fw {
class World;
}

namespace app {

// The game's state as JSON (scene, frame, time, time scale, log lines and what the game adds).
std::string DumpState(const fw::World& world);

// Returns the process exit code.
int RunHeadless(const Options& options);
int RunDesktop(const Options& options);

}  // namespace app

// Runs the game: headless at a fixed frame time, or in a desktop window; both feed a --script if given.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace fw {
class World;
}

namespace app {

// The game's state as JSON (scene, frame, time, time scale, log lines and every registered section).
std::string DumpState(const fw::World& world);

// The sections the app itself adds to the dump (once per process; later calls do nothing).
void RegisterDumpSections();

// Returns the process exit code: 0, 1 when something failed while running (a scripted click that found no
// button, a dump or screenshot that could not be written), 2 for a bad command line, script or scene.
int RunHeadless(const Options& options);
int RunDesktop(const Options& options);

}  // namespace app

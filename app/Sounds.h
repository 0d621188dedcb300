// The command line's sound options: listing every sound, and playing one through the sound device.
#pragma once

#include <ostream>
#include <string>

namespace app {

// One line a clip (the table's, by category, then the random chirps): name, category and length ("0.7 s"),
// separated by tabs. Returns the exit code.
int ListSounds(std::ostream& out);
// Plays the named clip through the sound device and waits for it to end; says so when the name is unknown
// (exit code 2) or when no device opens (exit code 1).
int PlaySound(const std::string& name, std::ostream& out);

}  // namespace app

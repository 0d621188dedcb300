// The command line's sound options: listing every sound, playing one through the sound device, and writing
// them all out as WAV files.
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
// Writes every clip (the table's, the random chirps and each flap's other takes) into `dir` as a 16-bit WAV
// file named after the clip ("康陶.wav"), making the folder if it is missing, and one line a file to `out`.
// Exit code 1 (and a line on standard error) when a file cannot be written.
int ExportSounds(const std::string& dir, std::ostream& out);

}  // namespace app

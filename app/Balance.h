// The balance report from the command line: each of its runs is a headless session of the game.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the report; returns the exit code.
int RunBalance(const Options& options);

}  // namespace app

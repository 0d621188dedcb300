// The balance report: N seeds × every launcher × both bodies, flown headless by the pilot and the human-like
// pilot on every core; a table on the terminal, JSON for tools and a picture of where runs end along the course.
#pragma once

#include <cstdio>

#include "app/CommandLine.h"

namespace app {

// Runs the report; returns the exit code (1 when a run could not be made or a file not written).
int RunBalance(const Options& options);

}  // namespace app

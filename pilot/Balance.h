// The balance report: N seeds × every launcher × both bodies, flown headless by the pilot and the human-like
// pilot on every core; a table on the terminal, JSON for tools and a picture of where runs end along the course.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/Loadout.h"

namespace pilot {

// One run of the report: which pilot flies which loadout on which seed.
struct BalanceRun {
    bool human = false;
    content::Loadout loadout;
    uint64_t seed = 0;
};

struct BalanceOptions {
    int seeds = 0;
    int firstSeed = 1;
    int jobs = 0;                           // runs at once (0: every core)
    std::string report = "balance-report";  // the folder the report's files go to
    std::vector<std::string> loadout;       // loadout words the runs are narrowed to (already checked)
    bool onePilot = false;                  // only `human`'s pilot flies
    bool human = false;
    std::string version;  // the program's, for the JSON
};

// Plays one run to its end in the calling process and reports it (the run watch's report with "frames"), or
// {"outcome": "error"} when it could not start.
using PlayRun = std::function<nlohmann::ordered_json(const BalanceRun&)>;

// Runs the report, each run by `play` in a process of its own; returns the exit code (1 when a run could not be
// made or a file not written).
int RunBalance(const BalanceOptions& options, const PlayRun& play);

}  // namespace pilot

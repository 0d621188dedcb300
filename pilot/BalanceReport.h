// The balance report's own figures: per pilot, launcher, body and hat the share of runs won, seconds, scores,
// smashes, skills and losses by cause; a table for the terminal, JSON for tools and a picture of where runs end.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pilot/Balance.h"

namespace pilot {

// One run of the report with what the run watch said of it.
struct BalanceResult : BalanceRun {
    nlohmann::ordered_json report;
};

struct BalanceReport {
    std::string table;            // balance.txt, also printed
    nlohmann::ordered_json json;  // balance.json
    std::string picture;          // deaths.svg
};

// The value below which a fraction `p` of the values lie, between neighbours; `sorted` is in order.
double Percentile(const std::vector<double>& sorted, double p);

// The report of `tasks`, flown by `pilots` (false: the pilot, true: the human-like pilot) over `seeds` seeds from
// `firstSeed` on.
BalanceReport MakeBalanceReport(const std::vector<BalanceResult>& tasks, const std::vector<bool>& pilots, int seeds,
                                const std::string& version, int firstSeed = 1);

}  // namespace pilot

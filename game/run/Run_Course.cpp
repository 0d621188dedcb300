/*
 * Keeps one process-wide state behind static functions: the plan made ahead of a run, the seed
 * settled when the run begins, and a notice that is handed over once.
 */
#include "game/run/Run_Course.h"

#include <utility>

namespace {
struct State {
    Course_Plan plan;
    std::optional<uint64_t> seed;
    std::string notice;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Run_Course::Plan(Course_Plan plan) {
    S().plan = std::move(plan);
}

const Course_Plan& Run_Course::Planned() {
    return S().plan;
}

// Only a plan of kind Own uses `drawn`; Daily works its seed out from the date and Challenge
// brings its own.
uint64_t Run_Course::Begin_Run(uint64_t drawn) {
    const Course_Plan& p = S().plan;
    uint64_t seed = p.kind == Course_Plan::Kind::Daily       ? Daily_Seed(p.date)
                    : p.kind == Course_Plan::Kind::Challenge ? p.challenge.seed
                                                             : drawn;
    S().seed = seed;
    return seed;
}

std::optional<uint64_t> Run_Course::Seed() {
    return S().seed;
}

void Run_Course::Reset() {
    S() = State{};
}

void Run_Course::Set_Notice(std::string line) {
    S().notice = std::move(line);
}

std::string Run_Course::Take_Notice() {
    return std::exchange(S().notice, {});
}

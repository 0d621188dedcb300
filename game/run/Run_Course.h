// Which course the run scenes fly: one of their own (a seed drawn for each run), the day's course, or the course of
// a friend's challenge with its loadout and ghost. A plan holds for every run scene until another is made (the end
// panel's button flies the same course again; the main menu's start goes back to courses of their own).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/run/Challenge.h"
#include "game/run/Daily_Course.h"

struct Course_Plan {
    enum class Kind { Own, Daily, Challenge };
    Kind kind = Kind::Own;
    Course_Date date;     // the day, for the day's course
    Challenge challenge;  // the friend's run, for a challenge

    static Course_Plan Own() { return {}; }
    static Course_Plan Day(const Course_Date& d) {
        Course_Plan p;
        p.kind = Kind::Daily;
        p.date = d;
        return p;
    }
    static Course_Plan Friend(Challenge c) {
        Course_Plan p;
        p.kind = Kind::Challenge;
        p.challenge = std::move(c);
        return p;
    }
};

class Run_Course {
  public:
    static void Plan(Course_Plan plan);
    static const Course_Plan& Planned();
    // A run scene starts: its seed is the plan's, or `drawn` for a course of its own. The run in play keeps it.
    static uint64_t Begin_Run(uint64_t drawn);
    // The seed of the run in play (nothing before the first run scene).
    static std::optional<uint64_t> Seed();
    // The text key of a line for the main menu to show once (a challenge link that could not be opened).
    static void Set_Notice(std::string key);
    static std::string Take_Notice();
    // Back to courses of their own, with no run in play (for tests).
    static void Reset();
};

// The day's course: every player flies the same one on the same date, and another one the next day. Its seed comes
// from the local calendar date alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Course_Date {
    int year = 2000, month = 1, day = 1;

    // 20260131 for 31 January 2026: ordered as the dates are.
    int Number() const { return year * 10000 + month * 100 + day; }
    // "2026-01-31".
    std::string Text() const;
    bool operator==(const Course_Date&) const = default;
};

// A date written YYYY-MM-DD (years 2000 to 9999, a real day of that month); nothing for anything else.
std::optional<Course_Date> Parse_Course_Date(std::string_view text);
// The same number for every run of every build on that date; run seeds are below a billion, as drawn ones are.
uint64_t Daily_Seed(const Course_Date& date);
// The device's date today, by its own time zone.
Course_Date Local_Today();

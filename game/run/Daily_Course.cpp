/*
 * Turns a calendar date into a course seed, and reads and writes such dates as text. Parsing
 * accepts just the fixed ten-character form, and the seed depends on nothing but the date's
 * number.
 */
#include "game/run/Daily_Course.h"

#include <cstdio>
#include <ctime>

namespace {

bool Leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, since it indexes the table directly.
int Days_In(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : days[m - 1];
}

}  // namespace

std::string Course_Date::Text() const {
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", year, month, day);
    return s;
}

std::optional<Course_Date> Parse_Course_Date(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    auto digits = [&t](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    Course_Date d;
    if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day)) return std::nullopt;
    // The month's range is tested before Days_In is called, as month 13 would read past its table.
    // 2023-02-29 is refused, 2024-02-29 passes.
    if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > Days_In(d.year, d.month))
        return std::nullopt;
    return d;
}

uint64_t Daily_Seed(const Course_Date& date) {
    // A splitmix64 finish spreads neighbouring dates over the whole range.
    uint64_t z = uint64_t(date.Number()) * 0x9E3779B97F4A7C15ull + 0x6461696C79ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The steps above keep different dates distinct; this remainder, 0 to 999999999, may let two
    // dates share a seed.
    return z % 1000000000u;
}

Course_Date Local_Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The game's one thread reads the clock, so the shared result of localtime is safe here.
    if (std::tm* t = std::localtime(&now)) local = *t;
    // tm counts years from 1900 and months from 0, so 126, 0, 31 becomes 2026-01-31.
    return Course_Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

#include "engine/scene/Log.h"

#include <algorithm>
#include <cstdio>

namespace fw {

namespace {
struct LogState {
    std::vector<LogLine> lines;
    unsigned long long lastId = 0;
    std::function<void(const LogLine&)> echo;
    bool echoOn = true;
};
LogState& State() {
    static LogState s;
    return s;
}
void DefaultEcho(const LogLine& l) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(l.level), l.text.c_str());
}
}  // namespace

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Info(std::string_view t) {
    Write(LogLevel::Info, t);
}
void Log::Warning(std::string_view t) {
    Write(LogLevel::Warning, t);
}
void Log::Error(std::string_view t) {
    Write(LogLevel::Error, t);
}

namespace {
void Echo(const LogLine& l) {
    auto& s = State();
    if (!s.echoOn) return;
    if (s.echo)
        s.echo(l);
    else
        DefaultEcho(l);
}

// One more of a line kept: said again only at each power of ten, so that the echo stays readable.
void Count(LogLine& line) {
    ++line.count;
    unsigned long long c = line.count;
    while (c % 10 == 0) c /= 10;
    if (c == 1) Echo({line.level, line.text + " (" + std::to_string(line.count) + " times)", line.count, line.id});
}
}  // namespace

unsigned long long Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (level != LogLevel::Info && !s.lines.empty() && s.lines.back().level == level && s.lines.back().text == text) {
        Count(s.lines.back());
        return s.lines.back().id;
    }
    s.lines.push_back({level, std::string(text), 1, ++s.lastId});
    Echo(s.lines.back());
    return s.lastId;
}

bool Log::Repeat(unsigned long long id) {
    auto& lines = State().lines;
    auto it = std::lower_bound(lines.begin(), lines.end(), id, [](const LogLine& l, auto v) { return l.id < v; });
    if (it == lines.end() || it->id != id) return false;
    Count(*it);
    return true;
}

const std::vector<LogLine>& Log::Lines() {
    return State().lines;
}
void Log::Clear() {
    State().lines.clear();
}
void Log::SetEcho(std::function<void(const LogLine&)> echo) {
    State().echo = std::move(echo);
}
void Log::SetEchoEnabled(bool on) {
    State().echoOn = on;
}
bool Log::Contains(std::string_view text) {
    for (auto& l : State().lines)
        if (l.text == text) return true;
    return false;
}

}  // namespace fw

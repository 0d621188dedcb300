#include "engine/scene/Log.h"

#include <cstdio>

namespace fw {

namespace {
struct LogState {
    std::vector<LogLine> lines;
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

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    s.lines.push_back({level, std::string(text)});
    if (!s.echoOn) return;
    if (s.echo)
        s.echo(s.lines.back());
    else
        DefaultEcho(s.lines.back());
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

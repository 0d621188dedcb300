// The runtime log: info, warning and error lines, echoed to the platform and kept for tests and dumps.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    // How many times it happened: an error repeated every physics step is one line with its count.
    unsigned long long count = 1;
    unsigned long long id = 0;  // for Log::Repeat; never reused, not even after a clear
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Writes a line and returns its id. A warning or an error written again straight after itself is not a new
    // line: it raises the count of the one kept, which echoes again at 10, 100, 1000... times.
    static unsigned long long Write(LogLevel level, std::string_view text);
    // Counts the line of that id once more: for an error that goes on happening, each time a little different
    // (a value refused every physics step). False when the line is gone (cleared): write it again then.
    static bool Repeat(unsigned long long id);

    // Every line since the last clear, in order.
    static const std::vector<LogLine>& Lines();
    static void Clear();
    // Where lines go besides the capture (standard error by default; the browser console on the web).
    static void SetEcho(std::function<void(const LogLine&)> echo);
    static void SetEchoEnabled(bool on);
    static bool Contains(std::string_view text);
};

const char* LevelName(LogLevel level);

}  // namespace fw

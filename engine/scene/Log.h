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
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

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

#include "engine/scene/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#if !defined(__EMSCRIPTEN__)
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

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
std::string EchoText(const LogLine& l) {
    return std::string("[") + LevelName(l.level) + "] " + l.text + "\n";
}

#if defined(__EMSCRIPTEN__)
void DefaultEcho(const LogLine& l) {
    std::fputs(EchoText(l).c_str(), stderr);
}
#else
// Standard error can be a terminal or a pipe that takes tens of microseconds a line: info lines go to it from a
// thread of their own, so that a frame that logs does not wait for it. Warnings and errors are written at once,
// after what is queued, so that they are out even if the program goes down right after them.
class StderrWriter {
  public:
    static StderrWriter& Get() {
        static StderrWriter w;
        return w;
    }
    void Write(std::string text, bool now) {
        std::unique_lock lock(mutex_);
        pending_ += text;
        if (now) {
            idle_.wait(lock, [this] { return !writing_; });  // what the writer holds goes out first
            WriteOut(pending_);
            pending_.clear();
            return;
        }
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Run(); });
            } catch (const std::system_error&) {  // no threads to be had: write it here
                WriteOut(pending_);
                pending_.clear();
            }
        }
        // Not woken: waking a thread costs the frame about what the write would. It looks every kPoll.
    }
    // Whether the writer is gone (at exit): later lines are written at once.
    static bool& Closed() {
        static bool closed = false;
        return closed;
    }
    ~StderrWriter() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            Closed() = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        WriteOut(pending_);
    }

  private:
    static constexpr std::chrono::milliseconds kPoll{50};
    StderrWriter() = default;
    static void WriteOut(const std::string& text) {
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
    }
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait_for(lock, kPoll, [this] { return stop_; });
            if (stop_ && pending_.empty()) return;
            if (pending_.empty()) continue;
            std::string out;
            out.swap(pending_);
            // Written outside the lock, so that the game goes on queueing meanwhile; a warning or an error waits
            // for it, so that it never overtakes the lines before it.
            writing_ = true;
            lock.unlock();
            WriteOut(out);
            lock.lock();
            writing_ = false;
            idle_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::string pending_;
    bool stop_ = false, writing_ = false;
    std::thread thread_;
};

void DefaultEcho(const LogLine& l) {
    if (StderrWriter::Closed()) return (void)std::fputs(EchoText(l).c_str(), stderr);
    StderrWriter::Get().Write(EchoText(l), l.level != LogLevel::Info);
}
#endif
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

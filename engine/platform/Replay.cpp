/*
 * Turns replay text into a header, an end frame and an input script, and writes such text while a
 * run goes on. ParseReplay makes one pass through the lines: header lines fill the result, and
 * input lines go on to ParseScript once the whole text has been read. ReplayRecorder works the
 * other way: Open writes the header and then observes Input, At sets the frame number that later
 * lines carry, and Finish adds the end line. Events therefore belong between Open and Finish, with
 * At called before those of each frame.
 */
#include "engine/platform/Replay.h"

#include <charconv>
#include <cmath>

#include "engine/scene/Text.h"

namespace fw {

namespace {

// Outside text in a message: a short, printable excerpt however long the line.
std::string Quoted(std::string_view s) {
    return "'" + Excerpt(s) + "'";
}

const char* const kLoadoutUsage = "'loadout <body> <hat> <launcher>'";

}  // namespace

// Builds the result in a local Replay and moves it to `out` only at the very end, so a refused
// text leaves `out` as it was. The first problem found ends the parse.
bool ParseReplay(std::string_view text, std::string_view version, const LoadoutCheck& checkLoadout, Replay& out,
                 std::string& error) {
    Replay r;
    // The input lines go to the script reader with every other line blanked, so its messages name the file's lines.
    std::string body;
    body.reserve(text.size());
    bool format = false, inInput = false, haveVersion = false, haveSeed = false, haveLoadout = false;
    bool haveScene = false, haveScreen = false;
    // Zero means no end line yet; real line numbers start at 1.
    int endLine = 0;
    // Starts below zero so that input on frame 0 passes the order check.
    long long lastFrame = -1;
    int lineNo = 0;
    auto fail = [&](int line, const std::string& what) {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    // An editor's byte-order mark is no part of the first line, as in a script.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    // Lines end as they do in a script, so that the script reader's line numbers are the file's.
    size_t pos = 0;
    std::string_view raw;
    while (NextScriptLine(text, pos, raw)) {
        ++lineNo;
        std::string_view line = ScriptLineContent(raw);
        auto keep = [&](bool input) {
            if (input) body.append(raw);
            body.push_back('\n');
        };
        if (line.empty()) {
            keep(false);
            continue;
        }
        // w[0] is read below without a size check, which relies on a line with content giving at
        // least one word.
        auto w = ScriptWords(line);
        if (!format) {
            int n = 0;
            if (w[0] != "featherway-replay" || w.size() != 2 || !ParseWhole(w[1], n))
                return fail(lineNo, "expected 'featherway-replay " + std::to_string(kReplayFormat) +
                                        "' first, which every replay starts with (read " + Quoted(line) + ")");
            // Checked apart from the line's shape, so that a well-formed replay of another format
            // gets a message naming both numbers.
            if (n != kReplayFormat)
                return fail(lineNo, "replay format " + std::to_string(n) + ", but this featherway reads format " +
                                        std::to_string(kReplayFormat));
            format = true;
            keep(false);
            continue;
        }
        const bool header = w[0] == "version" || w[0] == "seed" || w[0] == "loadout" || w[0] == "scene" ||
                            w[0] == "screen" || w[0] == "featherway-replay";
        if (header && inInput) return fail(lineNo, "the header's " + Quoted(w[0]) + " line comes after the input");
        if (header) {
            // Returns whether the line was seen before and marks it as seen. The same flags later
            // tell whether the header is complete.
            auto twice = [&](bool& seen) {
                if (seen) return true;
                seen = true;
                return false;
            };
            if (w[0] == "featherway-replay") return fail(lineNo, "a second 'featherway-replay' line");
            if (w[0] == "version") {
                if (twice(haveVersion)) return fail(lineNo, "a second 'version' line");
                if (w.size() != 2) return fail(lineNo, "expected 'version <program version>'");
                if (w[1] != version)
                    return fail(lineNo, "recorded by featherway " + std::string(w[1]) + ", this is featherway " +
                                            std::string(version) + ", which plays back only its own replays");
                r.header.version = std::string(w[1]);
            } else if (w[0] == "seed") {
                if (twice(haveSeed)) return fail(lineNo, "a second 'seed' line");
                if (w.size() != 2 || !ParseWhole(w[1], r.header.seed))
                    return fail(lineNo, "expected 'seed <whole number>' (read " + Quoted(line) + ")");
            } else if (w[0] == "loadout") {
                if (twice(haveLoadout)) return fail(lineNo, "a second 'loadout' line");
                // Word 0 is the keyword. The number of words is not checked here beyond there
                // being one; judging them is left to checkLoadout, which returns the message when
                // it refuses. Without a checkLoadout any words pass.
                for (size_t i = 1; i < w.size(); ++i) r.header.loadout.emplace_back(w[i]);
                if (r.header.loadout.empty()) return fail(lineNo, std::string("expected ") + kLoadoutUsage);
                if (checkLoadout)
                    if (auto wrong = checkLoadout(r.header.loadout)) return fail(lineNo, *wrong);
            } else if (w[0] == "scene") {
                if (twice(haveScene)) return fail(lineNo, "a second 'scene' line");
                if (w.size() != 2) return fail(lineNo, "expected 'scene <name>'");
                r.header.scene = std::string(w[1]);
            } else {
                if (twice(haveScreen)) return fail(lineNo, "a second 'screen' line");
                // Both limits are inclusive: 64 and 16384 are accepted, 63 and 16385 refused.
                if (w.size() != 3 || !ParseWhole(w[1], r.header.screenWidth) ||
                    !ParseWhole(w[2], r.header.screenHeight) || r.header.screenWidth < 64 ||
                    r.header.screenHeight < 64 || r.header.screenWidth > 16384 || r.header.screenHeight > 16384)
                    return fail(lineNo, "expected 'screen <width> <height>' in pixels, 64 to 16384 (read " +
                                            Quoted(line) + ")");
            }
            keep(false);
            continue;
        }
        // The input begins: the header must be whole by now.
        if (!inInput) {
            // Scene and screen are not demanded: without their lines the header keeps its initial
            // values for them.
            if (!haveVersion) return fail(lineNo, "expected 'version <program version>' before the input");
            if (!haveSeed) return fail(lineNo, "expected 'seed <whole number>' before the input");
            if (!haveLoadout)
                return fail(lineNo,
                            std::string("expected ") + kLoadoutUsage + " before the input (read " + Quoted(line) + ")");
            inInput = true;
        }
        long long frame = 0;
        // A line that does not start with a frame number is not refused here; it is kept for
        // ParseScript to judge, and leaves lastFrame alone.
        bool numbered = ParseWhole(w[0], frame) && frame >= 0;
        if (endLine) return fail(lineNo, "input after the end line (line " + std::to_string(endLine) + ")");
        // Equal frames are allowed, since one frame can have several inputs: 5, 5, 7 passes, while
        // 5, 4 is refused.
        if (numbered && frame < lastFrame)
            return fail(lineNo, "frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame) +
                                    ": a replay's frames never go back");
        // The end line is blanked for the script reader and only sets endFrame. It has passed the
        // order check above, so '120 end' may follow input on frame 120 but not on 121.
        if (w.size() == 2 && w[1] == "end") {
            if (!numbered) return fail(lineNo, "expected '<frame> end' (read " + Quoted(line) + ")");
            if (frame > kMaxRunFrames)
                return fail(lineNo, "expected '<frame> end' with a frame count from 0 to " +
                                        std::to_string(kMaxRunFrames) + " (a run lasts at most 24 hours), not " +
                                        Quoted(w[0]));
            r.endFrame = frame;
            endLine = lineNo;
            keep(false);
            continue;
        }
        if (numbered) lastFrame = frame;
        keep(true);
    }
    if (!format)
        return fail(1, "expected 'featherway-replay " + std::to_string(kReplayFormat) + "': the file is empty");
    // Reached with a header and no input at all, where the checks inside the loop never ran. Such
    // a replay is accepted if these three lines are there.
    if (!inInput) {
        if (!haveVersion) return fail(lineNo, "the header ends without its 'version <program version>' line");
        if (!haveSeed) return fail(lineNo, "the header ends without its 'seed <whole number>' line");
        if (!haveLoadout) return fail(lineNo, std::string("the header ends without its ") + kLoadoutUsage + " line");
    }
    if (!ParseScript(body, r.script, error)) return false;
    out = std::move(r);
    return true;
}

// --- recording ---------------------------------------------------------------------------------------------------

ReplayRecorder::~ReplayRecorder() {
    // The file is still open only if Finish was not called. The observer holds `this`, so it has
    // to go before the recorder does; the file is closed without an end line.
    if (file_) {
        Input::SetObserver(nullptr);
        std::fclose(file_);
    }
}

bool ReplayRecorder::Open(const std::string& path, const ReplayHeader& h, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the replay " + Excerpt(path, 200);
        return false;
    }
    std::string loadout;
    for (const std::string& w : h.loadout) loadout += " " + w;
    Line("# featherway replay: the input of a run, frame by frame, and what the run started from");
    Line("featherway-replay " + std::to_string(kReplayFormat));
    Line("version " + h.version);
    Line("seed " + std::to_string(h.seed));
    Line("loadout" + loadout);
    Line("scene " + h.scene);
    Line("screen " + std::to_string(h.screenWidth) + " " + std::to_string(h.screenHeight));
    // Registered after the header is written, because ParseReplay refuses header lines once input
    // has begun. The lambda captures `this`, so the recorder must stay at its address until Finish
    // or the destructor.
    Input::SetObserver([this](const Input::FedEvent& e) { Write(e); });
    return !failed_;
}

void ReplayRecorder::At(long long frame) {
    // Flushes the finished frame's lines when the number changes, so if the program dies later
    // they have already left the stdio buffer.
    if (file_ && frame != frame_) std::fflush(file_);
    frame_ = frame;
}

void ReplayRecorder::Line(const std::string& text) {
    if (!file_) return;
    // failed_ is never cleared here, so one failed write makes Finish report failure even if later
    // ones succeed.
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) < 0) failed_ = true;
}

void ReplayRecorder::Click(std::string_view objectName) {
    Line(std::to_string(frame_) + " click " + std::string(objectName));
}

void ReplayRecorder::Write(const Input::FedEvent& e) {
    using K = Input::FedEvent::Kind;
    auto finite = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    auto at = [](Vec2 p) {
        std::string t(1, ' ');
        t += FormatFloat(p.x);
        t += ' ';
        t += FormatFloat(p.y);
        return t;
    };
    const std::string f = std::to_string(frame_) + " ";
    // A call with a position that is not a number leaves the pointer where it is: so does the same call there.
    Vec2 p = finite(e.position) ? e.position : Input::MousePosition();
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp:
            // The cast turns a negative key into a huge number, so one comparison refuses values
            // on both sides of the range.
            if (size_t(e.key) < size_t(Key::Count))
                Line(f + (e.kind == K::KeyDown ? "key-down " : "key-up ") + KeyName(e.key));
            return;
        case K::MouseMove:
            if (finite(e.position)) Line(f + "pointer-move" + at(p));
            return;
        case K::MouseButton:
            // Scripts press the primary button only; the others steer nothing in the game but still move the
            // pointer.
            if (e.button == 0)
                Line(f + (e.down ? "pointer-down" : "pointer-up") + at(p));
            else if (finite(e.position))
                Line(f + "pointer-move" + at(p));
            return;
        case K::TouchDown:
        case K::TouchMove:
            if (finite(e.position))
                Line(f + (e.kind == K::TouchDown ? "touch-down " : "touch-move ") + std::to_string(e.id) + at(p));
            return;
        case K::TouchUp:
            // Written even when the position is not finite, with the mouse position in its place,
            // so that a touch recorded as down is also lifted on playback.
            Line(f + "touch-up " + std::to_string(e.id) + at(p));
            return;
        case K::Text: {
            // One line a word: a script's text ends at white space and "enter" is the key. Spaces, and a '#'
            // opening a word (a comment there), cannot be written down and are left out.
            for (std::string_view word : ScriptWords(e.text)) {
                while (!word.empty() && word.front() == '#') word.remove_prefix(1);
                if (word == "enter") {
                    // The word is split into 'e', 'n', 't', 'e', 'r', five lines on the same
                    // frame, which type the same text without naming the key.
                    for (size_t c = 0; c < word.size(); ++c) Line(f + "type " + std::string(word.substr(c, 1)));
                } else if (!word.empty()) {
                    Line(f + "type " + std::string(word));
                }
            }
            return;
        }
        case K::Focus:
            Line(f + (e.down ? "focus-gained" : "focus-lost"));
            return;
    }
}

// `frames` must not be below the last frame written, or ParseReplay refuses the end line.
bool ReplayRecorder::Finish(long long frames) {
    if (!file_) return false;
    Input::SetObserver(nullptr);
    Line(std::to_string(frames) + " end");
    bool ok = !failed_;
    // Closing writes out what is still buffered, so a full disk may show only here. file_ is
    // cleared even on failure, which keeps the destructor from closing it again.
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    return ok;
}

}  // namespace fw

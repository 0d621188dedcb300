/*
 * Turns script text into a list of actions ordered by frame, then feeds them to the input devices
 * as the run reaches those frames. ParseScript cuts the text into lines, drops comments and
 * matches what is left against one table of forms. ScriptPlayer walks the sorted list with a
 * single cursor and calls Input, so the game sees scripted input as device input. World positions
 * and clicks by name go through ScriptHooks when they are played. The line helpers also serve the
 * replay reader, which keeps both counting lines alike.
 */
#include "engine/platform/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "engine/input/ScriptHooks.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

namespace {

// Line ends count too: a script's lines hold none, a typed text split into words may.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts a comment: '#' at the start or after white space.
std::string_view StripComment(std::string_view s) {
    // '5 type a#b # note' becomes '5 type a#b ': the first '#' has a letter before it and stays.
    // The blank left at the end is for Trim.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || IsSpace(s[i - 1]))) return s.substr(0, i);
    return s;
}

// The text after the first `n` words.
std::string_view Rest(std::string_view s, int n) {
    // Skips words instead of joining the later ones, so the spacing inside the text is kept: '5
    // type a  b' with n = 2 gives 'a  b'. With too few words the result is empty.
    size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
    }
    return Trim(s.substr(i));
}

// The copy gives strtof the terminating zero that a view lacks. The whole word has to be used up,
// so '12px' fails, and so do 'nan', 'inf' and a number too large for a float.
bool Number(std::string_view w, float& out) {
    std::string s(w);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// The usage text is what a bad line of this form gets as its error message.
struct Form {
    const char* name;
    ScriptAction::Kind kind;
    const char* usage;
};
// Read both ways: from name to kind when parsing, and from kind to name for the log. A new kind
// needs a row here and a case in both ParseLine and ScriptPlayer::Carry.
const Form kForms[] = {
    {"key-down", ScriptAction::Kind::KeyDown, "<frame> key-down <key>"},
    {"key-up", ScriptAction::Kind::KeyUp, "<frame> key-up <key>"},
    {"pointer-down", ScriptAction::Kind::PointerDown, "<frame> pointer-down <x> <y> [world]"},
    {"pointer-move", ScriptAction::Kind::PointerMove, "<frame> pointer-move <x> <y> [world]"},
    {"pointer-up", ScriptAction::Kind::PointerUp, "<frame> pointer-up <x> <y> [world]"},
    {"touch-down", ScriptAction::Kind::TouchDown, "<frame> touch-down <id> <x> <y> [world]"},
    {"touch-move", ScriptAction::Kind::TouchMove, "<frame> touch-move <id> <x> <y> [world]"},
    {"touch-up", ScriptAction::Kind::TouchUp, "<frame> touch-up <id> <x> <y> [world]"},
    {"click", ScriptAction::Kind::Click, "<frame> click <object-name>"},
    {"type", ScriptAction::Kind::Type, "<frame> type <text>"},
    {"focus-lost", ScriptAction::Kind::FocusLost, "<frame> focus-lost"},
    {"focus-gained", ScriptAction::Kind::FocusGained, "<frame> focus-gained"},
};

// A word of a bad line as a message quotes it.
std::string Quote(std::string_view word) {
    return "'" + Excerpt(word) + "'";
}

// Fills in one action from a line that has been trimmed and cut of its comment. `expected` is set
// from the start and replaced as more of the line is understood, so wherever this returns false it
// holds the closest description of what was wanted.
bool ParseLine(std::string_view line, ScriptAction& a, std::string& expected) {
    auto words = ScriptWords(line);
    expected =
        "<frame> <action> ... (actions: key-down, key-up, pointer-down, pointer-move, pointer-up, touch-down, "
        "touch-move, touch-up, click, type, focus-lost, focus-gained)";
    if (words.size() < 2) return false;
    // The upper bound is exclusive, so kMaxRunFrames itself is refused and the message names one
    // less.
    if (!ParseWhole(words[0], a.frame) || a.frame < 0 || a.frame >= kMaxRunFrames) {
        expected = "a frame number from 0 to " + std::to_string(kMaxRunFrames - 1) +
                   " first (a run lasts at most 24 hours), not " + Quote(words[0]);
        return false;
    }
    const Form* form = nullptr;
    for (auto& f : kForms)
        if (words[1] == f.name) form = &f;
    if (!form) {
        expected += ", not " + Quote(words[1]);
        return false;
    }
    a.kind = form->kind;
    // From here on a plain `return false` reports this form's usage.
    expected = form->usage;
    switch (a.kind) {
        case ScriptAction::Kind::KeyDown:
        case ScriptAction::Kind::KeyUp:
            if (words.size() != 3) return false;
            if (!KeyFromName(words[2], a.key)) {
                expected += " with a key such as space, escape, enter, backspace, a-z, 0-9, not " + Quote(words[2]);
                return false;
            }
            return true;
        case ScriptAction::Kind::PointerDown:
        case ScriptAction::Kind::PointerMove:
        case ScriptAction::Kind::PointerUp:
        case ScriptAction::Kind::TouchDown:
        case ScriptAction::Kind::TouchMove:
        case ScriptAction::Kind::TouchUp: {
            bool touch = a.kind == ScriptAction::Kind::TouchDown || a.kind == ScriptAction::Kind::TouchMove ||
                         a.kind == ScriptAction::Kind::TouchUp;
            // The index of x. '10 pointer-down 5 6' has four words, x at 2; '10 touch-down 1 5 6
            // world' has six, x at 3 and the optional 'world' at 5.
            size_t at = 2;
            if (touch) {
                // The size is tested first because a line of two words has no words[2]. A missing
                // id and a bad one get the same usage message.
                if (words.size() < 3 || !ParseWhole(words[2], a.touchId)) return false;
                at = 3;
            }
            if (words.size() != at + 2 && words.size() != at + 3) return false;
            if (!Number(words[at], a.position.x) || !Number(words[at + 1], a.position.y)) {
                expected += " with numbers for x and y";
                return false;
            }
            if (words.size() == at + 3) {
                if (words[at + 2] != "world") return false;
                a.world = true;
            }
            return true;
        }
        case ScriptAction::Kind::Click:
            // Takes the rest of the line rather than one word, so an object's name may contain
            // spaces.
            a.text = std::string(Rest(line, 2));
            return !a.text.empty();
        case ScriptAction::Kind::Type:
            a.text = std::string(Rest(line, 2));
            return !a.text.empty();
        case ScriptAction::Kind::FocusLost:
        case ScriptAction::Kind::FocusGained:
            return words.size() == 2;
    }
    return false;
}

const char* KindName(ScriptAction::Kind k) {
    for (auto& f : kForms)
        if (f.kind == k) return f.name;
    return "?";
}

}  // namespace

// The views point into the caller's text and hold no copy, so that text must outlive them.
std::vector<std::string_view> ScriptWords(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        // Trailing white space leaves start at the end of the text, and this test keeps an empty
        // word from being added.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Cuts at LF, CR or CRLF, the pair counting as one line end. A position past the size means there
// is nothing left, so 'a' followed by LF gives 'a', then an empty line, then false. Empty text
// gives one empty line. Start with pos at 0 and leave it alone between calls.
bool NextScriptLine(std::string_view text, size_t& pos, std::string_view& line) {
    if (pos > text.size()) return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    return true;
}

std::string_view ScriptLineContent(std::string_view line) {
    return Trim(StripComment(line));
}

bool ParseScript(std::string_view text, Script& out, std::string& error) {
    // Cleared before anything can fail, so after an error the caller holds an empty script and not
    // the previous one.
    out.actions.clear();
    Script s;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A byte order mark would otherwise stick to the first word and spoil its frame number.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    int lineNo = 0;
    size_t pos = 0;
    std::string_view raw;
    while (NextScriptLine(text, pos, raw)) {
        ++lineNo;
        std::string_view line = Trim(StripComment(raw));
        if (line.empty()) continue;
        ScriptAction a;
        a.line = lineNo;
        std::string expected;
        if (!ParseLine(line, a, expected)) {
            error = "line " + std::to_string(lineNo) + ": expected " + expected + " (read " + Quote(line) + ")";
            return false;
        }
        s.actions.push_back(std::move(a));
    }
    // Lines may stand in any order in the file. The sort has to be stable: a key-down and a key-up
    // of the same frame must stay in the order written. Feed and LastFrame both rely on this
    // order.
    std::stable_sort(s.actions.begin(), s.actions.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    out = std::move(s);
    return true;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error, const char* what) {
    text.clear();
    // Set in advance so that the early returns have a message, some adding a reason to it. It is
    // cleared once the file has been read.
    error = std::string("cannot read the ") + what + " " + Excerpt(path, 200);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // A directory opens like a file and reads as nothing.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        error += ": it is a directory";
        return false;
    }
    // Read in pieces up to the bound, so that an endless source (a device, a pipe) stops there.
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before the piece is added, so the text does not grow past the bound; a file of
        // exactly that size is accepted.
        if (text.size() + n > kMaxScriptBytes) {
            std::fclose(f);
            text.clear();
            error += ": it is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
            return false;
        }
        text.append(buf, n);
    }
    // A read of zero bytes means either the end or an error, and ferror tells which. It must be
    // asked before the file is closed. After an error the part already read is dropped, so half a
    // script is not run.
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        text.clear();
        return false;
    }
    error.clear();
    return true;
}

ScriptPlayer::ScriptPlayer(Script script) : script_(std::move(script)) {}

long long ScriptPlayer::LastFrame() const {
    // The actions are sorted, so the last has the highest frame. -1 lies before the first possible
    // frame and stands for an empty script.
    return script_.actions.empty() ? -1 : script_.actions.back().frame;
}

void ScriptPlayer::Feed(World& world, long long frame) {
    // Actions of frames already past (a late start) are carried out now rather than lost.
    while (next_ < script_.actions.size() && script_.actions[next_].frame <= frame) {
        // A failed action is counted and passed over. The cursor moves on either way, so it is not
        // tried again in the next frame and does not hold up those behind it.
        if (!Carry(world, script_.actions[next_])) ++failures_;
        ++next_;
    }
}

bool ScriptPlayer::ToScreen(World& world, const ScriptAction& a, Vec2& out) {
    if (!a.world) {
        out = a.position;
        return true;
    }
    // Stands as the reason when no hook is registered; a hook that fails may put its own in its
    // place.
    std::string error = "no main camera";
    const auto& hook = ScriptHooks::GetWorldToScreen();
    // The position is converted when the action is carried out, not when the script is read, so it
    // follows the world as it is in that frame.
    if (hook && hook(world, a.position, out, error)) return true;
    Log::Error("script line " + std::to_string(a.line) + ": " + KindName(a.kind) +
               " in world units needs the main camera: " + error);
    return false;
}

// Returns false when the action could not be carried out, which Feed counts. Positions are
// converted before Input is called, so a failed conversion feeds nothing to the devices.
bool ScriptPlayer::Carry(World& world, const ScriptAction& a) {
    Vec2 p;
    switch (a.kind) {
        case ScriptAction::Kind::KeyDown:
            Input::KeyDown(a.key);
            return true;
        case ScriptAction::Kind::KeyUp:
            Input::KeyUp(a.key);
            return true;
        case ScriptAction::Kind::PointerDown:
            if (!ToScreen(world, a, p)) return false;
            Input::MouseButton(0, true, p);
            return true;
        case ScriptAction::Kind::PointerMove:
            if (!ToScreen(world, a, p)) return false;
            Input::MouseMove(p);
            return true;
        case ScriptAction::Kind::PointerUp:
            if (!ToScreen(world, a, p)) return false;
            Input::MouseButton(0, false, p);
            return true;
        case ScriptAction::Kind::TouchDown:
            if (!ToScreen(world, a, p)) return false;
            Input::TouchDown(a.touchId, p);
            return true;
        case ScriptAction::Kind::TouchMove:
            if (!ToScreen(world, a, p)) return false;
            Input::TouchMove(a.touchId, p);
            return true;
        case ScriptAction::Kind::TouchUp:
            if (!ToScreen(world, a, p)) return false;
            Input::TouchUp(a.touchId, p);
            return true;
        case ScriptAction::Kind::Type:
            // The whole text has to be 'enter' to mean the key, pressed and released within the
            // frame; 'enter now' is typed as text.
            if (a.text == "enter") {
                Input::KeyDown(Key::Enter);
                Input::KeyUp(Key::Enter);
            } else {
                Input::TextTyped(a.text);
            }
            return true;
        case ScriptAction::Kind::FocusLost:
        case ScriptAction::Kind::FocusGained:
            Input::FocusChanged(a.kind == ScriptAction::Kind::FocusGained);
            return true;
        case ScriptAction::Kind::Click: {
            std::string error = "the UI offers no scripted clicks";
            // Stays empty when the hook needs no pointer for the click. If the hook fills it in,
            // the click is made below at that point.
            std::optional<Vec2> at;
            const auto& hook = ScriptHooks::GetClick();
            if (!hook || !hook(world, a.text, at, error)) {
                Log::Error("script line " + std::to_string(a.line) + ": cannot click " + Quote(a.text) + ": " + error);
                return false;
            }
            if (at) {
                // Press and release are fed together at the same point, so the pointer is up again
                // before the next action.
                Input::MouseButton(0, true, *at);
                Input::MouseButton(0, false, *at);
            }
            return true;
        }
    }
    return false;
}

}  // namespace fw

// Scripted input: one action a line, each at an exact frame, fed to the devices before that frame begins.
//
//   <frame> key-down <key>                  key-up likewise; space, escape, enter, backspace, a-z, 0-9, arrows
//   <frame> pointer-down <x> <y> [world]    also pointer-move, pointer-up; screen pixels from the bottom left,
//                                           or world units through the main camera with "world"
//   <frame> touch-down <id> <x> <y> [world] also touch-move, touch-up
//   <frame> click <object-name>             press and release the UI button on that scene object
//   <frame> type <text>                     text for the focused input field; "type enter" ends the edit
//   <frame> focus-lost                      the window loses the player's focus (focus-gained: gets it back)
//
// '#' at the start of a line or after a space starts a comment. Frames count from 0 at program start. Lines end
// with LF, CR LF or a lone CR; a UTF-8 byte-order mark at the start is skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace fw {

class World;

// The longest run that a script or the command line may ask for: 24 hours at 60 frames a second. A script's frames
// go from 0 to one less, so that its last action still has its frame.
inline constexpr long long kMaxRunFrames = 24LL * 60 * 60 * 60;
// The largest script file read (a day of play with a tap every half second takes about 7 MB).
inline constexpr size_t kMaxScriptBytes = size_t(16) << 20;

struct ScriptAction {
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        Click,
        Type,
        FocusLost,
        FocusGained
    };
    long long frame = 0;
    Kind kind = Kind::KeyDown;
    Key key = Key::Space;
    int touchId = 0;
    Vec2 position{};
    bool world = false;  // position in world units
    std::string text;    // click: the object's name; type: the text
    int line = 0;        // in the script file, for messages
};

struct Script {
    std::vector<ScriptAction> actions;  // in frame order (lines of one frame keep their order)
};

// A script line without its comment and surrounding white space (empty for a blank or comment line).
std::string_view ScriptLineContent(std::string_view line);
// The words of a line, split at white space.
std::vector<std::string_view> ScriptWords(std::string_view line);
// The line of `text` that starts at `pos`, and `pos` moved past its end (LF, CR LF or a lone CR, an old editor's
// line end); false once the text is used up. A text has one line more than it has line ends.
bool NextScriptLine(std::string_view text, size_t& pos, std::string_view& line);

// Reads a script. On the first malformed line returns false and says in `error` which line and what was
// expected there ("line 3: expected ..."), quoting at most a short excerpt of it; `out` is then left empty.
bool ParseScript(std::string_view text, Script& out, std::string& error);
// Reads a script file's text whole. A file that cannot be opened or read, a directory, or one larger than
// kMaxScriptBytes gives false and a reason in `error` ("cannot read the script FILE: ...").
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error, const char* what = "script");

// Feeds a script to the input devices frame by frame.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(Script script);

    // Feeds the actions of frame `frame` (call it once per frame, before Input::BeginFrame). An action that
    // cannot be carried out (no such button, no camera for world units) writes an error line and is skipped.
    void Feed(World& world, long long frame);
    // The frame of the last action, or -1 for an empty script.
    long long LastFrame() const;
    bool Finished() const { return next_ >= script_.actions.size(); }
    // How many actions could not be carried out.
    int Failures() const { return failures_; }

  private:
    bool Carry(World& world, const ScriptAction& a);
    bool ToScreen(World& world, const ScriptAction& a, Vec2& out);
    Script script_;
    size_t next_ = 0;
    int failures_ = 0;
};

}  // namespace fw

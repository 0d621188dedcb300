/*
 * Turns device events fed between frames into steady per-frame answers. Key, mouse, touch, text
 * and focus calls first pass Fed, which can block them or show them to the observer, and then
 * change one shared State. Presses and releases gather there as pending edges until BeginFrame
 * moves them into the current frame. Mouse and touch are kept apart and also merged into one
 * pointer, so the raw queries see a single pointer while the control queries can tell the two
 * apart. BeginFrame has to run once per frame, before the queries, for a down or up to last
 * exactly one frame.
 */
#include "engine/input/Input.h"

#include <array>
#include <cmath>

namespace fw {

namespace {

// `held` follows the feed at once, while `down` and `up` change only in Latch, from the pending
// pair.
struct ButtonState {
    bool held = false;
    bool down = false;  // went down during the current frame
    bool up = false;
    bool pendingDown = false;
    bool pendingUp = false;
};

struct State {
    std::array<ButtonState, size_t(Key::Count)> keys{};
    std::array<ButtonState, 3> pointer{};      // what the raw queries report: button 0 includes the primary touch
    std::array<ButtonState, 3> mouseDevice{};  // the mouse alone
    ButtonState touchPress;                    // the primary touch alone
    Vec2 mousePos{};
    std::vector<Input::TouchPoint> touches;
    // The id of the finger that acts as the pointer, -1 while there is none.
    int primaryTouch = -1;
    std::string typedPending, typed;
    int focusPending = 0, focus = 0;
    bool hasFocus = true;
    unsigned long long primaryPresses = 0;
    int width = 1280, height = 720;
    Input::Insets safeArea;
};

State& S() {
    static State s;
    return s;
}

// Outside the device state, so that Reset keeps them.
std::function<void(const Input::FedEvent&)>& Observer() {
    static std::function<void(const Input::FedEvent&)> o;
    return o;
}
bool gFeedOpen = true;

using Fe = Input::FedEvent::Kind;

// Whether a feeding call goes through; tells the observer of it.
bool Fed(const Input::FedEvent& e) {
    if (!gFeedOpen) return false;
    // The observer runs before the state changes. The event's text is only a view of the caller's
    // characters, so an observer that keeps it must copy it.
    if (Observer()) Observer()(e);
    return true;
}

void Press(ButtonState& b) {
    // A repeated press of a held button makes no new edge, so a key that auto-repeats goes down
    // once.
    if (!b.held) b.pendingDown = true;
    b.held = true;
}
void Release(ButtonState& b) {
    if (b.held) b.pendingUp = true;
    b.held = false;
}
// Pressed and released between two frames, a button has `held` false but both pending flags set:
// this frame reads down and up, and the next Latch clears both.
void Latch(ButtonState& b) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    b.pendingDown = b.pendingUp = false;
}
Input::ControlState Read(const ButtonState& b) {
    return {b.held, b.down, b.up};
}

bool Finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Button 0 of the raw queries is held while the mouse's left button or the primary touch is.
void RefreshPointer0() {
    auto& s = S();
    // Has to run after either source changes. If a finger lands while the left mouse button is
    // held, nothing happens here: the press count rises by 1, not 2, and button 0 goes up only
    // when both are let go.
    bool want = s.mouseDevice[0].held || s.touchPress.held;
    if (want && !s.pointer[0].held) {
        Press(s.pointer[0]);
        ++s.primaryPresses;
    } else if (!want && s.pointer[0].held) {
        Release(s.pointer[0]);
    }
}

const char* const kNames[] = {"space", "escape", "enter", "backspace", "a", "b", "c", "d",    "e",     "f",  "g",
                              "h",     "i",      "j",     "k",         "l", "m", "n", "o",    "p",     "q",  "r",
                              "s",     "t",      "u",     "v",         "w", "x", "y", "z",    "0",     "1",  "2",
                              "3",     "4",      "5",     "6",         "7", "8", "9", "left", "right", "up", "down"};
// Names are found by the key's number, so the list must keep the order of Key. The assert notices
// a missing or extra name, not two swapped ones.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Key::Count));

}  // namespace

bool KeyFromName(std::string_view name, Key& out) {
    // The match is exact, capitals included; `out` is left untouched when no name fits.
    for (size_t i = 0; i < size_t(Key::Count); ++i)
        if (name == kNames[i]) {
            out = Key(i);
            return true;
        }
    return false;
}
const char* KeyName(Key k) {
    return size_t(k) < size_t(Key::Count) ? kNames[size_t(k)] : "?";
}

void Input::KeyDown(Key k) {
    if (!Fed({.kind = Fe::KeyDown, .key = k})) return;
    if (size_t(k) < size_t(Key::Count)) Press(S().keys[size_t(k)]);
}
void Input::KeyUp(Key k) {
    if (!Fed({.kind = Fe::KeyUp, .key = k})) return;
    if (size_t(k) < size_t(Key::Count)) Release(S().keys[size_t(k)]);
}
void Input::MouseMove(Vec2 p) {
    if (!Fed({.kind = Fe::MouseMove, .position = p})) return;
    // While a finger is down it is the pointer; a mouse wandering meanwhile does not move it.
    if (Finite(p) && S().primaryTouch < 0) S().mousePos = p;
}
void Input::MouseButton(int button, bool down, Vec2 p) {
    if (!Fed({.kind = Fe::MouseButton, .button = button, .down = down, .position = p})) return;
    // An unknown button is dropped only here, after the observer has been told of it.
    if (button < 0 || button > 2) return;
    auto& s = S();
    // A non-finite position leaves the pointer where it was, but the press or release below still
    // counts.
    if (Finite(p) && s.primaryTouch < 0) s.mousePos = p;
    if (down)
        Press(s.mouseDevice[size_t(button)]);
    else
        Release(s.mouseDevice[size_t(button)]);
    // Button 0 is shared with touch and has to be merged; buttons 1 and 2 come from the mouse
    // alone and are passed straight on.
    if (button == 0) {
        RefreshPointer0();
    } else if (down) {
        Press(s.pointer[size_t(button)]);
    } else {
        Release(s.pointer[size_t(button)]);
    }
}
void Input::TouchDown(int id, Vec2 p) {
    if (!Fed({.kind = Fe::TouchDown, .id = id, .position = p})) return;
    auto& s = S();
    if (!Finite(p)) return;
    for (auto& t : s.touches)
        if (t.id == id) return;  // already down
    s.touches.push_back({id, p});
    // Later fingers are tracked in `touches` but neither move the pointer nor press it.
    if (s.primaryTouch < 0) {
        s.primaryTouch = id;
        s.mousePos = p;
        Press(s.touchPress);
        RefreshPointer0();
    }
}
void Input::TouchMove(int id, Vec2 p) {
    if (!Fed({.kind = Fe::TouchMove, .id = id, .position = p})) return;
    auto& s = S();
    if (!Finite(p)) return;
    for (auto& t : s.touches)
        if (t.id == id) t.position = p;
    if (id == s.primaryTouch) s.mousePos = p;
}
void Input::TouchUp(int id, Vec2 p) {
    if (!Fed({.kind = Fe::TouchUp, .id = id, .position = p})) return;
    auto& s = S();
    // The finger is removed before its position is looked at, so a non-finite last position cannot
    // leave it held.
    std::erase_if(s.touches, [&](const TouchPoint& t) { return t.id == id; });
    if (id == s.primaryTouch) {
        // No finger already down takes over. With 1 and 2 down, lifting 1 leaves 2 in the list
        // without being the pointer, and the next finger to land becomes primary.
        s.primaryTouch = -1;
        if (Finite(p)) s.mousePos = p;
        Release(s.touchPress);
        RefreshPointer0();
    }
}
void Input::TextTyped(std::string_view utf8) {
    if (!Fed({.kind = Fe::Text, .text = utf8})) return;
    S().typedPending += utf8;
}
void Input::FocusChanged(bool focused) {
    if (!Fed({.kind = Fe::Focus, .down = focused})) return;
    auto& s = S();
    // Only a change counts, so being told twice of the same focus reports one event.
    if (focused == s.hasFocus) return;
    s.hasFocus = focused;
    // Lost and regained between two frames (a page hidden and shown again) still reports the loss: what the
    // game does about a loss (pausing) matters more than noticing the return.
    s.focusPending = focused ? (s.focusPending < 0 ? -1 : 1) : -1;
    if (!focused) {
        // Keys and buttons let go while another window has focus never report their release: let go of all now.
        for (auto& k : s.keys) Release(k);
        for (auto& m : s.mouseDevice) Release(m);
        // The pointer can be released directly, without RefreshPointer0, because both sources of
        // button 0 are let go here as well.
        for (auto& m : s.pointer) Release(m);
        Release(s.touchPress);
        s.touches.clear();
        s.primaryTouch = -1;
    }
}
void Input::SetScreenSize(int w, int h) {
    // Size does not pass through Fed: it is taken even while the feed is closed, and the observer
    // is not told. A zero or negative size keeps the previous one.
    if (w <= 0 || h <= 0) return;
    S().width = w;
    S().height = h;
}

void Input::SetObserver(std::function<void(const FedEvent&)> observer) {
    Observer() = std::move(observer);
}
void Input::SetFeedOpen(bool open) {
    gFeedOpen = open;
}
void Input::SetSafeArea(Insets insets) {
    auto ok = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    S().safeArea = {ok(insets.left), ok(insets.right), ok(insets.top), ok(insets.bottom)};
}

Input::Insets Input::SafeArea() {
    return S().safeArea;
}

void Input::BeginFrame() {
    auto& s = S();
    for (auto& k : s.keys) Latch(k);
    for (auto& m : s.pointer) Latch(m);
    for (auto& m : s.mouseDevice) Latch(m);
    Latch(s.touchPress);
    // After the swap `typedPending` holds the previous frame's text, which the clear then drops.
    s.typed.swap(s.typedPending);
    s.typedPending.clear();
    s.focus = s.focusPending;
    s.focusPending = 0;
}

void Input::Reset() {
    int w = S().width, h = S().height;
    Insets safe = S().safeArea;
    // Held keys and touches vanish without reporting an up, the press count returns to 0 and focus
    // counts as present. Size and safe area are put back afterwards.
    S() = State{};
    S().width = w;
    S().height = h;
    S().safeArea = safe;
}

bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && S().pointer[size_t(b)].down;
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && S().pointer[size_t(b)].up;
}
bool Input::GetMouseButton(int b) {
    // This is the live state: after a tap that began and ended between two frames it is false,
    // though GetMouseButtonDown is true.
    return b >= 0 && b < 3 && S().pointer[size_t(b)].held;
}
Vec2 Input::MousePosition() {
    return S().mousePos;
}
bool Input::GetKeyDown(Key k) {
    return size_t(k) < size_t(Key::Count) && S().keys[size_t(k)].down;
}
bool Input::GetKeyUp(Key k) {
    return size_t(k) < size_t(Key::Count) && S().keys[size_t(k)].up;
}
bool Input::GetKey(Key k) {
    return size_t(k) < size_t(Key::Count) && S().keys[size_t(k)].held;
}
int Input::ScreenWidth() {
    return S().width;
}
int Input::ScreenHeight() {
    return S().height;
}
const std::string& Input::TypedText() {
    // The reference is to shared storage whose contents the next BeginFrame replaces; copy the
    // text to keep it longer.
    return S().typed;
}
bool Input::TouchActive() {
    return !S().touches.empty();
}
int Input::FocusEvent() {
    return S().focus;
}
bool Input::HasFocus() {
    return S().hasFocus;
}
unsigned long long Input::PrimaryPressCount() {
    return S().primaryPresses;
}
std::vector<Input::TouchPoint> Input::Touches() {
    auto& s = S();
    std::vector<TouchPoint> out;
    // Two passes put the primary touch first and leave the others in the order they landed; with
    // no primary the first pass adds nothing.
    for (auto& t : s.touches)
        if (t.id == s.primaryTouch) out.push_back(t);
    for (auto& t : s.touches)
        if (t.id != s.primaryTouch) out.push_back(t);
    return out;
}

Input::ControlState Input::KeyControl(Key k) {
    return size_t(k) < size_t(Key::Count) ? Read(S().keys[size_t(k)]) : ControlState{};
}
Input::ControlState Input::MouseControl(int b) {
    return b >= 0 && b < 3 ? Read(S().mouseDevice[size_t(b)]) : ControlState{};
}
Input::ControlState Input::TouchPressControl() {
    return Read(S().touchPress);
}

}  // namespace fw

#include "engine/input/Input.h"

#include <array>

namespace fw {

namespace {

struct ButtonState {
    bool held = false;
    bool down = false;  // went down during the current frame
    bool up = false;
    bool pendingDown = false;
    bool pendingUp = false;
};

struct Touch {
    int id;
    Vec2 pos;
};

struct State {
    std::array<ButtonState, size_t(Key::Count)> keys{};
    std::array<ButtonState, 3> mouse{};
    Vec2 mousePos{};
    std::vector<Touch> touches;
    int primaryTouch = -1;
    std::string typedPending, typed;
    int focusPending = 0, focus = 0;
    int width = 1280, height = 720;
};

State& S() {
    static State s;
    return s;
}

void Press(ButtonState& b) {
    if (!b.held) b.pendingDown = true;
    b.held = true;
}
void Release(ButtonState& b) {
    if (b.held) b.pendingUp = true;
    b.held = false;
}
void Latch(ButtonState& b) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    b.pendingDown = b.pendingUp = false;
}

const char* const kNames[] = {"space", "escape", "enter", "backspace", "a", "b", "c", "d", "e", "f", "g", "h",
                              "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x",
                              "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "left", "right", "up",
                              "down"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Key::Count));

}  // namespace

bool KeyFromName(std::string_view name, Key& out) {
    for (size_t i = 0; i < size_t(Key::Count); ++i)
        if (name == kNames[i]) {
            out = Key(i);
            return true;
        }
    return false;
}
const char* KeyName(Key k) { return kNames[size_t(k)]; }

void Input::KeyDown(Key k) { Press(S().keys[size_t(k)]); }
void Input::KeyUp(Key k) { Release(S().keys[size_t(k)]); }
void Input::MouseMove(Vec2 p) { S().mousePos = p; }
void Input::MouseButton(int button, bool down, Vec2 p) {
    if (button < 0 || button > 2) return;
    S().mousePos = p;
    down ? Press(S().mouse[size_t(button)]) : Release(S().mouse[size_t(button)]);
}
void Input::TouchDown(int id, Vec2 p) {
    auto& s = S();
    s.touches.push_back({id, p});
    if (s.primaryTouch < 0) {
        s.primaryTouch = id;
        MouseButton(0, true, p);
    }
}
void Input::TouchMove(int id, Vec2 p) {
    auto& s = S();
    for (auto& t : s.touches)
        if (t.id == id) t.pos = p;
    if (id == s.primaryTouch) s.mousePos = p;
}
void Input::TouchUp(int id, Vec2 p) {
    auto& s = S();
    std::erase_if(s.touches, [&](const Touch& t) { return t.id == id; });
    if (id == s.primaryTouch) {
        s.primaryTouch = -1;
        MouseButton(0, false, p);
    }
}
void Input::TextTyped(std::string_view utf8) { S().typedPending += utf8; }
void Input::FocusChanged(bool focused) { S().focusPending = focused ? 1 : -1; }
void Input::SetScreenSize(int w, int h) {
    S().width = w;
    S().height = h;
}

void Input::BeginFrame() {
    auto& s = S();
    for (auto& k : s.keys) Latch(k);
    for (auto& m : s.mouse) Latch(m);
    s.typed.swap(s.typedPending);
    s.typedPending.clear();
    s.focus = s.focusPending;
    s.focusPending = 0;
}

void Input::Reset() {
    int w = S().width, h = S().height;
    S() = State{};
    S().width = w;
    S().height = h;
}

bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouse[size_t(b)].down; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouse[size_t(b)].up; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouse[size_t(b)].held; }
Vec2 Input::MousePosition() { return S().mousePos; }
bool Input::GetKeyDown(Key k) { return S().keys[size_t(k)].down; }
bool Input::GetKeyUp(Key k) { return S().keys[size_t(k)].up; }
bool Input::GetKey(Key k) { return S().keys[size_t(k)].held; }
int Input::ScreenWidth() { return S().width; }
int Input::ScreenHeight() { return S().height; }
const std::string& Input::TypedText() { return S().typed; }
bool Input::TouchActive() { return !S().touches.empty(); }
int Input::FocusEvent() { return S().focus; }

}  // namespace fw

// Input devices (keyboard, mouse, touch) as the platform feeds them, and the raw per-frame queries.
// The first touch counts as the primary pointer; pointer positions are screen pixels, origin bottom-left.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Math.h"

namespace fw {

// clang-format off
enum class Key { Space, Escape, Enter, Backspace, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U,
                 V, W, X, Y, Z, Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Left, Right, Up, Down,
                 Count };
// clang-format on

// "space", "escape", "enter", "backspace", "a".."z", "0".."9", "left", "right", "up", "down".
bool KeyFromName(std::string_view name, Key& out);
const char* KeyName(Key k);

class Input {
  public:
    // One control's state in the current frame; `down` and `up` can both be set when it was pressed and released
    // (or released and pressed again) between two frames.
    struct ControlState {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    // --- fed by the platform (or a script), between frames -------------------------------------------------
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static void MouseMove(Vec2 screen);
    static void MouseButton(int button, bool down, Vec2 screen);
    static void TouchDown(int id, Vec2 screen);
    static void TouchMove(int id, Vec2 screen);
    static void TouchUp(int id, Vec2 screen);
    static void TextTyped(std::string_view utf8);
    static void FocusChanged(bool focused);
    static void SetScreenSize(int widthPx, int heightPx);
    // The screen's edges that something covers (a notch, rounded corners, a home bar), in screen pixels; what
    // the platform does not know is 0. Negative or non-finite values count as 0.
    struct Insets {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    static void SetSafeArea(Insets insets);

    // Marks the start of a new frame: what "went down/up this frame" refers to is what was fed since the last call.
    static void BeginFrame();
    // Forgets every device state (tests, scene-independent restarts).
    static void Reset();

    // --- watching and holding what is fed ----------------------------------------------------------------
    // One call of the feeding functions above, as it was made (a recorder writes them down).
    struct FedEvent {
        enum class Kind { KeyDown, KeyUp, MouseMove, MouseButton, TouchDown, TouchMove, TouchUp, Text, Focus };
        Kind kind = Kind::KeyDown;
        Key key = Key::Space;
        int button = 0;     // MouseButton
        bool down = false;  // MouseButton: pressed; Focus: focused
        int id = 0;         // touches
        Vec2 position{};
        std::string_view text{};  // Text
    };
    // Called for every feeding call that gets through (one observer; an empty function removes it).
    static void SetObserver(std::function<void(const FedEvent&)> observer);
    // While closed, the feeding calls change nothing and are not observed: a replay keeps the player's own
    // keys and fingers out of the run it plays back.
    static void SetFeedOpen(bool open);

    // --- raw queries for the current frame ---------------------------------------------------------------------
    static bool GetMouseButtonDown(int button);  // went down this frame (button 0: left mouse or primary touch)
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);  // held
    static Vec2 MousePosition();             // the primary pointer, screen pixels, origin bottom-left
    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    static bool GetKey(Key k);
    static int ScreenWidth();
    static int ScreenHeight();
    static Insets SafeArea();
    // Text typed this frame (UTF-8), for focused input fields.
    static const std::string& TypedText();
    static bool TouchActive();
    // Focus changes since the last frame: +1 regained, -1 lost, 0 none.
    static int FocusEvent();
    // Whether the game has the player's focus (a lost focus releases every key and button).
    static bool HasFocus();
    // How many times button 0 (mouse left or the primary touch) has gone down since the last reset.
    static unsigned long long PrimaryPressCount();
    // The touches held now (their ids and screen positions), the primary one first.
    struct TouchPoint {
        int id;
        Vec2 position;
    };
    static std::vector<TouchPoint> Touches();

    // --- device controls, for action bindings ----------------------------------------------------------------
    static ControlState KeyControl(Key k);
    // The mouse's own buttons, touches excluded.
    static ControlState MouseControl(int button);
    // The touchscreen's press: the primary touch.
    static ControlState TouchPressControl();
};

}  // namespace fw

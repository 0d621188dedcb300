/*
 * Runs the game in an SDL window with a GL ES 2 context. Open builds everything in dependent steps
 * and must succeed before the other calls, which use the window and renderer it makes. PumpEvents
 * turns SDL's events into calls on Input, with positions changed to drawable pixels counted from
 * the bottom left, and Draw renders at that same size. PaceFrame measures each frame and chooses
 * whether the display or a timer holds the pace.
 */
#include <SDL.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/input/Device.h"
#include "engine/input/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "engine/scene/World.h"

namespace fw {

namespace {

// Letters, digits and keypad digits are mapped by their distance from the first of the run, so Key
// must keep A to Z and Num0 to Num9 in unbroken order: SDLK_c is 2 past SDLK_a and becomes Key::A
// plus 2. Keys without a match return false and leave out untouched.
bool KeyFromSdl(SDL_Keycode k, Key& out) {
    if (k >= SDLK_a && k <= SDLK_z) {
        out = Key(int(Key::A) + (k - SDLK_a));
        return true;
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        out = Key(int(Key::Num0) + (k - SDLK_0));
        return true;
    }
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
        out = Key(int(Key::Num1) + (k - SDLK_KP_1));
        return true;
    }
    switch (k) {
        // SDL puts keypad 0 after keypad 9, outside the run from 1 to 9 above, so it needs its own
        // case.
        case SDLK_KP_0:
            out = Key::Num0;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_ESCAPE:
            out = Key::Escape;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Enter;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        default:
            return false;
    }
}

int ButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// The window can fill the screen; a desktop has nothing to vibrate.
class DesktopDevice final : public Device::Backend {
  public:
    explicit DesktopDevice(SDL_Window* window) : window_(window) {}
    bool CanFullscreen() const override { return true; }
    bool IsFullscreen() const override {
        // The desktop flag is made of more than one bit and shares one with plain fullscreen, so
        // the whole mask is compared.
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    void SetFullscreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

  private:
    SDL_Window* window_;
};

class DesktopPlatform final : public Platform {
  public:
    // Takes things down in reverse: the backend holds the window pointer, and the renderer goes
    // while its GL context still exists. The SDL steps are guarded, so this also cleans up after
    // an Open that stopped halfway.
    ~DesktopPlatform() override {
        Device::SetBackend(nullptr);
        renderer_.reset();
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlUp_) SDL_Quit();
    }

    bool Open(const WindowOptions& o, std::string& error) override {
#if defined(__linux__)
        // Setting SDL_VIDEODRIVER skips both this check and the one after SDL_Init, so an
        // off-screen driver can still be asked for by name.
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
            error = "no display to open a window on (set DISPLAY, or use --headless)";
            return false;
        }
#endif
        // Touches arrive as touches; SDL's copies of them as mouse events would count every tap twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no display: ") + SDL_GetError();
            return false;
        }
        sdlUp_ = true;
        // SDL falls back to its off-screen driver when no display is there; that is no window for a player.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && !SDL_getenv("SDL_VIDEODRIVER") &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            error = "no display to open a window on (set DISPLAY, or use --headless)";
            return false;
        }
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // On a high-density display the drawable can have more pixels than the window has points,
        // which is why UpdateSize keeps both sizes.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) {
            error = std::string("cannot create a GL ES 2 context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetSwapInterval(0);  // until the first frame knows the cap (see PaceFrame)
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0) refresh_ = mode.refresh_rate;
        renderer_ = CreateGLRenderer();
        if (!renderer_->Init(error)) {
            error = "cannot draw: " + error;
            return false;
        }
        UpdateSize();
        start_ = std::chrono::steady_clock::now();
        pacer_.FrameTime(0);
        // Installed last, so an Open that fails leaves no backend behind holding a window that is
        // about to go.
        Device::SetBackend(std::make_unique<DesktopDevice>(window_));
        return true;
    }

    // Returns false once the player asks to close, but still drains the queue, so events behind
    // the quit reach Input too. Sizes are refreshed first because the positions depend on them.
    bool PumpEvents(World&) override {
        UpdateSize();
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_KEYDOWN: {
                    // Escape both closes the window and reaches Input as a key. Repeats of a held
                    // key are not fed, so one hold is one press.
                    if (e.key.keysym.sym == SDLK_ESCAPE) open = false;
                    Key k;
                    if (!e.key.repeat && KeyFromSdl(e.key.keysym.sym, k)) Input::KeyDown(k);
                    break;
                }
                case SDL_KEYUP: {
                    Key k;
                    if (KeyFromSdl(e.key.keysym.sym, k)) Input::KeyUp(k);
                    break;
                }
                case SDL_TEXTINPUT:
                    Input::TextTyped(e.text.text);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID) Input::MouseMove(FromWindow(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID) {
                        int b = ButtonFromSdl(e.button.button);
                        if (b >= 0)
                            Input::MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, FromWindow(e.button.x, e.button.y));
                    }
                    break;
                case SDL_FINGERDOWN:
                    Input::TouchDown(TouchId(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    Input::TouchMove(TouchId(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    // The lookup must come before the forgetting; the other way round TouchId
                    // would hand out a new number and the lift would not match its touch-down.
                    Input::TouchUp(TouchId(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y));
                    ForgetTouch(e.tfinger.fingerId);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::FocusChanged(false);
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Input::FocusChanged(true);
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
                    break;
                default:
                    break;
            }
        }
        return open;
    }

    void Draw(World& world) override {
        renderer_->Render(world, drawW_, drawH_);
    }

    bool SaveScreenshot(const std::string& path, std::string& error) override {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer_->ReadPixels(rgba, w, h)) {
            error = "the frame could not be read back";
            return false;
        }
        if (!WritePng(path, rgba, w, h)) {
            error = "cannot write " + Excerpt(path, 200);
            return false;
        }
        return true;
    }

    void Show() override {
        SDL_GL_SwapWindow(window_);
    }

    // Frames follow the display (vsync) when it is no faster than the cap, else the cap's steady schedule; the
    // frame's time is measured either way, and a stall (a dragged window) counts as one ordinary frame.
    float PaceFrame(int cap) override {
        // Allows a display one hertz above the cap: with a cap of 60, displays at 60 or 61 Hz use
        // vsync and one at 144 Hz uses the timer. An unknown rate or a cap of 0 also means no
        // vsync.
        UseVsync(cap > 0 && refresh_ > 0 && refresh_ <= cap + 1 && !vsyncIgnored_);
        double now = Seconds();
        if (!vsync_) {
            double at = pacer_.CapDeadline(now, cap);
            if (at > now) {
                std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(at)));
                // The sleep may overrun, so the time is read again before the frame is measured.
                now = Seconds();
            }
        }
        float dt = pacer_.FrameTime(now);
        // Some drivers (a virtual display) take the swap interval but never wait: then the cap paces the frames.
        if (vsync_) {
            // At 60 Hz the limit is 0.75 / 60, or 12.5 ms: a 5 ms frame adds to the count and a
            // 16.7 ms one resets it. Thirty short frames in a row turn vsync off for good. The
            // divisor is not 0 here, because vsync_ is only turned on with a refresh rate above 0.
            fastSwaps_ = dt < 0.75 / refresh_ ? fastSwaps_ + 1 : 0;
            if (fastSwaps_ >= 30) {
                vsyncIgnored_ = true;
                UseVsync(false);
            }
        }
        return dt;
    }

  private:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    // Calls SDL only on a change. vsync_ records what SDL accepted, not what was asked, and a
    // refusal sets the interval back to 0.
    void UseVsync(bool on) {
        if (on == vsync_) return;
        vsync_ = on && SDL_GL_SetSwapInterval(1) == 0;
        if (!vsync_) SDL_GL_SetSwapInterval(0);
        if (on && !vsync_) vsyncIgnored_ = true;  // not offered: do not ask every frame
    }
    void UpdateSize() {
        SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
        SDL_GetWindowSize(window_, &winW_, &winH_);
        // A drawable size of zero or less falls back to the window size, so the scale in
        // FromWindow becomes 1.
        if (drawW_ <= 0 || drawH_ <= 0) drawW_ = winW_, drawH_ = winH_;
        Input::SetScreenSize(drawW_, drawH_);
    }
    // Window coordinates (points, top-left origin) to drawable pixels with the origin at the bottom left.
    Vec2 FromWindow(int x, int y) const {
        // With a 1280 by 720 window and a 2560 by 1440 drawable both scales are 2, so the point
        // (100, 50) becomes (200, 1340). A window size of 0 gives a scale of 1 instead of a
        // division by zero.
        float sx = winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f;
        float sy = winH_ > 0 ? float(drawH_) / float(winH_) : 1.0f;
        return {float(x) * sx, float(drawH_) - float(y) * sy};
    }
    // Touch coordinates are fractions of the window.
    Vec2 FromTouch(float x, float y) const {
        return {x * float(drawW_), (1.0f - y) * float(drawH_)};
    }
    // Gives each finger a small number from 1 up, kept until ForgetTouch removes it. Numbers are
    // not reused, so a finger that comes down again gets a new one.
    int TouchId(SDL_FingerID f) {
        for (auto& [id, n] : fingers_)
            if (id == f) return n;
        fingers_.push_back({f, nextFinger_});
        return nextFinger_++;
    }
    void ForgetTouch(SDL_FingerID f) {
        std::erase_if(fingers_, [&](auto& p) { return p.first == f; });
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool sdlUp_ = false;
    std::unique_ptr<Renderer> renderer_;
    int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    int nextFinger_ = 1;
    std::chrono::steady_clock::time_point start_;
    FramePacer pacer_;
    int refresh_ = 0;  // the display's refresh rate, Hz (0: unknown)
    bool vsync_ = false, vsyncIgnored_ = false;
    int fastSwaps_ = 0;
};

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform() {
    return std::make_unique<DesktopPlatform>();
}

}  // namespace fw

#include "engine/platform/web/WebPlatform.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"

namespace fw {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0;

// The canvas's place on the page, in CSS pixels. (Kept from the formatter: it would split JavaScript's "===".)
// clang-format off
EM_JS(void, fw_canvas_rect, (double* out), {
    var c = document.getElementById('canvas');
    var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
});
// clang-format on

bool KeyFromCode(const char* code, Key& out) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) {
        out = Key(int(Key::A) + (code[3] - 'A'));
        return true;
    }
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0) {
        out = Key(int(Key::Num0) + (code[5] - '0'));
        return true;
    }
    if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == 0) {
        out = Key(int(Key::Num0) + (code[6] - '0'));
        return true;
    }
    static const std::pair<const char*, Key> kNamed[] = {
        {"Space", Key::Space},       {"Escape", Key::Escape},       {"Enter", Key::Enter},
        {"NumpadEnter", Key::Enter}, {"Backspace", Key::Backspace}, {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},  {"ArrowUp", Key::Up},          {"ArrowDown", Key::Down}};
    for (auto& [name, key] : kNamed)
        if (std::strcmp(code, name) == 0) {
            out = key;
            return true;
        }
    return false;
}

// One printable character (not "Shift", "F5" or "Enter").
bool IsTextKey(const char* key) {
    size_t n = std::strlen(key);
    if (n == 0 || n > 4) return false;
    unsigned char c = (unsigned char)key[0];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    return len == n && (len > 1 || c >= 0x20);
}

class WebPlatform final : public Platform {
  public:
    ~WebPlatform() override {
        renderer_.reset();
        if (context_) emscripten_webgl_destroy_context(context_);
    }

    bool Open(const WindowOptions&, std::string& error) override {
        if (!CreateContext(error)) return false;
        renderer_ = CreateGLRenderer();
        if (!renderer_->Init(error)) {
            error = "cannot draw: " + error;
            return false;
        }
        UpdateSize();
        RegisterEvents();
        return true;
    }

    bool PumpEvents(World&) override {
        // The page delivers events through the callbacks between frames; only the canvas size is polled.
        UpdateSize();
        return true;
    }

    void Draw(World& world) override {
        if (lost_ || !renderer_) return;
        renderer_->Render(world, width_, height_);
    }

    bool SaveScreenshot(const std::string& path, std::string& error) override {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer_ || !renderer_->ReadPixels(rgba, w, h)) {
            error = "the frame could not be read back";
            return false;
        }
        if (!WritePng(path, rgba, w, h)) {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

    void Show() override {}  // the browser shows the canvas when the animation frame returns

    bool FrameDue(int cap) override {
        displayAt_ = emscripten_get_now() / 1000.0;
        return pacer_.DisplayFrameDue(displayAt_, cap);
    }

    float PaceFrame(int) override {
        // The browser paces by its animation frame; the frame's time runs from the animation frame it began in.
        return pacer_.FrameTime(displayAt_ > 0 ? displayAt_ : emscripten_get_now() / 1000.0);
    }

  private:
    bool CreateContext(std::string& error) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        a.majorVersion = 1;
        a.minorVersion = 0;
        a.alpha = false;
        a.depth = false;
        a.stencil = false;
        a.antialias = true;
        a.premultipliedAlpha = true;
        a.preserveDrawingBuffer = false;
        a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
        context_ = emscripten_webgl_create_context(kCanvas, &a);
        if (context_ <= 0) {
            error = "this browser cannot draw with WebGL";
            context_ = 0;
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        return true;
    }

    void UpdateSize() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        double dpr = emscripten_get_device_pixel_ratio();
        if (!(dpr > 0)) dpr = 1;
        ratio_ = dpr < kMaxPixelRatio ? dpr : kMaxPixelRatio;
        int w = int(std::lround(cssW * ratio_)), h = int(std::lround(cssH * ratio_));
        if (w < 1 || h < 1) return;  // not laid out yet
        if (w != width_ || h != height_) {
            width_ = w;
            height_ = h;
            emscripten_set_canvas_element_size(kCanvas, w, h);
        }
        cssW_ = cssW;
        cssH_ = cssH;
        Input::SetScreenSize(width_, height_);
    }

    // Page coordinates (CSS pixels from the top left of the viewport) to drawable pixels from the bottom left.
    Vec2 FromClient(double x, double y) const {
        double r[2] = {0, 0};
        fw_canvas_rect(r);
        double sx = cssW_ > 0 ? width_ / cssW_ : ratio_, sy = cssH_ > 0 ? height_ / cssH_ : ratio_;
        return {float((x - r[0]) * sx), float(height_ - (y - r[1]) * sy)};
    }

    void RegisterEvents() {
        emscripten_set_mousedown_callback(kCanvas, this, true, &OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnMouse);  // let go anywhere
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnMouse);
        emscripten_set_touchstart_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnFocus);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnFocus);
        emscripten_set_visibilitychange_callback(this, true, &OnVisibility);
        emscripten_set_webglcontextlost_callback(kCanvas, this, true, &OnContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, true, &OnContextRestored);
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        Vec2 pos = p->FromClient(double(e->clientX), double(e->clientY));
        int button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                UserGesture();
                if (button >= 0) Input::MouseButton(button, true, pos);
                return true;  // no text selection or drag of the canvas
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (button >= 0) Input::MouseButton(button, false, pos);
                UserGesture();
                return false;
            default:
                Input::MouseMove(pos);
                return false;
        }
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Vec2 pos = p->FromClient(double(t.clientX), double(t.clientY));
            int id = int(t.identifier);
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART:
                    Input::TouchDown(id, pos);
                    break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE:
                    Input::TouchMove(id, pos);
                    break;
                default:
                    Input::TouchUp(id, pos);
                    break;
            }
        }
        // iPhones start sound only from a touch's end; others from its start.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) UserGesture();
        return true;  // no scrolling, zooming or mouse events made up from the touch
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
        if (e->ctrlKey || e->metaKey || e->altKey) return false;  // the browser's own shortcuts
        Key k;
        bool known = KeyFromCode(e->code, k);
        if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
            UserGesture();
            if (known && !e->repeat) Input::KeyDown(k);
            if (IsTextKey(e->key)) Input::TextTyped(e->key);
        } else if (known) {
            Input::KeyUp(k);
        }
        // Keys the game reads must not scroll the page or go back a page; the rest stay the browser's.
        return known || IsTextKey(e->key);
    }

    static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
        Input::FocusChanged(type == EMSCRIPTEN_EVENT_FOCUS);
        return false;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        Input::FocusChanged(!e->hidden);
        // No animation frames come while hidden; the first one back is an ordinary frame, not a catch-up.
        if (e->hidden) static_cast<WebPlatform*>(self)->pacer_.Pause();
        return false;
    }

    static EM_BOOL OnContextLost(int, const void*, void* self) {
        static_cast<WebPlatform*>(self)->lost_ = true;
        Log::Warning("The WebGL context was lost; waiting for it to come back");
        return true;  // without this the browser never restores it
    }

    static EM_BOOL OnContextRestored(int, const void*, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // The old context's objects are gone: make a new context and let the renderer upload everything again.
        if (p->context_) emscripten_webgl_destroy_context(p->context_);
        p->context_ = 0;
        std::string error;
        if (!p->CreateContext(error)) {
            Log::Error("The WebGL context could not be made again: " + error);
            return true;
        }
        p->lost_ = false;
        if (p->renderer_) p->renderer_->ContextRestored();
        Log::Info("The WebGL context is back");
        return true;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<Renderer> renderer_;
    int width_ = 0, height_ = 0;
    double cssW_ = 0, cssH_ = 0, ratio_ = 1;
    FramePacer pacer_;
    double displayAt_ = 0;  // seconds: when the current animation frame came
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform() {
    return std::make_unique<WebPlatform>();
}

}  // namespace fw

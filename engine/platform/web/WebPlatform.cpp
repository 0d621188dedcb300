#include "engine/platform/web/WebPlatform.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/input/Device.h"
#include "engine/input/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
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
// The canvas's CSS size, written into the module's memory at `out` (width, height) whenever it changes: a
// ResizeObserver tells the page after layout, so the frame reads its own memory and never asks for a layout.
// Without one the size is polled (fw_canvas_poll) once a frame.
EM_JS(int, fw_canvas_watch, (double* out), {
    var c = document.getElementById('canvas');
    if (!c) return 0;
    var write = function(w, h) { HEAPF64[out >> 3] = w; HEAPF64[(out >> 3) + 1] = h; };
    var r = c.getBoundingClientRect();
    write(r.width, r.height);
    if (typeof ResizeObserver != 'function') {
        Module.fwCanvasPoll = function() { var r = c.getBoundingClientRect(); write(r.width, r.height); };
        return 0;
    }
    Module.fwCanvasObserver = new ResizeObserver(function(entries) {
        var e = entries[entries.length - 1];
        var box = e.borderBoxSize && e.borderBoxSize[0];
        if (box) write(box.inlineSize, box.blockSize); else write(e.contentRect.width, e.contentRect.height);
    });
    Module.fwCanvasObserver.observe(c);
    return 1;
});
// The memory it wrote into is going away.
EM_JS(void, fw_canvas_unwatch, (), {
    if (Module.fwCanvasObserver) Module.fwCanvasObserver.disconnect();
    Module.fwCanvasObserver = null;
    Module.fwCanvasPoll = null;
});
EM_JS(void, fw_canvas_poll, (), {
    if (Module.fwCanvasPoll) Module.fwCanvasPoll();
});
// The screen's covered edges in CSS pixels (left, right, top, bottom), from an element of the page whose padding
// is env(safe-area-inset-*); zeros on a page without one.
EM_JS(void, fw_safe_area, (double* out), {
    var e = document.getElementById('safe-area');
    var s = e ? getComputedStyle(e) : null;
    var px = function(v) { var n = parseFloat(v); return isFinite(n) && n > 0 ? n : 0; };
    HEAPF64[out >> 3] = s ? px(s.paddingLeft) : 0;
    HEAPF64[(out >> 3) + 1] = s ? px(s.paddingRight) : 0;
    HEAPF64[(out >> 3) + 2] = s ? px(s.paddingTop) : 0;
    HEAPF64[(out >> 3) + 3] = s ? px(s.paddingBottom) : 0;
});
EM_JS(int, fw_fullscreen_enabled, (), {
    return !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
});
// Full screen on the page itself, or a home-screen app already shown in full screen.
EM_JS(int, fw_fullscreen_now, (), {
    return !!(document.fullscreenElement || document.webkitFullscreenElement ||
              (window.matchMedia && matchMedia('(display-mode: fullscreen)').matches));
});
// Asks for full screen (the whole page, so its overlays show too) and then for landscape, where the browser
// allows locking it (full screen on Android); or leaves full screen. Inside a gesture only.
EM_JS(void, fw_fullscreen_set, (int on), {
    var d = document, e = d.documentElement;
    var quiet = function(p) { if (p && p.catch) p.catch(function() {}); };
    if (on) {
        var ask = e.requestFullscreen ? e.requestFullscreen({ navigationUI: 'hide' }) :
                  e.webkitRequestFullscreen ? e.webkitRequestFullscreen() : null;
        var lock = function() {
            if (screen.orientation && screen.orientation.lock) quiet(screen.orientation.lock('landscape'));
        };
        if (ask && ask.then) ask.then(lock, function() {}); else lock();
    } else if (d.fullscreenElement || d.webkitFullscreenElement) {
        quiet(d.exitFullscreen ? d.exitFullscreen() : d.webkitExitFullscreen && d.webkitExitFullscreen());
    }
});
// A home-screen app opened in full screen or standalone asks for nothing more.
EM_JS(int, fw_installed_app, (), {
    return !!(window.matchMedia && (matchMedia('(display-mode: fullscreen)').matches ||
                                    matchMedia('(display-mode: standalone)').matches));
});
EM_JS(int, fw_can_vibrate, (), {
    return typeof navigator.vibrate === 'function';
});
// A phone: the finger is its pointer.
EM_JS(int, fw_touch_first, (), {
    return !!(window.matchMedia && matchMedia('(pointer: coarse)').matches);
});
EM_JS(void, fw_vibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) {}
});
// The page's own address with the fragment: to the share sheet where there is one, else to the clipboard. The
// page keeps the last link (Module.lastShared) for whoever asks.
EM_JS(int, fw_share, (const char* text, const char* fragment), {
    var t = UTF8ToString(text), f = UTF8ToString(fragment);
    var url = location.href.split('#')[0] + f;
    Module.lastShared = {text: t, url: url};
    try {
        if (navigator.share) {
            navigator.share({title: document.title, text: t, url: url}).catch(function() {});
            return 1;
        }
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(t + ' ' + url).catch(function() {});
            return 1;
        }
    } catch (e) {}
    return 0;
});
EM_JS(void, fw_textures_lost, (), {
    if (typeof Module.onTexturesLost === 'function') Module.onTexturesLost();
});
// clang-format on

class WebDevice final : public Device::Backend {
  public:
    bool CanFullscreen() const override { return fw_fullscreen_enabled(); }
    bool IsFullscreen() const override { return fw_fullscreen_now(); }
    void SetFullscreen(bool on) override { fw_fullscreen_set(on); }
    bool CanVibrate() const override { return fw_can_vibrate(); }
    bool VibrationByDefault() const override { return fw_can_vibrate() && fw_touch_first(); }
    void Vibrate(int ms) override { fw_vibrate(ms); }
    bool CanQuit() const override { return false; }
    bool Share(const std::string& text, const std::string& fragment) override {
        return fw_share(text.c_str(), fragment.c_str());
    }
};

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

class WebPlatform;
WebPlatform* gPlatform = nullptr;  // the page has one

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE MakeContext() {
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
    // The drawing needs no WebGL extension; asking for every one the browser offers is a round trip to the
    // GPU process each, which costs a phone (and a software renderer) a visible part of the start.
    a.enableExtensionsByDefault = false;
    return emscripten_webgl_create_context(kCanvas, &a);
}

// The drawing context made ahead of main (fw_web_make_context), for the platform to take when it opens.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gEarlyContext = 0;

class WebPlatform final : public Platform {
  public:
    ~WebPlatform() override {
        if (gPlatform == this) gPlatform = nullptr;
        fw_canvas_unwatch();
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
        gPlatform = this;
        Device::SetBackend(std::make_unique<WebDevice>());
        observed_ = fw_canvas_watch(cssSize_) != 0;
        UpdateSize();
        RegisterEvents();
        return true;
    }

    unsigned NativeTexture(TextureId id) { return lost_ || !renderer_ ? 0 : renderer_->NativeTexture(id); }

    // Reasons the page holds the game still (hidden, turned to portrait): no frame runs while any holds, and
    // the game hears of it as of a lost focus, so a run comes back paused.
    void SetHeld(int reasons) {
        bool was = Held();
        held_ = reasons;
        HoldChanged(was);
    }
    // A lost drawing context holds the game too: nobody could see a run go on, and it comes back paused.
    bool Held() const { return held_ != 0 || lost_; }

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
            error = "cannot write " + Excerpt(path, 200);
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
    // The page shell may have made the context already, with these same attributes (web/shell.js).
    bool CreateContext(std::string& error) {
        // The page may have had it made already, in a task of its own before main.
        context_ = gEarlyContext > 0 ? std::exchange(gEarlyContext, 0) : MakeContext();
        if (context_ <= 0) {
            error = "this browser cannot draw with WebGL";
            context_ = 0;
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        // Where the browser can, the game's shaders compile on threads of their own while it starts.
        emscripten_webgl_enable_extension(context_, "KHR_parallel_shader_compile");
        return true;
    }

    void UpdateSize() {
        if (!observed_) fw_canvas_poll();
        double cssW = cssSize_[0], cssH = cssSize_[1];
        double dpr = emscripten_get_device_pixel_ratio();
        if (!(dpr > 0)) dpr = 1;
        ratio_ = dpr < kMaxPixelRatio ? dpr : kMaxPixelRatio;
        int w = int(std::lround(cssW * ratio_)), h = int(std::lround(cssH * ratio_));
        if (w < 1 || h < 1) return;  // not laid out yet
        bool resized = w != width_ || h != height_ || cssW != cssW_ || cssH != cssH_;
        if (w != width_ || h != height_) {
            width_ = w;
            height_ = h;
            emscripten_set_canvas_element_size(kCanvas, w, h);
        }
        cssW_ = cssW;
        cssH_ = cssH;
        Input::SetScreenSize(width_, height_);
        // The covered edges change with the screen's shape (a phone turned) or scale: a style read only then, not
        // every frame.
        if (!resized) return;
        double in[4] = {0, 0, 0, 0};
        fw_safe_area(in);
        double sx = width_ / cssW_, sy = height_ / cssH_;
        Input::SetSafeArea({float(in[0] * sx), float(in[1] * sx), float(in[2] * sy), float(in[3] * sy)});
    }

    // Page coordinates (CSS pixels from the top left of the viewport) to drawable pixels from the bottom left.
    Vec2 FromClient(double x, double y) const {
        double r[2] = {0, 0};
        fw_canvas_rect(r);
        double sx = cssW_ > 0 ? width_ / cssW_ : ratio_, sy = cssH_ > 0 ? height_ / cssH_ : ratio_;
        return {float((x - r[0]) * sx), float(height_ - (y - r[1]) * sy)};
    }

    void HoldChanged(bool was) {
        if (was == Held()) return;
        Input::FocusChanged(!Held());
        // No animation frames run while held; the first one back is an ordinary frame, not a catch-up.
        if (Held()) pacer_.Pause();
    }

    // The canvas's own handlers; a context's end removes every handler of its canvas, so they are made again
    // with a new context.
    void RegisterCanvasEvents() {
        emscripten_set_mousedown_callback(kCanvas, this, true, &OnMouse);
        emscripten_set_touchstart_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, &OnTouch);
        emscripten_set_webglcontextlost_callback(kCanvas, this, true, &OnContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, true, &OnContextRestored);
    }

    void RegisterEvents() {
        RegisterCanvasEvents();
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnMouse);  // let go anywhere
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnFocus);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &OnFocus);
        emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &OnFullscreen);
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
                if (button == 0) GestureRelease(pos);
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
                    if (type == EMSCRIPTEN_EVENT_TOUCHEND && e->numTouches == 1) GestureRelease(pos);
                    Input::TouchUp(id, pos);
                    break;
            }
        }
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) p->FirstTap();
        // iPhones start sound only from a touch's end; others from its start.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) UserGesture();
        // The page shell keeps the touch from scrolling, zooming or making up mouse events, where the browser
        // still lets it (a touch it has taken cannot be prevented, and asking logs an error).
        return false;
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

    // Leaving full screen (a swipe, the back button) pauses a run as a lost focus does.
    static EM_BOOL OnFullscreen(int, const EmscriptenFullscreenChangeEvent* e, void*) {
        if (!e->isFullscreen) {
            Input::FocusChanged(false);
            Input::FocusChanged(true);
        }
        return false;
    }

    // The first tap of a phone takes the game to full screen, where the browser allows it.
    void FirstTap() {
        if (tapped_) return;
        tapped_ = true;
        if (!fw_installed_app() && Device::CanFullscreen() && !Device::IsFullscreen()) Device::SetFullscreen(true);
    }

    static EM_BOOL OnContextLost(int, const void*, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        bool was = p->Held();
        p->lost_ = true;
        p->HoldChanged(was);
        Log::Warning("The WebGL context was lost; waiting for it to come back");
        return true;  // without this the browser never restores it
    }

    static EM_BOOL OnContextRestored(int, const void*, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // The old context's objects are gone: make a new context and let the renderer upload everything again.
        if (p->context_) emscripten_webgl_destroy_context(p->context_);
        p->context_ = 0;
        p->RegisterCanvasEvents();
        std::string error;
        if (!p->CreateContext(error)) {
            Log::Error("The WebGL context could not be made again: " + error);
            return true;
        }
        bool was = p->Held();
        p->lost_ = false;
        p->HoldChanged(was);
        if (p->renderer_) p->renderer_->ContextRestored();
        fw_textures_lost();  // what was painted straight into textures is painted again
        Log::Info("The WebGL context is back");
        return true;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<Renderer> renderer_;
    int width_ = 0, height_ = 0;
    double cssW_ = 0, cssH_ = 0, ratio_ = 1;
    double cssSize_[2] = {0, 0};  // the page writes the canvas's CSS size here (fw_canvas_watch)
    bool observed_ = false;
    FramePacer pacer_;
    double displayAt_ = 0;  // seconds: when the current animation frame came
    bool lost_ = false;
    bool tapped_ = false;
    int held_ = 0;
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform() {
    return std::make_unique<WebPlatform>();
}

bool WebPageHeld() {
    return gPlatform && gPlatform->Held();
}

}  // namespace fw

extern "C" {

// The page's part: a painter of painted textures (engine/render/web/art.js) asks for a texture's WebGL name
// (0 while the context is lost) and says when it has painted into it; the shell says what holds the game.
EMSCRIPTEN_KEEPALIVE unsigned fw_web_gl_texture(const char* name) {
    fw::TextureId id = name ? fw::TextureStore::Find(name) : fw::kWhiteTexture;
    return id == fw::kWhiteTexture || !fw::gPlatform ? 0 : fw::gPlatform->NativeTexture(id);
}

EMSCRIPTEN_KEEPALIVE void fw_web_texture_painted(const char* name) {
    if (name) fw::TextureStore::Painted(fw::TextureStore::Find(name));
}

// Making the drawing context is a long moment on a phone: the shell has it made in a task of its own before
// main builds the first scene. 1 when there is one.
EMSCRIPTEN_KEEPALIVE int fw_web_make_context() {
    if (fw::gEarlyContext <= 0 && !fw::gPlatform) fw::gEarlyContext = fw::MakeContext();
    return fw::gEarlyContext > 0 || fw::gPlatform;
}

EMSCRIPTEN_KEEPALIVE void fw_web_hold(int reasons) {
    if (fw::gPlatform) fw::gPlatform->SetHeld(reasons);
}

}  // extern "C"

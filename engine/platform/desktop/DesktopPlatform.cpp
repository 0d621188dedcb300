#include <SDL.h>
#include <SDL_opengles2.h>

#include <chrono>
#include <thread>

#include "engine/platform/Platform.h"
#include "engine/scene/World.h"

namespace fw {

namespace {

class DesktopPlatform final : public Platform {
public:
    ~DesktopPlatform() override {
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlUp_) SDL_Quit();
    }

    bool Open(const WindowOptions& o, std::string& error) override {
#if defined(__linux__)
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
            error = "no display to open a window on (set DISPLAY, or use --headless)";
            return false;
        }
#endif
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
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) {
            error = std::string("cannot create a GL ES 2 context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        last_ = std::chrono::steady_clock::now();
        return true;
    }

    bool PumpEvents(World&) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) return false;
        }
        return true;
    }

    void Present(World&) override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        glViewport(0, 0, w, h);
        // A warm dawn sky until the scene draws itself.
        glClearColor(0.99f, 0.83f, 0.62f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window_);
    }

    float PaceFrame(int cap) override {
        using clock = std::chrono::steady_clock;
        if (cap > 0) {
            auto target = last_ + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / cap));
            auto now = clock::now();
            if (now < target) std::this_thread::sleep_for(target - now);
        }
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        return dt > 0.25f ? 0.25f : dt;
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool sdlUp_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform() { return std::make_unique<DesktopPlatform>(); }

}  // namespace fw

// What the app needs of a platform: a window (or none), events fed to the devices, drawing, showing and pacing
// frames. The desktop platform runs on SDL2 with GL ES 2; the headless one draws nothing at 1/60 s a frame; the
// browser build drives its own loop from the page's animation frame (engine/platform/web/WebPlatform.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Math.h"

namespace fw {

class World;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "Featherway";
};

class Platform {
  public:
    virtual ~Platform() = default;
    // Opens the window; on failure says why in `error` (one line) and returns false.
    virtual bool Open(const WindowOptions& options, std::string& error) = 0;
    // Feeds pending events to the devices; returns false once the player closed the game.
    virtual bool PumpEvents(World& world) = 0;
    // Draws the frame into the back buffer.
    virtual void Draw(World& world) = 0;
    // Writes what Draw drew as a PNG; false with `error` when it can't (the headless platform draws nothing).
    virtual bool SaveScreenshot(const std::string& path, std::string& error) = 0;
    // Shows what Draw drew.
    virtual void Show() = 0;
    // Waits so that frames come no faster than the cap (or the display); returns the time the next frame stands
    // for: the seconds since the last one, measured, except that a long pause counts as one ordinary frame.
    virtual float PaceFrame(int frameRateCap) = 0;
    // Where the display drives the loop (the browser's animation frame): whether the display's frame that has just
    // come should run a game frame under the cap. Elsewhere every call is a frame.
    virtual bool FrameDue(int /*frameRateCap*/) { return true; }
};

// The desktop platform (SDL2 window and GL ES 2 context); null where the build has none.
std::unique_ptr<Platform> CreateDesktopPlatform();
// No window and no drawing; every frame lasts 1/60 s.
std::unique_ptr<Platform> CreateHeadlessPlatform(int widthPx = 1280, int heightPx = 720);

// Called on every touch, click and key the player makes, from inside the browser's event handler where a page
// may start sound (browsers keep audio suspended until then). The sound system registers what resumes it.
void SetUserGestureHook(std::function<void()> hook);
void UserGesture();
// Called from inside the browser's event handler when the primary pointer lifts, at that screen point (pixels,
// origin bottom-left), before the devices hear of it: what only a gesture may do (full screen) happens there.
// The app registers what passes it to the UI (UISystem::GestureRelease).
void SetGestureReleaseHook(std::function<void(Vec2)> hook);
void GestureRelease(Vec2 screen);

}  // namespace fw

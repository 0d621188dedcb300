// What the app needs of a platform: a window (or none), events fed to the devices, presenting and pacing frames.
#pragma once

#include <memory>
#include <string>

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
    // Draws the frame and shows it.
    virtual void Present(World& world) = 0;
    // Waits so that frames come no faster than the cap; returns the seconds since the last frame.
    virtual float PaceFrame(int frameRateCap) = 0;
};

// The desktop platform (SDL2 window and GL ES 2 context); null where the build has none.
std::unique_ptr<Platform> CreateDesktopPlatform();

}  // namespace fw

// The browser platform: a WebGL 1 context on the page's canvas, touch, mouse and key events from the page fed to
// the devices (a touch that starts on the canvas never scrolls or zooms the page), the device-pixel ratio capped at
// 2, the screen's covered edges (env(safe-area-inset-*) of the page's #safe-area element), focus loss when the
// window is blurred or full screen is left, full screen on a phone's first tap and vibration (fw::Device), and a
// lost WebGL context recovered (the page paints its painted textures again: Module.onTexturesLost). The page
// shell holds the game still while it is hidden or turned to portrait (fw_web_hold). Frames come from the
// browser's animation frame: the app calls the session's step from emscripten_set_main_loop when FrameDue
// says.
#pragma once

#include <memory>

#include "engine/platform/Platform.h"

namespace fw {

// The canvas is the page's element with id "canvas". One game frame runs per animation frame at the display's rate
// (60, 90, 120 or 144 Hz), or fewer where the frame-rate cap says so, each with its measured time; a hidden tab
// comes back as one ordinary frame.
std::unique_ptr<Platform> CreateWebPlatform();

// The page holds the game still (hidden, or turned to portrait): no frame should run.
bool WebPageHeld();

}  // namespace fw

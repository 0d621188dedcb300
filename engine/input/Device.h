// What the device offers the game besides its input: full screen and a short vibration. Each platform says what
// it can do through a backend (the browser: the Fullscreen and Vibration APIs; the desktop window: full screen
// only); the game switches and asks through here and never sees a platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fw {

class Device {
  public:
    class Backend {
      public:
        virtual ~Backend() = default;
        virtual bool CanFullscreen() const { return false; }
        virtual bool IsFullscreen() const { return false; }
        virtual void SetFullscreen(bool /*on*/) {}
        virtual bool CanVibrate() const { return false; }
        // Whether vibration starts switched on: on a phone, not on a desktop.
        virtual bool VibrationByDefault() const { return false; }
        virtual void Vibrate(int /*milliseconds*/) {}
        // A program can end itself; a page cannot close its tab.
        virtual bool CanQuit() const { return true; }
        // Hands a text with a link fragment (such as "#challenge=...") on to the player: the browser makes the
        // page's own address with it and offers it to the phone's share sheet, else to the clipboard. False when
        // the platform cannot, and the text is printed instead.
        virtual bool Share(const std::string& /*text*/, const std::string& /*fragment*/) { return false; }
    };
    // The platform's backend (none: nothing can be done, as in the headless runner). Resets the vibration switch
    // to the backend's default.
    static void SetBackend(std::unique_ptr<Backend> backend);

    static bool CanFullscreen();
    static bool IsFullscreen();
    // Browsers grant full screen only inside the player's own tap: ask from a button's onGestureClick.
    static void SetFullscreen(bool on);

    // Whether a quit button means anything here (not in a browser).
    static bool CanQuit();

    static bool CanVibrate();
    // The player's switch.
    static bool VibrationOn();
    static void SetVibration(bool on);
    // A pulse of that many milliseconds (clamped to 1..1000) when the switch is on; every such request is
    // recorded (the state dump lists them), whether or not the device has a motor.
    static void Vibrate(int milliseconds);
    struct Pulse {
        double time;  // game time of the current world
        int milliseconds;
    };
    static const std::vector<Pulse>& Pulses();
    static void ClearPulses();

    // Offers a message and a link (from the player's own tap: browsers share only inside one). Where the platform
    // cannot, one line on standard output carries both. Every share is recorded for the state dump.
    static void Share(const std::string& text, const std::string& fragment);
    struct Shared {
        double time;
        std::string text, fragment;
        bool offered;  // the platform took it; false: printed
    };
    static const std::vector<Shared>& Shares();
};

}  // namespace fw

// Hooks through which scripted input reaches what lives above the input layer: the UI's buttons and the main
// camera. Whoever owns those registers a hook; a script that needs one that is missing gets a clear error line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Math.h"

namespace fw {

class World;

struct ScriptHooks {
    // Clicks the UI button on the scene object named `objectName`. Either performs the click itself (returns true
    // and leaves `pressAt` empty) or returns true with the button's centre in screen pixels (origin bottom-left),
    // where the script then presses and releases the pointer in the same frame. Returns false with `error` when
    // there is no such object or it carries no button.
    using Click = std::function<bool(World& world, std::string_view objectName, std::optional<Vec2>& pressAt,
                                     std::string& error)>;
    // Turns a world point into screen pixels through the main camera; false with `error` when there is none.
    using WorldToScreen = std::function<bool(World& world, Vec2 worldPoint, Vec2& screen, std::string& error)>;

    static void SetClick(Click hook);
    static const Click& GetClick();
    static void SetWorldToScreen(WorldToScreen hook);
    static const WorldToScreen& GetWorldToScreen();
};

}  // namespace fw

// Sections the app adds to --dump-state; subsystems register theirs with fw::StateDump where they live.
#include "app/Runner.h"
#include "engine/input/Input.h"
#include "engine/platform/StateDump.h"

namespace app {

void RegisterDumpSections() {
    static bool done = false;
    if (done) return;
    done = true;
    // Where the player's pointer is and whether it is down: a touch counts as the primary pointer.
    fw::StateDump::Register("pointer", [](const fw::World&) {
        fw::Vec2 p = fw::Input::MousePosition();
        return nlohmann::ordered_json{{"x", p.x},
                                      {"y", p.y},
                                      {"held", fw::Input::GetMouseButton(0)},
                                      {"touch", fw::Input::TouchActive()},
                                      {"presses", fw::Input::PrimaryPressCount()},
                                      {"screen", {fw::Input::ScreenWidth(), fw::Input::ScreenHeight()}}};
    });
}

}  // namespace app

// Sections the app adds to --dump-state; subsystems register theirs with fw::StateDump where they live.
#include <algorithm>

#include "app/Runner.h"
#include "engine/input/Device.h"
#include "engine/input/Input.h"
#include "engine/platform/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"

namespace app {

using json = nlohmann::ordered_json;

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
    // What the last frame drew: whether a camera looked at the world, how many renderers it showed, and where the
    // main camera and the bird were drawn (between physics steps, where the rules see their last step's pose).
    fw::StateDump::Register("render", [](const fw::World& world) {
        nlohmann::ordered_json j;
        fw::Camera* camera = fw::Camera::Main(world);
        j["camera"] = camera != nullptr;
        auto* rs = world.GetSystem<fw::RenderSystem>();
        j["drawn"] = rs ? rs->LastDrawn() : 0;
        auto drawnAt = [](const fw::Transform& t) {
            fw::Vec3 p = t.DrawnPosition();
            return nlohmann::ordered_json{{"x", p.x}, {"y", p.y}};
        };
        j["main_camera"] = camera ? drawnAt(camera->GetTransform()) : nlohmann::ordered_json();
        fw::SceneObject* bird = world.FindWithTag("Player");
        j["bird"] = bird ? drawnAt(bird->GetTransform()) : nlohmann::ordered_json();
        j["interpolation"] = world.InterpolationFraction();
        // Where the main camera looks: the world point (x, y) shows at screen pixel origin + scale × (x, y).
        if (camera) {
            fw::Vec3 origin = camera->WorldToScreen({0, 0, 0}), unit = camera->WorldToScreen({1, 1, 0});
            j["view"] = {{"origin", {origin.x, origin.y}}, {"scale", {unit.x - origin.x, unit.y - origin.y}}};
        }
        return j;
    });
    // What the device offers and the player's switches, and every vibration asked for.
    fw::StateDump::Register("device", [](const fw::World&) {
        json pulses = json::array();
        for (const auto& p : fw::Device::Pulses()) pulses.push_back(json{{"time", p.time}, {"ms", p.milliseconds}});
        return json{{"can_fullscreen", fw::Device::CanFullscreen()},
                    {"fullscreen", fw::Device::IsFullscreen()},
                    {"can_vibrate", fw::Device::CanVibrate()},
                    {"vibration", fw::Device::VibrationOn()},
                    {"vibrations", pulses}};
    });
}

}  // namespace app

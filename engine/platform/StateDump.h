// The game's state as JSON, for --dump-state and the browser page: scene, frame, time, time_scale and log first,
// then every registered section in the order it was registered, and last, only when there are any, `non_finite`:
// the paths of numbers that were not finite (JSON writes them as null). Subsystems add their own sections.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fw {

class World;

class StateDump {
  public:
    // Returns the section's value, or null to leave the section out (for example before the run exists).
    using Section = std::function<nlohmann::ordered_json(const World& world)>;

    // Adds a section; one of the same name is replaced where it stands. The core names are reserved.
    static void Register(std::string name, Section section);
    static void Unregister(std::string_view name);
    static bool Has(std::string_view name);

    static nlohmann::ordered_json Build(const World& world);
    static std::string Text(const World& world, int indent = 2);
};

}  // namespace fw

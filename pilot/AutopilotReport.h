// What the balance report learns of one run: how it ended, where and why, its length, score, smashes and skills.
// The watch only looks: it changes nothing in the run.
#pragma once

#include <nlohmann/json.hpp>

namespace fw {
class World;
}

namespace pilot {

// Starts watching the run scene (call once the world exists; the watch lives across scene loads).
void WatchRun(fw::World& world);
// The end panel is up: the run is over.
bool RunOver(const fw::World& world);
// The run as seen so far: outcome ("win", "loss", or "stuck" while it goes on), cause, course position, seconds
// from the throw to the end, score, smashes, items and skills.
nlohmann::ordered_json RunReport(const fw::World& world);

}  // namespace pilot

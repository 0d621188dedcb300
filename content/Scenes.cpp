#include "content/Content.h"

#include "engine/scene/World.h"

namespace content {

void RegisterScenes(fw::World& world) {
    // The menu is a bare scene until its screens are authored.
    world.RegisterScene("MainMenu", [](fw::World& w) { w.Create("MainMenu"); });
}

}  // namespace content

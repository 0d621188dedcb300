#include "engine/platform/Platform.h"

namespace fw {

// The browser build runs from the page's animation frame, not from a desktop window.
std::unique_ptr<Platform> CreateDesktopPlatform() {
    return nullptr;
}

}  // namespace fw

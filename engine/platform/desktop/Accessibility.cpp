/*
 * Reports no preference for reduced motion, without asking the system.
 */
#include "engine/platform/Accessibility.h"

namespace fw {

bool SystemPrefersReducedMotion() {
    return false;
}

}  // namespace fw

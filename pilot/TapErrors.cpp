/*
 * Turns two stream values into a normal deviate; the floor keeps log from zero.
 */
#include "pilot/TapErrors.h"

#include <algorithm>
#include <cmath>

namespace pilot {

float TapErrors::Normal() {
    float u1 = std::max(stream_.Value(), 1e-7f), u2 = stream_.Value();
    return std::sqrt(-2 * std::log(u1)) * std::cos(6.2831853f * u2);
}

}  // namespace pilot

// Easing functions: progress through a tween (0 to 1) to the fraction of the way from start to end.
#pragma once

namespace fw {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,   // pulls back a little before going
    OutBack,  // overshoots a little and settles
    InOutBack,
    OutBounce,
};

// Every ease gives exactly 0 at 0 and exactly 1 at 1; t is clamped to that range.
float EaseValue(Ease ease, float t);

}  // namespace fw

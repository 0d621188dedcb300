#include "engine/platform/FramePacer.h"

#include <algorithm>

namespace fw {

namespace {
// Display frames come from 20 Hz (a struggling phone) to 240 Hz; anything slower is a pause, not a refresh rate.
constexpr double kMinPeriod = 1.0 / 240, kMaxPeriod = 1.0 / 20;
}  // namespace

float FramePacer::FrameTime(double now) {
    double dt = last_ < 0 ? ordinary_ : now - last_;
    last_ = now;
    if (paused_ || dt > kLongPause || dt < 0) {
        paused_ = false;
        return float(ordinary_);
    }
    ordinary_ = dt;
    return float(dt);
}

double FramePacer::CapDeadline(double now, int cap) {
    if (cap <= 0) {
        next_ = -1;
        return now;
    }
    double interval = 1.0 / cap;
    // Behind by more than a frame (a slow frame, a pause): start the schedule again from now.
    if (next_ < 0 || next_ < now - interval) next_ = now;
    double at = std::max(now, next_);
    next_ += interval;
    return at;
}

bool FramePacer::DisplayFrameDue(double now, int cap) {
    if (lastDisplay_ >= 0) {
        double d = now - lastDisplay_;
        if (d >= kMinPeriod * 0.5 && d <= kMaxPeriod) {
            intervals_[intervalAt_] = d;
            intervalAt_ = (intervalAt_ + 1) % intervals_.size();
            intervalCount_ = std::min(intervalCount_ + 1, intervals_.size());
            // The median, so a late or a doubled frame now and then does not move it.
            std::array<double, 15> sorted = intervals_;
            std::sort(sorted.begin(), sorted.begin() + long(intervalCount_));
            period_ = std::clamp(sorted[intervalCount_ / 2], kMinPeriod, kMaxPeriod);
        }
    }
    lastDisplay_ = now;
    double interval = cap > 0 ? 1.0 / cap : 0;
    // No cap, or a display at the cap's rate or slower: every frame (within 5 %: 59.94 Hz screens run a 60 cap).
    if (interval <= period_ * 1.05) {
        next_ = -1;
        lastDue_ = now;
        return true;
    }
    if (next_ < 0) next_ = lastDue_ >= 0 ? lastDue_ + interval : now;
    if (next_ < now - interval) next_ = now;
    // The display frame nearest to the schedule's time runs it.
    if (now < next_ - period_ * 0.5) return false;
    next_ += interval;
    lastDue_ = now;
    return true;
}

}  // namespace fw

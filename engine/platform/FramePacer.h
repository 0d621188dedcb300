// Frame timing for the platforms that show frames to a player: what time a frame stands for, when the next frame
// may start under a frame-rate cap, and which of the display's frames (the browser's animation frames) to run.
//
// Times are seconds on a steady clock. A frame's time is measured, not assumed; only the first frame and one after
// a pause (longer than kLongPause, or announced) count as an ordinary frame, so a hidden tab or a dragged window
// does not come back as a burst of catch-up steps. The cap's schedule advances by whole frames of the cap, so
// waiting for it never drifts and a late frame does not make the next one late too.
#pragma once

#include <array>
#include <cstddef>

namespace fw {

class FramePacer {
  public:
    static constexpr double kLongPause = 0.25;

    // The time of the frame that starts at `now`: the seconds since the last frame began.
    float FrameTime(double now);
    // The page was hidden (or the game otherwise stood still): the next frame counts as an ordinary one.
    void Pause() { paused_ = true; }

    // When the frame that may start at `now` should start under `cap` frames a second (0: no cap): `now`, or the
    // later time to wait for. Each call takes one frame of the schedule.
    double CapDeadline(double now, int cap);

    // A frame of the display came at `now`: whether a game frame runs in it. Every one does while the display is
    // no faster than the cap; on a faster display the cap's schedule picks the frame nearest each of its own.
    bool DisplayFrameDue(double now, int cap);
    // The display's frame interval, as measured from its frames (1/60 s until enough have come).
    double DisplayPeriod() const { return period_; }

  private:
    double last_ = -1;            // when the last game frame began
    double ordinary_ = 1.0 / 60;  // the time of an ordinary frame: the last one that was not a pause
    bool paused_ = false;
    double next_ = -1;  // the cap's schedule: when the next frame is due
    double lastDisplay_ = -1;
    double lastDue_ = -1;  // the display frame that last ran a game frame
    std::array<double, 15> intervals_{};
    size_t intervalCount_ = 0, intervalAt_ = 0;
    double period_ = 1.0 / 60;
};

}  // namespace fw

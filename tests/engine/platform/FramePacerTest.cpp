// Frame pacing: frames of the display's rate unless the cap says fewer, measured frame times, a steady cap that
// never drifts, and a pause that comes back as one ordinary frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/platform/FramePacer.h"

using fw::FramePacer;

namespace {

// A small deterministic jitter in [-1, 1].
struct Jitter {
    uint32_t state = 12345;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

TEST(FramePacer, RunsOneGameFramePerDisplayFrameUnlessTheCapSaysFewer) {
    struct Case {
        const char* name;
        double hz;        // the display's rate
        double jitterMs;  // how much longer or shorter than 1/hz each gap between display frames may be
        int cap;
        double expectedPerSecond;
    } cases[] = {
        {"60 Hz at the cap", 60, 0.4, 60, 60},
        {"59.94 Hz runs every frame", 59.94, 0.4, 60, 59.94},
        {"90 Hz, no cap", 90, 0.4, 0, 90},
        {"120 Hz, no cap", 120, 0.3, 0, 120},
        {"144 Hz, cap 144", 144, 0.3, 144, 144},
        {"120 Hz capped at 60", 120, 0.3, 60, 60},
        {"144 Hz capped at 60", 144, 0.3, 60, 60},
        {"90 Hz capped at 60", 90, 0.4, 60, 60},
        // A browser whose timers fire irregularly, 11 to 55 ms apart, about 30 times a second: each is a frame.
        {"irregular 30 a second", 30, 22, 60, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer p;
        Jitter j;
        int frames = 0;
        double seconds = 10;
        double now = 3.5;
        for (int i = 0; i < int(seconds * c.hz); ++i) {
            now += 1 / c.hz + j.Next() * c.jitterMs / 1000;
            frames += p.DisplayFrameDue(now, c.cap);
        }
        EXPECT_NEAR(frames, c.expectedPerSecond * seconds, 2) << "no drift over ten seconds";
    }
}

TEST(FramePacer, ACappedFastDisplaySpacesItsGameFramesEvenly) {
    FramePacer p;
    double last = -1, shortest = 1, longest = 0;
    for (int i = 0; i < 1440; ++i) {
        double now = i / 144.0;
        if (!p.DisplayFrameDue(now, 60)) continue;
        if (last >= 0) {
            shortest = std::fmin(shortest, now - last);
            longest = std::fmax(longest, now - last);
        }
        last = now;
    }
    // Two or three display frames of a 144 Hz screen: the nearest there is to 1/60 s.
    EXPECT_NEAR(shortest, 2 / 144.0, 1e-9);
    EXPECT_NEAR(longest, 3 / 144.0, 1e-9);
    EXPECT_NEAR(p.DisplayPeriod(), 1 / 144.0, 1e-9);
}

TEST(FramePacer, FrameTimesAreMeasuredAndAPauseIsOneOrdinaryFrame) {
    FramePacer p;
    EXPECT_FLOAT_EQ(p.FrameTime(100.0), 1 / 60.0f) << "the first frame has no time before it";
    EXPECT_FLOAT_EQ(p.FrameTime(100.0 + 1 / 144.0), float(1 / 144.0));
    EXPECT_NEAR(p.FrameTime(100.0 + 1 / 144.0 + 0.0231), 0.0231f, 1e-6f) << "a slow frame is as long as it was";
    double now = 100.0 + 1 / 144.0 + 0.0231;
    EXPECT_NEAR(p.FrameTime(now + 0.2), 0.2f, 1e-6f) << "a fifth of a second is still a frame, not a pause";
    now += 0.2;
    EXPECT_NEAR(p.FrameTime(now + 1 / 120.0), 1 / 120.0f, 1e-6f);
    now += 1 / 120.0;
    // Five seconds in a hidden tab: the game goes on by one ordinary frame, not by a burst of catch-up steps.
    EXPECT_NEAR(p.FrameTime(now + 5), 1 / 120.0f, 1e-6f);
    now += 5;
    EXPECT_NEAR(p.FrameTime(now + 1 / 120.0), 1 / 120.0f, 1e-6f);
    now += 1 / 120.0;
    p.Pause();  // announced: even a short hidden spell counts as an ordinary frame
    EXPECT_NEAR(p.FrameTime(now + 0.1), 1 / 120.0f, 1e-6f);
}

TEST(FramePacer, TheCapsScheduleKeepsItsRateAndALateFrameDoesNotDelayTheRest) {
    FramePacer p;
    double now = 7.25, first = -1;
    Jitter j;
    for (int i = 0; i < 600; ++i) {
        double at = p.CapDeadline(now, 60);
        EXPECT_GE(at, now);
        if (first < 0) first = at;
        // Each frame starts when the schedule says (waking a little late) and then works for 2 to 6 ms.
        now = at + 0.0001 + (0.004 + 0.002 * j.Next());
        if (i == 300) now += 0.021;  // one slow frame
    }
    double end = p.CapDeadline(now, 60);
    // 600 frames of 1/60 s, give or take the slow frame's catching up.
    EXPECT_NEAR(end - first, 10.0, 0.03);
    EXPECT_EQ(p.CapDeadline(now + 3, 60), now + 3) << "far behind: the schedule starts again from now";
    EXPECT_EQ(p.CapDeadline(now + 3, 0), now + 3) << "no cap: no waiting";
}

}  // namespace

// The pilot's planning: when to flap over the next 2.4 s so that the bird keeps clear of what it foresees.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pilot/Sight.h"

namespace pilot {

struct Plan {
    int flapFrame = -1;        // the frame of the first step at which to flap (-1: none)
    bool blockedSoon = false;  // the best way meets an obstacle within the next second
    bool blocked = false;      // ... within the whole look ahead
    std::vector<float> flaps;  // every flap of the way, seconds after the sight's first step
};

// What the bird does over the planning steps follows from when it flaps: every flap sets the same climb and
// gravity does the rest. The planner searches those flap timings for the one that keeps clear of every obstacle
// as it will be when the bird gets there and stays nearest the aimed height. The first steps, until the next plan,
// are searched frame by frame, so that the flap they pick comes at its best frame.
class Planner {
  public:
    static constexpr int kWindow = 2;  // steps until the next plan
    static constexpr int kWindowFrames = int(kWindow * kStep / kFrame + 0.5f);

    // From height `y` and climb `vy` at the sight's first step. `rise`: the climb a flap gives; `gravity`: the
    // bird's own; `firstFlapFrame`: the first frame of the window at which a flap may come. `carried`: the bird
    // rides the lantern, level, for `carryLeft` seconds or until it flaps.
    Plan Make(const Sight& s, float y, float vy, float rise, float gravity, int firstFlapFrame, bool carried = false,
              float carryLeft = 0);

    // The same plan, made a share at a time, so that no frame pays for a whole one: Begin takes what Make takes
    // (the sight must stay as it is until the plan is done), each Advance follows at most `budget` ways one step
    // on and says whether the plan is done, and Result gives it.
    void Begin(const Sight& s, float y, float vy, float rise, float gravity, int firstFlapFrame, bool carried = false,
               float carryLeft = 0);
    bool Advance(int budget);
    // Once begun: what the way of these flaps costs (the window's at `first`, -1 for none; bit k of `steps` at the
    // start of step k after it), and following from then on only the ways that cost no more than the cheapest of
    // those. No way that leads to the best plan costs more than it, so the plan stays the same; should the bound
    // lose every way, the plan is made again without it.
    float WayCost(int first, uint32_t steps) const;
    void Bound(float cost) { bound_ = std::min(bound_, cost); }
    bool Done() const { return k_ > kSteps; }
    int Followed() const { return followed_; }  // the ways followed so far
    // About how many ways are left to follow: the ways of this step still to follow, and as many for each step to
    // come.
    int WaysLeft() const {
        if (Done()) return 0;
        int ways = int(frontier_[(k_ - 1) & 1].size());
        return ways * (kSteps - k_ + 1) - int(n_);
    }
    Plan Result() const;

    // Whether flying by these flaps (seconds after the sight's first step) from height `y` and climb `vy` meets
    // an obstacle, as the sight now foresees them.
    static bool Blocked(const Sight& s, float y, float vy, float rise, float gravity, const std::vector<float>& flaps);

  private:
    static constexpr int kSince = 14, kMinSince = 2;  // flaps at least two steps apart
    static constexpr float kNone = 1e30f;
    static constexpr float kAimWeight = 0.05f, kFlapCost = 0.01f, kHitCost = 1000, kHitEarly = 50;
    // Passing an obstacle closer than its margin needs is allowed, but only where no roomier way is.
    static constexpr float kNearCost = 3;

    struct State {
        float cost = kNone;
        float y = 0, vy = 0;
        int step = -1;
        uint8_t since = 0;
        bool carried = false;
        int8_t first = -1;  // the frame of the window at which the way flaps; -1: it does not
        bool soonHit = false;
        bool hit = false;
        uint32_t flaps = 0;  // bit k: a flap at the start of step k, after the window
    };

    static uint16_t Key(int cell, int since, bool carried) {
        return uint16_t((cell * kSince + since) * 2 + (carried ? 1 : 0));
    }

    void Put(int k, const State& from, float c, bool hit, float y1, float v1, int since, bool carry, int first,
             bool flapped);
    float Cost(int k, float y1, float ym, bool& hit) const;
    // The window's way that flaps at frame f (-1: none), as it stands at the window's end.
    State Window(int f) const;
    // A way one step on, by a flap or not.
    struct Next {
        float cost, y, vy;
        int since;
        bool hit, carried;
    };
    Next Follow(int k, const State& st, bool flap) const;
    void Restart();

    State states_[2][kCells * kSince * 2];
    std::vector<uint16_t> frontier_[2];
    int plans_ = 0;
    // The plan being made: what it was begun with, and how far it has come (step k_, way n_ of the step's ways).
    const Sight* sight_ = nullptr;
    float y_ = 0, vy_ = 0, rise_ = 0, gravity_ = 0, carryLeft_ = 0, dv_ = 0, dyEnd_ = 0, dyMid_ = 0;
    float bound_ = kNone;
    int firstFlapFrame_ = 0;
    bool carried_ = false;
    int base_ = 0, k_ = kSteps + 1;
    size_t n_ = 0;
    int followed_ = 0;
    bool anyClear_ = false, failed_ = true;
};

}  // namespace pilot

/*
 * Searches for the cheapest series of flaps through a sight, step by step. Begin stores the start
 * and Restart seeds the search with the ways through the opening window, where a flap may fall on
 * a single frame. Advance then extends the states by one step at a time, with and without a flap,
 * and can stop when its budget is spent and go on in a later call. Ways that reach the same height
 * cell, time since the last flap and carry state are merged by Put, which keeps the cheapest.
 * Result reads the plan off the last step.
 */
#include "pilot/Planner.h"

#include <algorithm>
#include <cmath>

namespace pilot {

Plan Planner::Make(const Sight& s, float y, float vy, float rise, float gravity, int firstFlapFrame, bool carried,
                   float carryLeft) {
    Begin(s, y, vy, rise, gravity, firstFlapFrame, carried, carryLeft);
    while (!Advance(1 << 30)) {
    }
    return Result();
}

// What being at y1 at the end of step k (and ym halfway through it) costs; whether it meets an obstacle.
float Planner::Cost(int k, float y1, float ym, bool& hit) const {
    const Sight& s = *sight_;
    int cell = RawCell(y1), mid = RawCell(ym);
    // The range tests stand first, so a cell off the screen does not index the arrays. The middle
    // of the step is row 2 * k - 1, so k has to be at least 1.
    hit = cell < kScreenLowCell || cell > kScreenHighCell || mid < kScreenLowCell || mid > kScreenHighCell ||
          s.blocked[2 * k][cell] || s.blocked[2 * k - 1][mid];
    float off = y1 - s.aim[k];
    // An earlier hit costs more: kHitEarly counts kSteps - k times, which is not at all at the
    // last step.
    return kAimWeight * off * off + (hit ? kHitCost + kHitEarly * float(kSteps - k) : 0.0f) +
           (!hit && s.near[k][cell] ? kNearCost : 0.0f);
}

void Planner::Put(int k, const State& from, float c, bool hit, float y1, float v1, int since, bool carry, int first,
                  bool flapped) {
    int cell = CellOf(y1);
    uint16_t key = Key(cell, since, carry);
    State& t = states_[k & 1][key];
    // An old mark means that the slot was last used for another step or plan. It is reset on first
    // use and its key queued once, which saves clearing the whole table.
    if (t.step != base_ + k) {
        t.step = base_ + k;
        t.cost = kNone;
        frontier_[k & 1].push_back(key);
    }
    // At equal cost the way that came first stays.
    if (c >= t.cost) return;
    t.cost = c;
    t.y = y1;
    t.vy = v1;
    t.since = uint8_t(since);
    t.carried = carry;
    t.first = int8_t(first);
    t.soonHit = from.soonHit || (hit && k <= kSoonSteps);
    t.hit = from.hit || hit;
    // Bit k stands for a flap at the start of step k; Result turns it back into a time.
    t.flaps = from.flaps | (flapped ? 1u << k : 0u);
}

// Keeps a pointer to `s`, so the sight has to stay alive and unchanged until the search is over.
void Planner::Begin(const Sight& s, float y, float vy, float rise, float gravity, int firstFlapFrame, bool carried,
                    float carryLeft) {
    sight_ = &s;
    bound_ = kNone;
    y_ = y, vy_ = carried ? 0 : vy, rise_ = rise, gravity_ = gravity, carryLeft_ = carryLeft;
    firstFlapFrame_ = firstFlapFrame;
    carried_ = carried;
    // Sums over the small steps, where speed changes before height: after four the gravity terms
    // add up to 1 + 2 + 3 + 4 = 10, after two to 1 + 2 = 3.
    dv_ = 4 * gravity * kSub, dyEnd_ = 10 * gravity * kSub * kSub, dyMid_ = 3 * gravity * kSub * kSub;
    Restart();
}

void Planner::Restart() {
    // Already past the last step, so that a start that is not finite leaves Advance nothing to do.
    k_ = kSteps + 1;
    followed_ = 0;
    failed_ = !std::isfinite(y_) || !std::isfinite(vy_);
    if (failed_) return;
    for (auto& side : frontier_) side.clear();
    // Step marks carry the plan's number, so that no state of an earlier plan is taken for one of this plan.
    base_ = ++plans_ * (kSteps + 1);
    // The window, frame by frame: no flap, or one flap at one of its frames.
    for (int f = -1; f < kWindowFrames; ++f) {
        if (f >= 0 && f < firstFlapFrame_) continue;
        State w = Window(f);
        State none;
        Put(kWindow, none, w.cost, w.hit, w.y, w.vy, w.since, w.carried, f, false);
    }
    k_ = kWindow + 1;
    n_ = 0;
}

Planner::State Planner::Window(int f) const {
    const float y = y_, vy = vy_, rise = rise_, gravity = gravity_, carryLeft = carryLeft_;
    const bool carried = carried_;
    const float window = kWindow * kStep;
    // Without a flap the time lies far beyond the window, so `at` does not take the branch after
    // the flap.
    const float tau = f < 0 ? 1e9f : float(f) * kFrame;
    const float yTau = carried ? y : y + vy * tau - 0.5f * gravity * tau * tau;
    auto at = [&](float t) {
        if (t > tau) return yTau + rise * (t - tau) - 0.5f * gravity * (t - tau) * (t - tau);
        if (!carried) return y + vy * t - 0.5f * gravity * t * t;
        float fall = std::max(0.0f, t - carryLeft);  // the lantern lets go of the bird
        return y - 0.5f * gravity * fall * fall;
    };
    State w;
    w.cost = 0;
    // (the window's own hits count as soon ones)
    for (int k = 1; k <= kWindow; ++k) {
        bool hit = false;
        w.cost += Cost(k, at(float(k) * kStep), at((float(k) - 0.5f) * kStep), hit) +
                  (f >= 0 && tau < float(k) * kStep && tau >= float(k - 1) * kStep ? kFlapCost : 0.0f);
        w.soonHit = w.soonHit || hit;
        w.hit = w.hit || hit;
    }
    w.y = at(window);
    w.vy = f >= 0 ? rise - gravity * (window - tau)
                  : (carried ? (window > carryLeft ? -gravity * (window - carryLeft) : 0.0f) : vy - gravity * window);
    // Without a flap the count is high enough to allow one in the next step. A flap within the
    // window's first step counts as kWindow steps ago, one in its last step as 1.
    int since = f < 0 ? kMinSince + kWindow : kWindow - int(tau / kStep);
    w.since = uint8_t(std::min(since, kSince - 1));
    // A flap ends the carrying, as does a lantern that runs out within the window.
    w.carried = carried && f < 0 && carryLeft > window;
    w.first = int8_t(f);
    return w;
}

Planner::Next Planner::Follow(int k, const State& st, bool flap) const {
    // Decided at the start of the step: a lantern that still holds then carries the bird through
    // all of it.
    const bool carry = st.carried && !flap && float(k - 1) * kStep < carryLeft_;
    float v0 = flap ? rise_ : st.vy;
    // As the physics steps it: four steps of semi-implicit Euler.
    Next n;
    n.y = carry ? st.y : st.y + 4 * kSub * v0 - dyEnd_;
    float ym = carry ? st.y : st.y + 2 * kSub * v0 - dyMid_;
    n.vy = carry ? 0.0f : v0 - dv_;
    n.hit = false;
    n.cost = st.cost + Cost(k, n.y, ym, n.hit) + (flap ? kFlapCost : 0.0f);
    n.since = flap ? 1 : (st.since + 1 < kSince ? st.since + 1 : kSince - 1);
    n.carried = carry;
    return n;
}

// Flies one given way with the same Window and Follow as the search and returns its cost. A first
// flap that comes too early counts as none, and later flaps too close to the one before are
// ignored.
float Planner::WayCost(int first, uint32_t steps) const {
    if (failed_ || first >= kWindowFrames) return kNone;
    if (first >= 0 && first < firstFlapFrame_) first = -1;
    State st = Window(first);
    for (int k = kWindow + 1; k <= kSteps; ++k) {
        Next n = Follow(k, st, (steps >> k & 1) && st.since >= kMinSince);
        st.cost = n.cost, st.y = n.y, st.vy = n.vy, st.since = uint8_t(n.since), st.carried = n.carried;
    }
    return st.cost;
}

// Plain arrays and arithmetic in this loop: it runs some ten thousand times a plan, unoptimised builds included.
bool Planner::Advance(int budget) {
    while (k_ <= kSteps && budget > 0) {
        const int k = k_;
        const State* from = states_[(k - 1) & 1];
        const std::vector<uint16_t>& fromKeys = frontier_[(k - 1) & 1];
        // Runs once per step, not when a spent budget is taken up again in the middle of one.
        if (n_ == 0) {
            frontier_[k & 1].clear();
            // Ways that have already met an obstacle are followed only while no clear way is left.
            anyClear_ = false;
            for (uint16_t key : fromKeys) anyClear_ = anyClear_ || !from[key].hit;
        }
        const size_t count = fromKeys.size();
        for (; n_ < count && budget > 0; ++n_) {
            const State st = from[fromKeys[n_]];
            // Dropped states use up no budget, as it counts the states that are followed.
            if ((anyClear_ && st.hit) || st.cost > bound_) continue;
            --budget;
            ++followed_;
            for (int flap = 0; flap < 2; ++flap) {
                if (flap && st.since < kMinSince) continue;
                Next n = Follow(k, st, flap == 1);
                Put(k, st, n.cost, n.hit, n.y, n.vy, n.since, n.carried, st.first, flap == 1);
            }
        }
        // The budget ran out within the step; k_ and n_ stay as they are, so the next call goes on
        // from there.
        if (n_ < count) break;
        ++k_;
        n_ = 0;
    }
    if (Done() && bound_ < kNone) {
        // The bound lost every way to the best plan: follow them all.
        bool kept = false;
        for (uint16_t key : frontier_[kSteps & 1]) kept = kept || states_[kSteps & 1][key].cost <= bound_;
        // The restart happens once at most, since the bound is lifted before it.
        if (!kept) {
            bound_ = kNone;
            Restart();
            return Advance(budget);
        }
    }
    return Done();
}

// An unfinished or failed search gives a default Plan.
Plan Planner::Result() const {
    Plan plan;
    if (failed_ || !Done()) return plan;
    const State* best = nullptr;
    for (uint16_t key : frontier_[kSteps & 1]) {
        const State& st = states_[kSteps & 1][key];
        if (!best || st.cost < best->cost) best = &st;
    }
    if (best) {
        plan.flapFrame = best->first;
        plan.blockedSoon = best->soonHit;
        plan.blocked = best->hit;
        // The window's flap is timed by frame and the later ones by the start of their step, so
        // the list is in ascending order, as Blocked needs it.
        if (best->first >= 0) plan.flaps.push_back(float(best->first) * kFrame);
        for (int k = kWindow + 1; k <= kSteps; ++k)
            if (best->flaps & (1u << k)) plan.flaps.push_back(float(k - 1) * kStep);
    }
    return plan;
}

// Flies the given flaps along exact parabolas and tests each half step after the start. `flaps`
// has to be in ascending order.
bool Planner::Blocked(const Sight& s, float y, float vy, float rise, float gravity, const std::vector<float>& flaps) {
    size_t next = 0;
    float t0 = 0, y0 = y, v0 = vy;
    for (int m = 1; m < kMoments; ++m) {
        float t = 0.5f * kStep * float(m);
        while (next < flaps.size() && flaps[next] <= t) {
            float d = flaps[next] - t0;
            // Moves the start of the parabola to the flap: the height carries on from there, while
            // the speed is replaced by `rise`, however fast the bird was falling.
            y0 += v0 * d - 0.5f * gravity * d * d;
            v0 = rise;
            t0 = flaps[next++];
        }
        float d = t - t0;
        int cell = RawCell(y0 + v0 * d - 0.5f * gravity * d * d);
        if (cell < kScreenLowCell || cell > kScreenHighCell || s.blocked[m][cell]) return true;
    }
    return false;
}

}  // namespace pilot

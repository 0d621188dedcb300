#include "pilot/Planner.h"

#include <algorithm>
#include <cmath>

namespace pilot {

Plan Planner::Make(const Sight& s, float y, float vy, float rise, float gravity, int firstFlapFrame, bool carried,
                   float carryLeft) {
    if (!std::isfinite(y) || !std::isfinite(vy)) return {};
    const float dv = 4 * gravity * kSub, dyEnd = 10 * gravity * kSub * kSub, dyMid = 3 * gravity * kSub * kSub;
    for (auto& side : frontier_) side.clear();
    // Step marks carry the plan's number, so that no state of an earlier plan is taken for one of this plan.
    const int base = ++plans_ * (kSteps + 1);
    if (carried) vy = 0;
    // What being at y1 at the end of step k (and ym halfway through it) costs; whether it meets an obstacle.
    auto cost = [&](int k, float y1, float ym, bool& hit) {
        int cell = RawCell(y1), mid = RawCell(ym);
        hit = cell < kScreenLowCell || cell > kScreenHighCell || mid < kScreenLowCell || mid > kScreenHighCell ||
              s.blocked[2 * k][cell] || s.blocked[2 * k - 1][mid];
        float off = y1 - s.aim[k];
        return kAimWeight * off * off + (hit ? kHitCost + kHitEarly * float(kSteps - k) : 0.0f) +
               (!hit && s.near[k][cell] ? kNearCost : 0.0f);
    };
    auto put = [&](int k, const State& from, float c, bool hit, float y1, float v1, int since, bool carry, int first,
                   bool flapped) {
        int cell = CellOf(y1);
        uint16_t key = Key(cell, since, carry);
        State& t = states_[k & 1][key];
        if (t.step != base + k) {
            t.step = base + k;
            t.cost = kNone;
            frontier_[k & 1].push_back(key);
        }
        if (c >= t.cost) return;
        t.cost = c;
        t.y = y1;
        t.vy = v1;
        t.since = uint8_t(since);
        t.carried = carry;
        t.first = int8_t(first);
        t.soonHit = from.soonHit || (hit && k <= kSoonSteps);
        t.hit = from.hit || hit;
        t.flaps = from.flaps | (flapped ? 1u << k : 0u);
    };
    // The window, frame by frame: no flap, or one flap at one of its frames.
    const float window = kWindow * kStep;
    for (int f = -1; f < kWindowFrames; ++f) {
        if (f >= 0 && f < firstFlapFrame) continue;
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
            w.cost += cost(k, at(float(k) * kStep), at((float(k) - 0.5f) * kStep), hit) +
                      (f >= 0 && tau < float(k) * kStep && tau >= float(k - 1) * kStep ? kFlapCost : 0.0f);
            w.soonHit = w.soonHit || hit;
            w.hit = w.hit || hit;
        }
        float yEnd = at(window);
        float vEnd =
            f >= 0 ? rise - gravity * (window - tau)
                   : (carried ? (window > carryLeft ? -gravity * (window - carryLeft) : 0.0f) : vy - gravity * window);
        int since = f < 0 ? kMinSince + kWindow : kWindow - int(tau / kStep);
        bool carry = carried && f < 0 && carryLeft > window;
        State none;
        put(kWindow, none, w.cost, w.hit, yEnd, vEnd, std::min(since, kSince - 1), carry, f, false);
    }
    // Plain arrays and arithmetic in this loop: it runs some ten thousand times a plan, unoptimised builds
    // included.
    for (int k = kWindow + 1; k <= kSteps; ++k) {
        const State* from = states_[(k - 1) & 1];
        const std::vector<uint16_t>& fromKeys = frontier_[(k - 1) & 1];
        frontier_[k & 1].clear();
        const bool stillCarried = float(k - 1) * kStep < carryLeft;
        // Ways that have already met an obstacle are followed only while no clear way is left.
        bool anyClear = false;
        for (uint16_t key : fromKeys) anyClear = anyClear || !from[key].hit;
        for (size_t n = 0, count = fromKeys.size(); n < count; ++n) {
            const State st = from[fromKeys[n]];
            if (anyClear && st.hit) continue;
            for (int flap = 0; flap < 2; ++flap) {
                if (flap && st.since < kMinSince) continue;
                const bool carry = st.carried && !flap && stillCarried;
                float v0 = flap ? rise : st.vy;
                // As the physics steps it: four steps of semi-implicit Euler.
                float y1 = carry ? st.y : st.y + 4 * kSub * v0 - dyEnd;
                float ym = carry ? st.y : st.y + 2 * kSub * v0 - dyMid;
                float v1 = carry ? 0.0f : v0 - dv;
                bool hit = false;
                float c = st.cost + cost(k, y1, ym, hit) + (flap ? kFlapCost : 0.0f);
                int since = flap ? 1 : (st.since + 1 < kSince ? st.since + 1 : kSince - 1);
                put(k, st, c, hit, y1, v1, since, carry, st.first, flap == 1);
            }
        }
    }
    Plan plan;
    const State* best = nullptr;
    for (uint16_t key : frontier_[kSteps & 1]) {
        const State& st = states_[kSteps & 1][key];
        if (!best || st.cost < best->cost) best = &st;
    }
    if (best) {
        plan.flapFrame = best->first;
        plan.blockedSoon = best->soonHit;
        plan.blocked = best->hit;
        if (best->first >= 0) plan.flaps.push_back(float(best->first) * kFrame);
        for (int k = kWindow + 1; k <= kSteps; ++k)
            if (best->flaps & (1u << k)) plan.flaps.push_back(float(k - 1) * kStep);
    }
    return plan;
}

bool Planner::Blocked(const Sight& s, float y, float vy, float rise, float gravity, const std::vector<float>& flaps) {
    size_t next = 0;
    float t0 = 0, y0 = y, v0 = vy;
    for (int m = 1; m < kMoments; ++m) {
        float t = 0.5f * kStep * float(m);
        while (next < flaps.size() && flaps[next] <= t) {
            float d = flaps[next] - t0;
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

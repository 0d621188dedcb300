#include "content/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "content/Obstacles.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/ObstacleManager.h"
#include "game/course/Obstacle_Close.h"
#include "game/course/hummer_rotate.h"
#include "game/launch/Shoot_Arrow.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shoot_Stone.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/ReadyPanel.h"

using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace content {

namespace {

namespace layout = obstacle_layout;

constexpr float kStep = 0.08f;  // one planning step: four physics steps
constexpr float kSub = fw::World::kFixedStep;
constexpr int kSteps = 30;  // 2.4 s ahead
constexpr int kSoonSteps = 12;
constexpr float kLow = -7.0f, kCell = 0.1f;
constexpr int kCells = 140;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = -fw::PhysicsWorld::kGravity;  // the world's pull, downwards
// The bird is lost beyond 7: plans keep its centre within 6.3 of the middle.
constexpr int kScreenLowCell = int((-6.3f - kLow) / kCell), kScreenHighCell = int((6.3f - kLow) / kCell);
// Room left between the bird's collider and an obstacle's.
constexpr float kClearance = 0.14f;
constexpr float kCrusherSlack = 0.04f;  // seconds
// The human-like pilot: it acts on what it saw this long before, and decides this many frames before the moment
// it means (its taps come up to three standard errors early).
constexpr float kReaction = 0.2f, kTapError = 0.04f;
constexpr int kDecideFrames = 7;
constexpr int kNoFirstFlap = 99;

// The height cell of y: -1 below the cells, kCells above them (clamped as a float, so that no height is too far
// for an int).
int RawCell(float y) {
    float c = (y - kLow) * (1 / kCell);
    return c != c ? -1 : int(std::clamp(c, -1.0f, float(kCells)));
}

int CellOf(float y) {
    return std::clamp(RawCell(y), 0, kCells - 1);
}

constexpr int kMoments = 2 * kSteps + 1;  // every step and the middle of every step

// The heights that obstacles will take at each planning step and half step, foreseen at one moment: moment m lies
// `lead` + m × kStep / 2 seconds after it, when the bird has flown on to `BirdX(m)`.
struct Sight {
    double at = 0;
    float lead = 0;
    float birdX = 0, speed = 5;
    bool blocked[kMoments][kCells];
    bool near[kSteps + 1][kCells];  // free, but within two cells of an obstacle, at each step
    float aim[kSteps + 1];
    // What the pilot saw of itself then, and how far ahead the screen showed.
    float y = 0, vy = 0;
    float seenTo = 1e9f;
    float BirdX(int m) const { return birdX + speed * (lead + 0.5f * kStep * float(m)); }
    float StepX(int k) const { return BirdX(2 * k); }
};

// Looks at the obstacles ahead and foresees them over the planning steps: hammers mid-swing, crushers closing.
class Lookout {
  public:
    // `visible`: only what lies in this rectangle (the camera's view) is seen; otherwise everything is known.
    void Look(fw::World& w, Sight& s, Vec3 bird, float speed, float radius, float lead, const fw::Rect* visible) {
        for (auto& l : spans_) l.clear();
        s.birdX = bird.x;
        s.speed = speed;
        s.lead = lead;
        sight_ = &s;
        visible_ = visible;
        pad_ = radius + kClearance;
        reach_ = s.BirdX(kMoments - 1) + 3;
        Refresh(w);
        for (const Known& k : known_) {
            fw::Collider2D* c = k.collider.Get();
            if (!c || !c->Enabled() || !c->Simulated() || !c->Owner().ActiveInHierarchy()) continue;
            if (k.hammer) {
                AddHammer(w, *k.hammer, *c);
                continue;
            }
            fw::Rect r = c->Bounds();
            if (r.XMax() < bird.x - 1 || r.x > reach_ || !Seen(r)) continue;
            for (int m = 0; m < kMoments; ++m) {
                float x = s.BirdX(m);
                if (x + pad_ > r.x && x - pad_ < r.XMax()) spans_[size_t(m)].push_back({r.y - pad_, r.YMax() + pad_});
            }
        }
        for (const fw::Ref<Obstacle_Close>& crusher : crushers_)
            if (crusher && crusher->Owner().ActiveInHierarchy()) AddCrusher(*crusher);
        for (int m = 0; m < kMoments; ++m) {
            bool* row = s.blocked[m];
            std::fill(row, row + kCells, false);
            for (const Span& sp : spans_[size_t(m)])
                for (int j = CellOf(sp.y0), j1 = CellOf(sp.y1); j <= j1; ++j) row[j] = true;
        }
        for (int k = 0; k <= kSteps; ++k) {
            const bool* row = s.blocked[2 * k];
            bool* near = s.near[k];
            for (int j = 0; j < kCells; ++j)
                near[j] = !row[j] && ((j > 0 && row[j - 1]) || (j > 1 && row[j - 2]) ||
                                      (j + 1 < kCells && row[j + 1]) || (j + 2 < kCells && row[j + 2]));
        }
    }

  private:
    struct Span {
        float y0, y1;
    };

    // The obstacles of the course, gathered again only when the generator has placed more.
    struct Known {
        fw::Ref<fw::Collider2D> collider;
        fw::Ref<hummer_rotate> hammer;  // set on a hammer's head
    };
    void Refresh(fw::World& w) {
        auto* om = ObstacleManager::Instance.Get();
        size_t placed = om ? om->spawnedObstacles.size() : 0;
        if (om == manager_.Get() && placed == placed_ && om) return;
        manager_ = om;
        placed_ = placed;
        known_.clear();
        crushers_.clear();
        for (fw::SceneObject* o : w.FindAllWithTag("Obstacle")) {
            auto* c = o->GetComponent<fw::Collider2D>();
            if (!c) continue;
            if (o->GetComponent<Obstacle_Close_son>()) continue;  // crushers are foreseen as a whole
            Known k{c, {}};
            if (auto* head = o->GetComponent<Obstacle_Humer>(); head && head->owenr) k.hammer = head->owenr;
            known_.push_back(k);
        }
        for (Obstacle_Close* crusher : w.FindComponents<Obstacle_Close>()) crushers_.push_back(crusher);
    }

    bool Seen(const fw::Rect& r) const { return !visible_ || r.Overlaps(*visible_); }

    // How far the arm will have turned (degrees) `ahead` seconds from now.
    static float HammerTurn(fw::World& w, const hummer_rotate& h, float ahead) {
        float rs = std::max(h.Rotate_speed, 0.05f);
        auto ease = [&](float f) {
            f = fw::Clamp01(f);
            return h.curver.Empty() ? f : h.curver.Evaluate(f);
        };
        float t = h.curCD;
        bool backward = h.NextSwingBackward();
        float turned = 0;
        if (fw::EnsureTweens(w).IsTweening(*h.modle)) {
            // The running swing began before the direction flag flipped.
            float dir = backward ? 1.0f : -1.0f;
            float done = ease(t / rs);
            if (t + ahead < rs) return dir * 180 * (ease((t + ahead) / rs) - done);
            turned = dir * 180 * (1 - done);
        }
        float dir = backward ? -1.0f : 1.0f;
        for (float next = std::max(0.0f, h.Cycle() - t); next < ahead; next += h.Cycle()) {
            float into = ahead - next;
            if (into < rs) return turned + dir * 180 * ease(into / rs);
            turned += dir * 180;
            dir = -dir;
        }
        return turned;
    }

    void AddHammer(fw::World& w, const hummer_rotate& h, const fw::Collider2D& head) {
        if (!h.modle || !h.HadFirstFrame()) return;
        auto* circle = dynamic_cast<const fw::CircleCollider2D*>(&head);
        Vec3 hub = h.modle->Position();
        if (hub.x + 4 < sight_->birdX - 1 || hub.x - 4 > reach_) return;
        if (!Seen({hub.x - 3, hub.y - 3, 6, 6})) return;
        Vec3 arm = head.GetTransform().Position() - hub;
        Vec3 ls = head.GetTransform().LossyScale();
        float r = (circle ? circle->Radius() : 0.4f) * std::max(std::fabs(ls.x), std::fabs(ls.y)) + pad_;
        for (int m = 0; m < kMoments; ++m) {
            float a = HammerTurn(w, h, sight_->lead + 0.5f * kStep * float(m)) * fw::kDeg2Rad;
            float cx = hub.x + arm.x * std::cos(a) - arm.y * std::sin(a);
            float cy = hub.y + arm.x * std::sin(a) + arm.y * std::cos(a);
            float dx = sight_->BirdX(m) - cx;
            if (std::fabs(dx) >= r) continue;
            float half = std::sqrt(r * r - dx * dx);
            spans_[size_t(m)].push_back({cy - half, cy + half});
        }
    }

    // The crusher's pistons close every 3 s once it has seen the bird come near, each motion eased by its curve.
    void AddCrusher(const Obstacle_Close& c) {
        float cx = c.GetTransform().Position().x;
        float half = 0.8f + pad_;
        if (cx + half < sight_->birdX - 1 || cx - half > reach_ || !c.HadFirstFrame()) return;
        if (!Seen({cx - half, -7, 2 * half, 14})) return;
        float started;  // seconds since the current motion began, negative before the first
        if (c.On_Eebale)
            started = 3 - c.Countdown();
        else
            started = -std::max(0.0f, (cx - sight_->birdX - c.Enbale_distance) / std::max(sight_->speed, 0.1f));
        for (int m = 0; m < kMoments; ++m) {
            float x = sight_->BirdX(m);
            if (std::fabs(x - cx) >= half) continue;
            // The slam is fast at its end: the pistons count as closed as far as they get a little before or after
            // the moment, so that a frame's error in timing is no death.
            float e = started + sight_->lead + 0.5f * kStep * float(m);
            float closed = 0;
            for (float slack : {-kCrusherSlack, 0.0f, kCrusherSlack}) {
                float at = e + slack;
                if (at < 0) continue;
                float phase = std::fmod(at, 3.0f);
                if (phase < c.aim_time && !c.Cuver.Empty())
                    closed = std::max(closed, c.Cuver.Evaluate(phase / c.aim_time));
            }
            float rest = layout::kCrusherRestFace, edge = layout::kCrusherEdge + 1;
            auto face = [&](bool top, bool hit, const fw::Ref<fw::Transform>& rod) -> float {
                float side = top ? 1.0f : -1.0f;
                if (!hit) return side * rest + (c.height - side * rest) * closed;
                // A smashed half: its head is gone, its rod stays where it froze.
                if (!rod) return side * edge;
                auto* solid = rod->Owner().GetComponent<fw::Collider2D>();
                if (!solid || !solid->Enabled()) return side * edge;
                return side * (layout::kCrusherEdge - std::fabs(rod->LocalScale().y));
            };
            float top = face(true, c.Top_hit, c.top_obstacle);
            float bottom = face(false, c.down_hit, c.Bottom_obstacle);
            spans_[size_t(m)].push_back({top - pad_, edge + 1});
            spans_[size_t(m)].push_back({-edge - 1, bottom + pad_});
        }
    }

    std::array<std::vector<Span>, kMoments> spans_;
    std::vector<Known> known_;
    std::vector<fw::Ref<Obstacle_Close>> crushers_;
    fw::Ref<ObstacleManager> manager_;
    size_t placed_ = 0;
    Sight* sight_ = nullptr;
    const fw::Rect* visible_ = nullptr;
    float reach_ = 0, pad_ = 0.5f;
};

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
              float carryLeft = 0) {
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
        auto put = [&](int k, const State& from, float c, bool hit, float y1, float v1, int since, bool carry,
                       int first, bool flapped) {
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
            float vEnd = f >= 0 ? rise - gravity * (window - tau)
                                : (carried ? (window > carryLeft ? -gravity * (window - carryLeft) : 0.0f)
                                           : vy - gravity * window);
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

    // Whether flying by these flaps (seconds after the sight's first step) from height `y` and climb `vy` meets
    // an obstacle, as the sight now foresees them.
    static bool Blocked(const Sight& s, float y, float vy, float rise, float gravity, const std::vector<float>& flaps) {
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

    State states_[2][kCells * kSince * 2];
    std::vector<uint16_t> frontier_[2];
    int plans_ = 0;
};

// Where the way runs: the corridor's middle, and the car's seat at the end of the course.
float CorridorMiddle(const Game_Manager& g, float x) {
    if (x > g.Max_Length - 12) return 1.0f;  // the car's seat at the start of the track
    auto* om = ObstacleManager::Instance.Get();
    if (!om || om->lowerPoints.size() < 2) return 0.5f;
    auto& lo = om->lowerPoints;
    auto& hi = om->upperPoints;
    for (size_t i = 1; i < lo.size() && i < hi.size(); ++i) {
        if (lo[i].x < x) continue;
        float t = fw::Clamp01((x - lo[i - 1].x) / (lo[i].x - lo[i - 1].x));
        float a = fw::Lerp(lo[i - 1].y, lo[i].y, t), b = fw::Lerp(hi[i - 1].y, hi[i].y, t);
        return fw::Clamp((a + b) * 0.5f, -3.5f, 3.5f);
    }
    return 0.5f;
}

// What a person aims for who sees only the screen: the middle of the widest gap between the obstacles in view,
// the car once it is in sight, and the middle of the sky where nothing stands.
void AimBySight(Sight& s, const fw::Rect& view, const fw::Collider2D* car) {
    for (int k = 0; k <= kSteps; ++k) {
        float x = s.StepX(k);
        if (car && car->Bounds().Overlaps(view) && x > car->Bounds().x - 12) {
            s.aim[k] = car->Bounds().y + car->Bounds().height * 0.5f;
            continue;
        }
        const bool* row = s.blocked[2 * k];
        int bestLen = 0, bestMid = CellOf(0);
        bool any = false;
        for (int j = kScreenLowCell; j <= kScreenHighCell;) {
            if (row[j]) {
                any = true;
                ++j;
                continue;
            }
            int start = j;
            while (j <= kScreenHighCell && !row[j]) ++j;
            if (j - start > bestLen) {
                bestLen = j - start;
                bestMid = (start + j) / 2;
            }
        }
        float mid = kLow + (float(bestMid) + 0.5f) * kCell;
        s.aim[k] = any ? fw::Clamp(mid, -3.5f, 3.5f) : 0.0f;
    }
}

// The human-like pilot's own errors, from its seed: the same run gives the same errors, and the game's own draws
// do not move.
class Errors {
  public:
    explicit Errors(uint64_t seed) : stream_(seed) {}
    // A normal deviate by Box–Muller rather than a standard library's distribution, whose numbers differ from one
    // library to the next.
    float Normal() {
        float u1 = std::max(stream_.Value(), 1e-7f), u2 = stream_.Value();
        return std::sqrt(-2 * std::log(u1)) * std::cos(6.2831853f * u2);
    }

  private:
    fw::RandomStream stream_;
};

// Presses wait for the next frame: like a player's, they reach the devices between frames.
struct Press {
    enum class Kind { KeyDown, KeyUp, PointerDown, PointerUp, PointerMove } kind;
    Vec2 at{};
};

class Autopilot : public fw::Behaviour {
    FW_COMPONENT(Autopilot)

  public:
    void SetOptions(const AutopilotOptions& o) {
        options = o;
        errors_ = Errors(o.seed);
    }

    // The presses of the last frame, to the devices.
    void Feed() {
        for (const Press& p : queue_) {
            switch (p.kind) {
                case Press::Kind::KeyDown:
                    Input::KeyDown(fw::Key::Space);
                    break;
                case Press::Kind::KeyUp:
                    Input::KeyUp(fw::Key::Space);
                    break;
                case Press::Kind::PointerDown:
                    Input::MouseButton(0, true, p.at);
                    break;
                case Press::Kind::PointerUp:
                    Input::MouseButton(0, false, p.at);
                    break;
                case Press::Kind::PointerMove:
                    Input::MouseMove(p.at);
                    break;
            }
        }
        queue_.clear();
    }

    void OnFrame() override {
        double now = GetWorld().GameTime();
        Release(now);
        auto* g = Game_Manager::Instance.Get();
        if (!g) {
            // The main menu: start the game.
            if (now - lastTap_ > 0.5) TapButton("Button_Start", now);
            return;
        }
        if (g != run_.Get()) {  // a new run: start over
            run_ = g;
            stage_ = Stage::Loadout;
            stageAt_ = now;
            pointerHeld_ = false;
            step_ = 0;
            taps_.clear();
            sights_.clear();
            kept_.clear();
            planned_ = false;
        }
        switch (stage_) {
            case Stage::Loadout:
                Loadout(*g, now);
                break;
            case Stage::Launch:
                Launch(*g, now);
                break;
            case Stage::Thrown:
                Thrown(*g, now);
                break;
            case Stage::Flying:
                Fly(*g, now);
                break;
            case Stage::Done:
                break;
        }
    }

  private:
    enum class Stage { Loadout, Launch, Thrown, Flying, Done };

    void Next(Stage s, double now) {
        stage_ = s;
        stageAt_ = now;
        step_ = 0;
    }

    // --- the devices -----------------------------------------------------------------------------------------

    void Queue(Press::Kind k, Vec2 at = {}) { queue_.push_back({k, at}); }

    void Release(double now) {
        if (keyHeld_ && now - keyDownAt_ >= 0.06) {
            Queue(Press::Kind::KeyUp);
            keyHeld_ = false;
        }
        if (pointerTap_ && now - pointerDownAt_ >= 0.05) {
            Queue(Press::Kind::PointerUp, pointerAt_);
            pointerTap_ = pointerHeld_ = false;
        }
        // The human-like pilot's presses, each when its moment has come.
        for (size_t i = 0; i < scheduled_.size();) {
            const Scheduled& s = scheduled_[i];
            if (now + 0.5 * kFrame < s.at) {
                ++i;
                continue;
            }
            if (s.pointer) {
                TakeOver(now);
            } else if (s.button.empty()) {
                if (!keyHeld_) Flap(now);
            } else {
                TapButton(s.button, now, true);
            }
            scheduled_.erase(scheduled_.begin() + long(i));
        }
    }

    // A short press of the space bar: one flap.
    void Flap(double now) {
        Queue(Press::Kind::KeyDown);
        keyHeld_ = true;
        keyDownAt_ = now;
        taps_.push_back(now);
        if (taps_.size() > 16) taps_.erase(taps_.begin());
    }

    // A short press of the pointer at a screen point; a quick one is let go before the next frame.
    void Tap(Vec2 screen, double now, bool quick = false) {
        if (pointerHeld_) return;
        Queue(Press::Kind::PointerMove, screen);
        Queue(Press::Kind::PointerDown, screen);
        lastTap_ = now;
        if (quick) {
            Queue(Press::Kind::PointerUp, screen);
            return;
        }
        pointerAt_ = screen;
        pointerTap_ = pointerHeld_ = true;
        pointerDownAt_ = now;
    }

    // A tap on the projectile: the bird takes over from it.
    void TakeOver(double now) {
        auto* g = Game_Manager::Instance.Get();
        Shoot_Item* item = g && g->Cur_shoot ? g->Cur_shoot->Bird.Get() : nullptr;
        if (item) Tap(ToScreen(*g, item->GetTransform().Position()), now);
    }

    bool TapButton(const std::string& name, double now, bool quick = false) {
        Vec2 at;
        std::string error;
        if (!fw::UI::ScreenCentre(GetWorld(), name, at, error)) return false;
        Tap(at, now, quick);
        return true;
    }

    Vec2 ToScreen(Game_Manager& g, Vec3 world) {
        fw::Camera* cam = g.MainCamera();
        Vec3 s = cam ? cam->WorldToScreen(world) : world;
        return {s.x, s.y};
    }

    // --- before the flight -----------------------------------------------------------------------------------

    void Loadout(Game_Manager& g, double now) {
        if (g.Cur_shoot) {
            Next(Stage::Launch, now);
            return;
        }
        if (g.read_panel && g.read_panel->Owner().ActiveInHierarchy() && now - stageAt_ > 0.4 && !pointerHeld_) {
            TapButton("Button_Complite_Read", now);
            stageAt_ = now;
        }
    }

    void Launch(Game_Manager& g, double now) {
        Shooter_Control& s = *g.Cur_shoot;
        if (s.Shoot_Birde) {
            Next(Stage::Thrown, now);
            return;
        }
        double t = now - stageAt_;
        if (t < 0.3) return;
        if (auto* bow = dynamic_cast<Shoot_Arrow*>(&s)) {
            Crossbow(g, *bow, now);
        } else if (dynamic_cast<Shoot_Stone*>(&s)) {
            // One press on the machine sets its arm going.
            if (step_ == 0 && !pointerHeld_) {
                Tap(ToScreen(g, s.shoot_point), now);
                step_ = 1;
            }
        } else {
            Slingshot(g, s, t);
        }
    }

    // Presses at the rest point, drags down and back over a third of a second, lets go.
    void Slingshot(Game_Manager& g, Shooter_Control& s, double t) {
        Vec3 rest = s.shoot_point;
        if (step_ == 0) {
            Queue(Press::Kind::PointerDown, ToScreen(g, rest));
            pointerHeld_ = true;
            step_ = 1;
            return;
        }
        float k = fw::Clamp01(float((t - 0.35) / 0.35));
        Vec3 pull = rest + Vec3{-1.15f, -1.15f, 0} * k;
        if (k < 1) {
            Queue(Press::Kind::PointerMove, ToScreen(g, pull));
        } else if (step_ == 1) {
            Queue(Press::Kind::PointerUp, ToScreen(g, pull));
            pointerHeld_ = false;
            step_ = 2;
        }
    }

    // A press on the bolt starts the aim; the pointer goes where the shot should go while the bow turns to it;
    // a second press fires.
    void Crossbow(Game_Manager& g, Shoot_Arrow& bow, double now) {
        Shoot_Item* item = bow.Bird.Get();
        if (!item) return;
        if (step_ == 0 && !pointerHeld_) {
            Tap(ToScreen(g, bow.shoot_point), now);
            step_ = 1;
            return;
        }
        if (step_ == 1 && !pointerHeld_ && bow.On_shoot) {
            aimDirection_ = CrossbowAim(bow, *item);
            step_ = 2;
            aimAt_ = now;
        }
        if (step_ >= 2) {
            Vec2 target = ToScreen(g, bow.shoot_point + aimDirection_ * 3.0f);
            if (now - aimAt_ < 0.9) {
                Queue(Press::Kind::PointerMove, target);
            } else if (step_ == 2 && !pointerHeld_) {
                Tap(target, now);
                step_ = 3;
            }
        }
    }

    // The crossbow's direction that keeps the bolt longest within 5 of the middle over its flight time (it smashes
    // what it meets), with the lowest top.
    static Vec3 CrossbowAim(const Shoot_Arrow& bow, const Shoot_Item& item) {
        float mass = item.rb && item.rb->Mass() > 0 ? item.rb->Mass() : 1.0f;
        float speed = bow.Velocity / mass;
        float limit = 2 * item.Fly_Normal_velocity;
        Vec3 best{1, 0, 0};
        float bestTime = -1, bestTop = 1e9f;
        for (int deg = -10; deg <= 60; ++deg) {
            float a = float(deg) * fw::kDeg2Rad;
            float vy = std::clamp(speed * std::sin(a), -limit, limit);
            float y = bow.shoot_point.y, top = y, time = 0;
            for (float left = item.Max_Shoot_Time; left > 0 && std::fabs(y) < 5.0f; left -= kFrame) {
                vy = std::clamp(vy - kGravity * kFrame, -limit, limit);
                y += vy * kFrame;
                top = std::max(top, y);
                time += kFrame;
            }
            if (time > bestTime + 1e-4f || (std::fabs(time - bestTime) <= 1e-4f && top < bestTop)) {
                bestTime = time;
                bestTop = top;
                best = {std::cos(a), std::sin(a), 0};
            }
        }
        return best;
    }

    // --- the projectile --------------------------------------------------------------------------------------

    // Takes over with a tap on the projectile while it rides near the way's middle (at the top of its arc, or
    // as its fall brings it there) with a clear way on for the bird, which starts with a flap; and at the latest
    // just before the ride ends or sinks too low.
    void Thrown(Game_Manager& g, double now) {
        Shoot_Item* item = g.Cur_shoot ? g.Cur_shoot->Bird.Get() : nullptr;
        if (!item) return;
        if (item->Spawn_player) {
            Next(Stage::Flying, now);
            return;
        }
        if (!g.Player) return;
        PlayerDataController& bird = *g.Player;
        Vec3 q = item->GetTransform().Position();
        Vec2 v = item->rb ? item->rb->Velocity() : Vec2{};
        // The eye looks from where the projectile will be when the pilot acts; the bird flies on from there.
        // A tap takes over in the next frame, where the projectile will have flown on a little.
        const float toHandover = options.human ? kReaction + kFrame : kFrame;
        Vec3 from{q.x + (v.x - bird.ForwardSpeed) * toHandover, q.y, 0};
        if (options.human) Look(g, bird, from, v.y, now);
        if (pointerHeld_ || !item->is_Enbale || !item->Shoot_State || now - stageAt_ < 0.6 || !scheduled_.empty())
            return;
        float vy = v.y, timeLeft = item->Cur_Shoot_Time;
        double meant = now;
        const Sight* s = nullptr;
        if (options.human) {
            // What was seen a reaction before the moment meant, carried on to that moment. The projectile's
            // timer is not on the screen.
            meant = now + kDecideFrames * kFrame;
            s = SeenAt(meant - kReaction);
            if (!s) return;
            float d = float(meant - s->at) + kFrame;
            q.y = s->y + s->vy * d - 0.5f * kGravity * d * d;
            vy = s->vy - kGravity * d;
            timeLeft = item->Max_Shoot_Time;
        } else {
            q.y += vy * kFrame;
        }
        float aim = options.human ? s->aim[0] : CorridorMiddle(g, q.x + 3);
        bool atTop = vy < 1.0f && q.y > aim - 1.5f;
        bool fallingPast = vy < 0 && q.y < aim + 0.5f;
        bool last = timeLeft < 0.15f || q.y < -3.5f || q.y > 4.5f;
        // With one smash left, the next obstacle would hand the bird over wherever it stands: better a clear
        // moment before it.
        bool lastSmash = item->Max_Hit_Count - item->Cur_Hit_Count <= 1;
        bool clear = false;
        if ((atTop || fallingPast || lastSmash) && !last) {
            if (!options.human) {
                s = &LookNow(g, bird, from);
            }
            // The bird rides hidden without gravity; once out, it falls as its flight states make it. A person
            // takes over only where the screen shows the next second of the way.
            float gravity = kGravity * bird.FallSpeed * bird.Fall_Speed_Precent;
            bool shown = s->StepX(0) + bird.ForwardSpeed <= s->seenTo;
            clear = shown && !planner_.Make(*s, q.y, Rise(bird), Rise(bird), gravity, kNoFirstFlap).blocked;
        }
        if (!(clear || last)) return;
        if (options.human) {
            Schedule(meant, "");
            scheduled_.back().pointer = true;
        } else {
            Tap(ToScreen(g, item->GetTransform().Position()), now);
        }
    }

    // --- the flight ------------------------------------------------------------------------------------------

    void Fly(Game_Manager& g, double now) {
        if (!g.Player || g.Player->On_Dead || g.On_Car_State) {
            Next(Stage::Done, now);
            return;
        }
        PlayerDataController& bird = *g.Player;
        // The rampage flies itself; the pilot takes over again when the bird falls from the camera's place.
        if (bird.On_State_离人泪) {
            planned_ = false;
            return;
        }
        if (bird.On_State_孔明灯 && lanternSince_ < 0) lanternSince_ = now;
        if (!bird.On_State_孔明灯) lanternSince_ = -1;
        Vec3 p = bird.GetTransform().Position();
        float vy = bird.Rb ? bird.Rb->Velocity().y : 0;
        if (options.human) {
            HumanFly(g, bird, p, vy, now);
            return;
        }
        bool carried = bird.On_State_孔明灯;
        float g0 = Gravity(bird, carried);
        // A flap the plan put off to a later frame of its first step.
        if (flapAt_ >= 0 && now + 0.5 * kFrame >= flapAt_) {
            flapAt_ = -1;
            if (!keyHeld_) Flap(now);
        }
        // Plan once a planning step, or sooner when the bird is not where the plan has it.
        if (planned_ && now + 0.5 * kFrame < nextPlan_ && !Strayed(p.y, vy, now, carried)) return;
        // A tap of the last frame flaps in this one, after the pilot has looked.
        bool pending = !taps_.empty() && now - taps_.back() < 1.5 * kFrame;
        if (pending) vy = Rise(bird);
        // The plan starts where a tap made now takes effect, a frame on.
        float y0 = p.y + vy * kFrame - 0.5f * g0 * kFrame * kFrame, vy0 = vy - g0 * kFrame;
        if (carried) y0 = p.y, vy0 = 0;
        Sight& s = LookNow(g, bird, p);
        Plan plan = PlanFrom(s, now, y0, vy0, bird, carried, g0);
        planned_ = true;
        nextPlan_ = now + Planner::kWindow * kStep;
        planY_ = p.y;
        planVy_ = vy;
        planAt_ = now;
        planFlapAt_ = pending ? now : -1;
        planRise_ = Rise(bird);
        planGravity_ = g0;
        flapAt_ = -1;
        if (plan.blockedSoon && UseSkill(bird, s, y0, vy0, now)) return;
        if (plan.flapFrame == 0) {
            Flap(now);
            planFlapAt_ = now + kFrame;
        } else if (plan.flapFrame > 0) {
            flapAt_ = now + plan.flapFrame * kFrame;
            planFlapAt_ = flapAt_ + kFrame;
        }
    }

    // A way found clear before, which this plan (its first step at `gridStart`) has lost between its cells, is
    // flown on while it stays clear.
    void Keep(Plan& plan, const Sight& s, double gridStart, float y, float vy, float rise, float gravity) {
        if (plan.blocked && !kept_.empty()) {
            std::vector<float> rest;
            for (double t : kept_)
                if (t > gridStart - 0.5 * kFrame) rest.push_back(std::max(0.0f, float(t - gridStart)));
            if (!Planner::Blocked(s, y, vy, rise, gravity, rest)) {
                plan.blocked = plan.blockedSoon = false;
                plan.flaps = rest;
                plan.flapFrame =
                    rest.empty() || rest[0] >= Planner::kWindow * kStep - 1e-4f ? -1 : int(rest[0] / kFrame + 0.5f);
            }
        }
        kept_.clear();
        if (!plan.blocked)
            for (float f : plan.flaps) kept_.push_back(gridStart + f);
    }

    // The first frame from `at` on at which a flap may come: a tenth of a second after the last, the key let go.
    int FirstFlapFrame(double at) const {
        double last = taps_.empty() ? -10 : taps_.back();
        for (const Scheduled& sc : scheduled_)
            if (sc.button.empty() && !sc.pointer) last = std::max(last, sc.at);
        double wait = 0.1 - (at - last);
        return wait < 0 ? 0 : int(wait / kFrame) + 1;
    }

    // Whether the bird has left the course the plan foresaw for it.
    bool Strayed(float y, float vy, double now, bool carried) const {
        if (carried) return std::fabs(y - planY_) > 0.05f;
        float py = planY_, pv = planVy_;
        double from = planAt_;
        if (planFlapAt_ >= 0 && planFlapAt_ <= now) {
            float d = float(planFlapAt_ - from);
            py += pv * d - 0.5f * planGravity_ * d * d;
            pv = planRise_;
            from = planFlapAt_;
        }
        float d = float(now - from);
        py += pv * d - 0.5f * planGravity_ * d * d;
        pv -= planGravity_ * d;
        return std::fabs(y - py) > 0.12f || std::fabs(vy - pv) > 0.8f;
    }

    // No way is clear: carried level by the lantern, if that way is; else smashing through with the rampage.
    bool UseSkill(PlayerDataController& bird, const Sight& s, float y0, float vy0, double now) {
        if (bird.On_State_孔明灯 || bird.On_State_离人泪 || pointerHeld_) return false;
        if (bird.Had_Item_孔明灯) {
            Plan lantern = planner_.Make(s, y0, vy0, Rise(bird), kGravity * bird.Cur_Fall_Speed, kNoFirstFlap, true,
                                         bird.State_Duration_孔明灯);
            if (!lantern.blockedSoon) return Skill("Komin_light_btn", now);
        }
        if (bird.Had_Item_离人泪) return Skill("li_ren_lei_btn", now);
        return false;
    }

    bool Skill(const std::string& button, double now) {
        if (options.human) {
            Schedule(now + kDecideFrames * kFrame, button);
            return true;
        }
        // A skill is wanted at once: a quick tap clicks in the next frame.
        return TapButton(button, now, true);
    }

    // --- the human-like pilot ---------------------------------------------------------------------------------

    struct Scheduled {
        double at;
        std::string button;  // empty: a flap (or, with `pointer`, the tap that takes over from the projectile)
        bool pointer = false;
    };

    // A moment the pilot meant, and when its press lands: a normal error of 40 ms, and never before now.
    void Schedule(double meant, const std::string& button) {
        double at = meant + double(errors_.Normal() * kTapError);
        double now = GetWorld().GameTime();
        scheduled_.push_back({std::max(at, now), button});
    }

    // The camera's view, which is all the human-like pilot sees.
    bool View(Game_Manager& g, fw::Rect& out) {
        fw::Camera* cam = g.MainCamera();
        if (!cam) return false;
        out = cam->ViewRect();
        return true;
    }

    // The pilot's eye, once a frame: what the screen shows now, foreseen for the moments a reaction from now.
    Sight& Look(Game_Manager& g, PlayerDataController& bird, Vec3 p, float vy, double now) {
        if (sights_.size() > size_t(kDecideFrames + 24)) sights_.pop_front();
        sights_.emplace_back();
        Sight& s = sights_.back();
        s.at = now;
        s.y = p.y;
        s.vy = vy;
        fw::Rect view;
        bool seen = View(g, view);
        lookout_.Look(GetWorld(), s, p, bird.ForwardSpeed, Radius(bird), kReaction + kFrame, seen ? &view : nullptr);
        s.seenTo = seen ? view.XMax() : 1e9f;
        fw::SceneObject* car = GetWorld().FindWithTag("Car");
        AimBySight(s, view, car ? car->GetComponent<fw::Collider2D>() : nullptr);
        return s;
    }

    const Sight* SeenAt(double t) const {
        const Sight* best = nullptr;
        for (const Sight& s : sights_)
            if (s.at <= t + 0.5 * kFrame) best = &s;
        if (best && t - best->at > 0.5 * kFrame + 1e-4) return nullptr;
        return best;
    }

    // What the bird sees now, a frame ahead, with the corridor's middle to aim for.
    Sight& LookNow(Game_Manager& g, PlayerDataController& bird, Vec3 p) {
        lookout_.Look(GetWorld(), now_, p, bird.ForwardSpeed, Radius(bird), kFrame, nullptr);
        for (int k = 0; k <= kSteps; ++k) now_.aim[k] = CorridorMiddle(g, now_.StepX(k));
        return now_;
    }

    // The bird's fall: its lantern's slow one while carried, else gravity on its body.
    static float Gravity(const PlayerDataController& bird, bool carried) {
        return kGravity * (carried ? bird.Cur_Fall_Speed : (bird.Rb ? bird.Rb->GravityScale() : 1.0f));
    }

    // The plan from height `y` and climb `v` at `at`, kept to the last plan where that still holds.
    Plan PlanFrom(const Sight& s, double at, float y, float v, const PlayerDataController& bird, bool carried,
                  float g0) {
        float carryLeft = carried ? float(bird.State_Duration_孔明灯 - (at - lanternSince_)) : 0;
        Plan plan = planner_.Make(s, y, v, Rise(bird), g0, FirstFlapFrame(at), carried, carryLeft);
        if (!carried) Keep(plan, s, at + kFrame, y, v, Rise(bird), g0);
        return plan;
    }

    void HumanFly(Game_Manager& g, PlayerDataController& bird, Vec3 p, float vy, double now) {
        Look(g, bird, p, vy, now);
        bool carried = bird.On_State_孔明灯;
        float g0 = Gravity(bird, carried);
        // Decisions for the moment kDecideFrames on, once a planning step.
        double meant = now + kDecideFrames * kFrame;
        if (meant + 0.5 * kFrame < nextPlan_) return;
        const Sight* s = SeenAt(meant - kReaction);
        if (!s) return;
        nextPlan_ = meant + Planner::kWindow * kStep;
        // Where the bird will be then, by what it was doing when seen and the flaps made since.
        float y = s->y, v = s->vy;
        if (carried) v = 0;
        for (double t = s->at; t < meant + kFrame - 1e-4; t += kFrame) {
            for (double tap : taps_)
                if (tap + kFrame > t - 1e-4 && tap + kFrame < t + kFrame - 1e-4) v = Rise(bird);
            for (const Scheduled& sc : scheduled_)
                if (sc.button.empty() && sc.at + kFrame > t - 1e-4 && sc.at + kFrame < t + kFrame - 1e-4)
                    v = Rise(bird);
            if (carried) continue;
            y += v * kFrame - 0.5f * g0 * kFrame * kFrame;
            v -= g0 * kFrame;
        }
        Plan plan = PlanFrom(*s, meant, y, v, bird, carried, g0);
        if (plan.blockedSoon) {
            bool waiting = false;
            for (const Scheduled& sc : scheduled_) waiting = waiting || !sc.button.empty();
            if (!waiting && UseSkill(bird, *s, y, v, now)) return;
        }
        if (plan.flapFrame >= 0) Schedule(meant + plan.flapFrame * kFrame, "");
    }

    // The climb one flap gives: the rise force as an impulse on the bird's mass.
    static float Rise(const PlayerDataController& bird) {
        float mass = bird.Rb && bird.Rb->Mass() > 0 ? bird.Rb->Mass() : 1.0f;
        return bird.RiseForce / mass;
    }

    static float Radius(const PlayerDataController& bird) {
        auto* circle = bird.GetComponent<fw::CircleCollider2D>();
        if (!circle) return 0.34f;
        Vec3 s = bird.GetTransform().LossyScale();
        return circle->Radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    }

    Lookout lookout_;
    Planner planner_;
    Sight now_;
    std::deque<Sight> sights_;
    AutopilotOptions options;
    Errors errors_{0};
    std::vector<Press> queue_;
    std::vector<double> taps_;
    std::vector<Scheduled> scheduled_;
    fw::Ref<Game_Manager> run_;
    Stage stage_ = Stage::Loadout;
    int step_ = 0;
    double stageAt_ = 0, keyDownAt_ = 0, pointerDownAt_ = 0, lastTap_ = -10, aimAt_ = 0;
    bool keyHeld_ = false, pointerHeld_ = false, pointerTap_ = false;
    Vec2 pointerAt_;
    Vec3 aimDirection_{1, 0, 0};
    // The plan the pilot flies by.
    bool planned_ = false;
    double nextPlan_ = 0, planAt_ = 0, planFlapAt_ = -1, lanternSince_ = -1, flapAt_ = -1;
    std::vector<double> kept_;  // the flaps of the last clear way, when they take effect
    float planY_ = 0, planVy_ = 0, planRise_ = 0, planGravity_ = 0;
};

fw::Ref<Autopilot> gPilot;

}  // namespace

void EnableAutopilot(fw::World& world, const AutopilotOptions& options) {
    fw::SceneObject& o = world.Create("Autopilot");
    auto& pilot = o.AddComponent<Autopilot>();
    pilot.SetOptions(options);
    world.DontDestroyOnLoad(o);
    gPilot = &pilot;
}

void FeedAutopilot(fw::World&) {
    if (gPilot) gPilot->Feed();
}

}  // namespace content

/*
 * Turns the obstacles of the world into rows of blocked height cells, one row per moment, half a
 * planning step apart. Look sets the state shared within one call, lets Refresh gather the
 * obstacles when needed, collects height spans for plain colliders, hammers and crushers, and then
 * paints the spans into cells. AddHammer and AddCrusher foresee moving parts from their present
 * state and rely on the fields Look has just set. AimBySight reads the finished rows, so it has to
 * run after Look.
 */
#include "pilot/Lookout.h"

#include <algorithm>
#include <cmath>

#include "content/Obstacles.h"
#include "engine/tween/Tween.h"
#include "game/run/Game_Manager.h"

using fw::Vec3;

namespace pilot {

namespace {

namespace layout = content::obstacle_layout;

constexpr float kCrusherSlack = 0.04f;  // seconds

}  // namespace

void Lookout::Look(fw::World& w, Sight& s, Vec3 bird, float speed, float radius, float lead, const fw::Rect* visible) {
    for (auto& l : spans_) l.clear();
    s.birdX = bird.x;
    s.speed = speed;
    s.lead = lead;
    sight_ = &s;
    visible_ = visible;
    // Obstacles are grown by the bird's radius and a clearance, so that the bird can be treated as
    // a point afterwards.
    pad_ = radius + kClearance;
    reach_ = s.BirdX(kMoments - 1) + 3;
    Refresh(w);
    for (const Known& k : known_) {
        fw::Collider2D* c = k.collider.Get();
        // The list is kept between looks, so an obstacle that has since gone or been switched off
        // is passed over here.
        if (!c || !c->Enabled() || !c->Simulated() || !c->Owner().ActiveInHierarchy()) continue;
        if (k.hammer) {
            AddHammer(w, *k.hammer, *c);
            continue;
        }
        fw::Rect r = c->Bounds();
        if (r.XMax() < bird.x - 1 || r.x > reach_ || !Seen(r)) continue;
        // A standing obstacle blocks its height at those moments when the bird, padding included,
        // is over its width.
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
    // Marks free cells one or two away from a blocked one at the end of each whole step, which is
    // row 2 * k: with 10 to 12 blocked, cells 8, 9, 13 and 14 are near. The planner charges extra
    // for them.
    for (int k = 0; k <= kSteps; ++k) {
        const bool* row = s.blocked[2 * k];
        bool* near = s.near[k];
        for (int j = 0; j < kCells; ++j)
            near[j] = !row[j] && ((j > 0 && row[j - 1]) || (j > 1 && row[j - 2]) || (j + 1 < kCells && row[j + 1]) ||
                                  (j + 2 < kCells && row[j + 2]));
    }
}

void Lookout::Refresh(fw::World& w) {
    auto* om = ObstacleManager::Instance.Get();
    size_t placed = om ? om->spawnedObstacles.size() : 0;
    // Gathering searches the whole scene, so it is skipped while the same manager has the same
    // number of obstacles. Without a manager there is no count to go by, and each look gathers
    // again.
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

// Needs `modle`, which AddHammer checks beforehand. The result counts from the arm's present
// angle, and `curCD` is read as the time since the last swing began.
float Lookout::HammerTurn(fw::World& w, const hummer_rotate& h, float ahead) {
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
        // Without a curve, rs = 0.5, t = 0.3 and ahead = 0.1 take the swing from 0.6 to 0.8 of its
        // half turn, which is 36 degrees.
        if (t + ahead < rs) return dir * 180 * (ease((t + ahead) / rs) - done);
        turned = dir * 180 * (1 - done);
    }
    float dir = backward ? -1.0f : 1.0f;
    // Later swings start one cycle apart and alternate in direction. Without a curve or a running
    // swing, a cycle of 2, t = 1.5, rs = 0.4 and ahead = 0.7 put the next start at 0.5 s; 0.2 s
    // into it the arm has turned 90 degrees.
    for (float next = std::max(0.0f, h.Cycle() - t); next < ahead; next += h.Cycle()) {
        float into = ahead - next;
        if (into < rs) return turned + dir * 180 * ease(into / rs);
        turned += dir * 180;
        dir = -dir;
    }
    return turned;
}

void Lookout::AddHammer(fw::World& w, const hummer_rotate& h, const fw::Collider2D& head) {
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
        // At a distance dx from its centre the head covers a chord: r = 1 and dx = 0.6 give a half
        // height of 0.8. The test above keeps the root's argument positive.
        float half = std::sqrt(r * r - dx * dx);
        spans_[size_t(m)].push_back({cy - half, cy + half});
    }
}

void Lookout::AddCrusher(const Obstacle_Close& c) {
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
            // Past aim_time the pistons count as open until the next period. As phase is not
            // negative here, passing the test also means that aim_time is above zero and can be
            // divided by.
            if (phase < c.aim_time && !c.Cuver.Empty()) closed = std::max(closed, c.Cuver.Evaluate(phase / c.aim_time));
        }
        float rest = layout::kCrusherRestFace, edge = layout::kCrusherEdge + 1;
        // Height of one piston's face, moving from its rest position to `height` as `closed` goes
        // from 0 to 1. A half that was hit ignores `closed`.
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

// Where the way runs: the corridor's middle, and the car's seat at the end of the course.
float CorridorMiddle(const Game_Manager& g, float x) {
    if (x > g.Max_Length - 12) return 1.0f;  // the car's seat at the start of the track
    auto* om = ObstacleManager::Instance.Get();
    if (!om || om->lowerPoints.size() < 2) return 0.5f;
    auto& lo = om->lowerPoints;
    auto& hi = om->upperPoints;
    // One `t` serves both lists, so the points have to ascend in x and the upper ones to match the
    // lower by index. For x = 15 between 10 and 20, a lower edge from -4 to -2 and an upper from 2
    // to 4 give -3 and 3, so the middle is 0.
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
            // `j` is one past the gap: cells 10 to 19 give (10 + 20) / 2 = 15. Of equally long
            // gaps the first one found is kept.
            if (j - start > bestLen) {
                bestLen = j - start;
                bestMid = (start + j) / 2;
            }
        }
        float mid = kLow + (float(bestMid) + 0.5f) * kCell;
        s.aim[k] = any ? fw::Clamp(mid, -3.5f, 3.5f) : 0.0f;
    }
}

}  // namespace pilot

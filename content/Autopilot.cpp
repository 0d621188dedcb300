#include "content/Autopilot.h"

#include <array>
#include <cstdint>
#include <cmath>
#include <vector>

#include "content/Obstacles.h"
#include "engine/input/Input.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/ObstacleManager.h"
#include "game/course/Obstacle_Close.h"
#include "game/course/hummer_rotate.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/ReadyPanel.h"

using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace content {

namespace {

namespace layout = obstacle_layout;

struct Plan {
    bool flap = false;         // flap now
    bool blockedSoon = false;  // every way on meets an obstacle within the next second
};

// Looks a few seconds ahead and decides whether to flap now. Every flap sets the same climb and gravity does the
// rest, so the bird's height over the next moments follows from when it flaps; the planner searches those flap
// timings for the one that keeps clear of every obstacle as it will be when the bird gets there (hammers mid-swing,
// crushers closing) and stays nearest the corridor's middle.
class Planner {
  public:
    // `rise`: the climb a flap gives (the bird's rise force over its mass); `radius`: the bird's collider's.
    template <class Aim>
    Plan Make(fw::World& w, Vec3 bird, float vy, float rise, float gravity, float speed, float radius, bool mayFlapNow,
              Aim&& aim) {
        if (!std::isfinite(bird.y) || !std::isfinite(vy)) return {};
        pad_ = radius + kClearance;
        Collect(w, bird, speed);
        std::array<float, kSteps + 1> aims;
        for (int k = 0; k <= kSteps; ++k) aims[size_t(k)] = aim(BirdX(k));

        // The states of one step, keyed by height cell and time since the last flap; each keeps its best cost so
        // far, its exact motion and the first decision that led to it.
        for (auto& side : frontier_) side.clear();
        State start;
        start.cost = 0;
        start.y = bird.y;
        start.vy = vy;
        start.since = uint8_t(mayFlapNow ? kMinSince : kMinSince - 1);
        states_[0][0] = start;
        frontier_[0].push_back(0);
        // Plain arrays and arithmetic in this loop: it runs some thirty thousand times a frame, unoptimised builds
        // included.
        for (int k = 1; k <= kSteps; ++k) {
            const State* from = states_[(k - 1) & 1];
            State* to = states_[k & 1];
            const std::vector<uint16_t>& fromKeys = frontier_[(k - 1) & 1];
            std::vector<uint16_t>& toKeys = frontier_[k & 1];
            toKeys.clear();
            const bool* blocked = blocked_[k];
            const float aimK = aims[size_t(k)];
            const float early = kHitCost + kHitEarly * float(kSteps - k);
            for (size_t n = 0, count = fromKeys.size(); n < count; ++n) {
                const State s = from[fromKeys[n]];
                for (int flap = 0; flap < 2; ++flap) {
                    if (flap && s.since < kMinSince) continue;
                    float v0 = flap ? rise : s.vy;
                    float v1 = v0 - gravity * kStep;
                    float y1 = s.y + (v0 + v1) * (0.5f * kStep);
                    int cell = Truncate((y1 - kLow) * (1 / kCell), -1, kCells);
                    int mid = Truncate(((s.y + y1) * 0.5f - kLow) * (1 / kCell), -1, kCells);
                    bool hit = cell < kScreenLowCell || cell > kScreenHighCell || mid < kScreenLowCell ||
                               mid > kScreenHighCell || blocked[cell] || blocked[mid];
                    float off = y1 - aimK;
                    float c = s.cost + kAimWeight * off * off + (flap ? kFlapCost : 0.0f) + (hit ? early : 0.0f);
                    int since = flap ? 1 : (s.since + 1 < kSince ? s.since + 1 : kSince - 1);
                    if (cell < 0) cell = 0;
                    if (cell >= kCells) cell = kCells - 1;
                    auto next = uint16_t(cell * kSince + since);
                    State& t = to[next];
                    if (t.step != k) {
                        t.step = k;
                        t.cost = kNone;
                        toKeys.push_back(next);
                    }
                    if (c < t.cost) {
                        t.cost = c;
                        t.y = y1;
                        t.vy = v1;
                        t.since = uint8_t(since);
                        t.firstFlap = k == 1 ? flap == 1 : s.firstFlap;
                        t.soonHit = s.soonHit || (hit && k <= kSoonSteps);
                    }
                }
            }
        }
        Plan plan;
        const State* best = nullptr;
        for (uint16_t key : frontier_[kSteps & 1]) {
            const State& s = states_[kSteps & 1][key];
            if (!best || s.cost < best->cost) best = &s;
        }
        if (best) {
            plan.flap = best->firstFlap;
            plan.blockedSoon = best->soonHit;
        }
        // Stale step marks must not match the next plan's steps.
        for (auto& side : states_)
            for (State& st : side) st.step = -1;
        return plan;
    }

  private:
    static constexpr int kSteps = 30;  // 2.4 s ahead
    static constexpr float kStep = 0.08f;
    static constexpr int kSoonSteps = 12;
    static constexpr float kLow = -7.0f, kCell = 0.1f;
    static constexpr int kCells = 140;
    static constexpr int kSince = 14, kMinSince = 2;  // flaps at least two steps apart
    static constexpr float kNone = 1e30f;
    static constexpr float kAimWeight = 0.05f, kFlapCost = 0.01f, kHitCost = 1000, kHitEarly = 50;
    // The bird is lost beyond 7: plans keep its centre within 6.3 of the middle.
    static constexpr int kScreenLowCell = int((-6.3f - kLow) / kCell), kScreenHighCell = int((6.3f - kLow) / kCell);
    // Room left between the bird's collider and an obstacle's.
    static constexpr float kClearance = 0.14f;

    struct Span {
        float y0, y1;
    };

    struct State {
        float cost = kNone;
        float y = 0, vy = 0;
        int step = -1;
        uint8_t since = 0;
        bool firstFlap = false;
        bool soonHit = false;
    };

    // A cell coordinate as an int from lo to hi: what lies beyond (a huge rise force, an infinity, not a number)
    // takes the nearer end, which lies off the screen. Clamped before the cast, which is undefined out of range.
    static int Truncate(float c, int lo, int hi) {
        if (!(c > float(lo))) return lo;
        if (c >= float(hi)) return hi;
        return int(c);
    }
    static int CellOf(float y) { return Truncate((y - kLow) / kCell, 0, kCells - 1); }

    // Marks every height cell that an obstacle reaches into at each step.
    void FillBlocked() {
        for (int k = 0; k <= kSteps; ++k) {
            bool* row = blocked_[k];
            std::fill(row, row + kCells, false);
            for (const Span& s : spans_[size_t(k)]) {
                int j0 = CellOf(s.y0), j1 = CellOf(s.y1);
                for (int j = j0; j <= j1; ++j) row[j] = true;
            }
        }
    }

    float BirdX(int k) const { return birdX_ + speed_ * kStep * float(k); }

    void Collect(fw::World& w, Vec3 bird, float speed) {
        for (auto& s : spans_) s.clear();
        birdX_ = bird.x;
        speed_ = speed;
        reach_ = bird.x + speed * kStep * kSteps + 3;
        for (fw::SceneObject* o : w.FindAllWithTag("Obstacle")) {
            auto* c = o->GetComponent<fw::Collider2D>();
            if (!c || !c->Enabled() || !c->Simulated()) continue;
            if (o->GetComponent<Obstacle_Close_son>()) continue;  // crushers are foreseen as a whole, below
            if (auto* head = o->GetComponent<Obstacle_Humer>(); head && head->owenr) {
                AddHammer(w, *head->owenr, *c);
                continue;
            }
            fw::Rect r = c->Bounds();
            if (r.XMax() < bird.x - 1 || r.x > reach_) continue;
            for (int k = 0; k <= kSteps; ++k) {
                float x = BirdX(k);
                if (x + pad_ > r.x && x - pad_ < r.XMax()) spans_[size_t(k)].push_back({r.y - pad_, r.YMax() + pad_});
            }
        }
        for (Obstacle_Close* crusher : w.FindComponents<Obstacle_Close>()) AddCrusher(*crusher);
        FillBlocked();
    }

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
        if (hub.x + 4 < birdX_ - 1 || hub.x - 4 > reach_) return;
        Vec3 arm = head.GetTransform().Position() - hub;
        Vec3 ls = head.GetTransform().LossyScale();
        float r = (circle ? circle->Radius() : 0.4f) * std::max(std::fabs(ls.x), std::fabs(ls.y)) + pad_;
        for (int k = 0; k <= kSteps; ++k) {
            float a = HammerTurn(w, h, kStep * float(k)) * fw::kDeg2Rad;
            float cx = hub.x + arm.x * std::cos(a) - arm.y * std::sin(a);
            float cy = hub.y + arm.x * std::sin(a) + arm.y * std::cos(a);
            float dx = BirdX(k) - cx;
            if (std::fabs(dx) >= r) continue;
            float half = std::sqrt(r * r - dx * dx);
            spans_[size_t(k)].push_back({cy - half, cy + half});
        }
    }

    // The crusher's pistons close every 3 s once it has seen the bird come near, each motion eased by its curve.
    void AddCrusher(const Obstacle_Close& c) {
        float cx = c.GetTransform().Position().x;
        float half = 0.8f + pad_;
        if (cx + half < birdX_ - 1 || cx - half > reach_ || !c.HadFirstFrame()) return;
        float started;  // seconds since the current motion began, negative before the first
        if (c.On_Eebale)
            started = 3 - c.Countdown();
        else
            started = -std::max(0.0f, (cx - birdX_ - c.Enbale_distance) / std::max(speed_, 0.1f));
        for (int k = 0; k <= kSteps; ++k) {
            float x = BirdX(k);
            if (std::fabs(x - cx) >= half) continue;
            float e = started + kStep * float(k);
            float closed = 0;
            if (e >= 0) {
                float phase = std::fmod(e, 3.0f);
                if (phase < c.aim_time && !c.Cuver.Empty()) closed = c.Cuver.Evaluate(phase / c.aim_time);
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
            spans_[size_t(k)].push_back({top - pad_, edge + 1});
            spans_[size_t(k)].push_back({-edge - 1, bottom + pad_});
        }
    }

    std::array<std::vector<Span>, kSteps + 1> spans_;
    bool blocked_[kSteps + 1][kCells] = {};
    State states_[2][kCells * kSince];
    std::vector<uint16_t> frontier_[2];
    float birdX_ = 0, speed_ = 5, reach_ = 0;
    float pad_ = 0.5f;  // how near a planned centre may come to an obstacle's collider
};

class Autopilot : public fw::Behaviour {
    FW_COMPONENT(Autopilot)

    void OnFrame() override {
        double now = GetWorld().GameTime();
        if (keyHeld_ && now - keyDownAt_ >= 0.06) {
            Input::KeyUp(fw::Key::Space);
            keyHeld_ = false;
        }
        if (tapAt_ >= 0 && now - tapAt_ >= 0.05) {
            Input::MouseButton(0, false, tapScreen_);
            tapAt_ = -1;
        }
        auto* g = Game_Manager::Instance.Get();
        if (!g) return;
        if (g != run_.Get()) {  // a new run: start over
            run_ = g;
            stage_ = Stage::Loadout;
            stageAt_ = now;
            pointerDown_ = released_ = reported_ = false;
            tapAt_ = -1;
        }
        switch (stage_) {
            case Stage::Loadout:
                Loadout(*g, now);
                break;
            case Stage::Pull:
                Pull(*g, now);
                break;
            case Stage::Thrown:
                Thrown(*g, now);
                break;
            case Stage::Flying:
                Fly(*g, now);
                break;
        }
    }

  private:
    enum class Stage { Loadout, Pull, Thrown, Flying };

    void Next(Stage s, double now) {
        stage_ = s;
        stageAt_ = now;
    }

    void Loadout(Game_Manager& g, double now) {
        if (g.Cur_shoot) {
            Next(Stage::Pull, now);
            return;
        }
        if (g.read_panel && g.read_panel->Owner().ActiveInHierarchy() && now - stageAt_ > 0.4) {
            std::string error;
            fw::UI::ClickButton(GetWorld(), "Button_Complite_Read", error);
            stageAt_ = now;
        }
    }

    Vec2 ToScreen(Game_Manager& g, Vec3 world) {
        fw::Camera* cam = g.MainCamera();
        Vec3 s = cam ? cam->WorldToScreen(world) : world;
        return {s.x, s.y};
    }

    // Presses at the rest point, drags down and back over a quarter of a second, lets go.
    void Pull(Game_Manager& g, double now) {
        Shooter_Control& s = *g.Cur_shoot;
        if (s.Shoot_Birde) {
            Next(Stage::Thrown, now);
            return;
        }
        double t = now - stageAt_;
        Vec3 rest = s.shoot_point;
        if (t < 0.3) return;
        if (!pointerDown_) {
            Input::MouseButton(0, true, ToScreen(g, rest));
            pointerDown_ = true;
            return;
        }
        float k = fw::Clamp01(float((t - 0.35) / 0.35));
        Vec3 pull = rest + Vec3{-1.15f, -1.15f, 0} * k;
        if (k < 1) {
            Input::MouseMove(ToScreen(g, pull));
        } else if (pointerDown_ && !released_) {
            Input::MouseButton(0, false, ToScreen(g, pull));
            released_ = true;
        }
    }

    void Thrown(Game_Manager& g, double now) {
        Shoot_Item* item = g.Cur_shoot ? g.Cur_shoot->Bird.Get() : nullptr;
        if (!item) return;
        if (item->Spawn_player) {
            Next(Stage::Flying, now);
            return;
        }
        if (tapAt_ >= 0 || !item->is_Enbale || !item->Shoot_State || now - stageAt_ < 0.6) return;
        // Take over with a tap on the projectile while it rides near the corridor's middle (at the top of its arc, or
        // as its fall brings it there) with a clear way on for the bird, which starts with a flap; and at the latest
        // just before the ride ends or sinks too low.
        Vec3 q = item->GetTransform().Position();
        float vy = item->rb ? item->rb->Velocity().y : 0;
        float aim = AimHeight(g, q.x + 3);
        bool atTop = vy < 1.0f && q.y > aim - 1.5f;
        bool fallingPast = vy < 0 && q.y < aim + 0.5f;
        bool last = item->Cur_Shoot_Time < 0.15f || q.y < -3.5f || q.y > 4.5f;
        bool clear = false;
        if ((atTop || fallingPast) && g.Player) {
            // The bird rides hidden without gravity; once out, it falls as its flight states make it.
            PlayerDataController& bird = *g.Player;
            float gravity = 9.81f * bird.FallSpeed * bird.Fall_Speed_Precent;
            Plan plan = planner_.Make(GetWorld(), q, Rise(bird), Rise(bird), gravity, bird.ForwardSpeed, Radius(bird),
                                      false, [&](float x) { return AimHeight(g, x); });
            clear = !plan.blockedSoon;
        }
        if (clear || last) {
            tapScreen_ = ToScreen(g, q);
            Input::MouseButton(0, true, tapScreen_);
            tapAt_ = now;
        }
    }

    void Fly(Game_Manager& g, double now) {
        if (g.Player && g.Player->On_Dead && !reported_) {
            reported_ = true;
            ReportLoss(g.Player->GetTransform().Position());
        }
        if (!g.Player || g.Player->On_Dead || g.On_Car_State) return;
        PlayerDataController& bird = *g.Player;
        // The rampage flies itself; the pilot takes over again when the bird falls from the camera's place.
        if (bird.On_State_离人泪) return;
        Vec3 p = bird.GetTransform().Position();
        float vy = bird.Rb ? bird.Rb->Velocity().y : 0;
        float g0 = 9.81f * (bird.Rb ? bird.Rb->GravityScale() : 1.0f);
        // A tap of the last frame flaps in this one, after the pilot has looked: plan with that flap.
        if (now - lastTap_ < 0.025) vy = Rise(bird);
        bool mayFlap = now - lastTap_ > 0.1 && !keyHeld_;
        Plan plan = planner_.Make(GetWorld(), p, vy, Rise(bird), g0, bird.ForwardSpeed, Radius(bird), mayFlap,
                                  [&](float x) { return AimHeight(g, x); });
        // No safe way through what is coming: smash through it with the rampage if the bird holds one.
        if (plan.blockedSoon && bird.Had_Item_离人泪 && !bird.On_State_孔明灯) {
            std::string error;
            if (fw::UI::ClickButton(GetWorld(), "li_ren_lei_btn", error)) return;
        }
        if (plan.flap && mayFlap) Tap(now);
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

    // One line for balance runs: where the bird was lost and what it touched.
    void ReportLoss(Vec3 p) {
        std::string what;
        for (fw::SceneObject* o : GetWorld().FindAllWithTag("Obstacle")) {
            auto* c = o->GetComponent<fw::Collider2D>();
            if (!c || !c->Enabled()) continue;
            fw::Rect r = c->Bounds();
            if (p.x > r.x - 0.6f && p.x < r.XMax() + 0.6f && p.y > r.y - 0.6f && p.y < r.YMax() + 0.6f)
                what += (what.empty() ? " against " : ", ") + o->Path();
        }
        if (what.empty()) what = " off the screen";
        fw::Log::Info("Autopilot: the bird was lost at (" + fw::FormatFloat(p.x) + ", " + fw::FormatFloat(p.y) + ")" +
                      what);
    }

    float AimHeight(Game_Manager& g, float x) {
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

    void Tap(double now) {
        Input::KeyDown(fw::Key::Space);
        keyHeld_ = true;
        keyDownAt_ = now;
        lastTap_ = now;
    }

    Planner planner_;
    fw::Ref<Game_Manager> run_;
    Stage stage_ = Stage::Loadout;
    double stageAt_ = 0, keyDownAt_ = 0, lastTap_ = -10;
    bool keyHeld_ = false, pointerDown_ = false, released_ = false, reported_ = false;
    double tapAt_ = -1;
    Vec2 tapScreen_;
};

}  // namespace

void EnableAutopilot(fw::World& world) {
    fw::SceneObject& o = world.Create("Autopilot");
    o.AddComponent<Autopilot>();
    world.DontDestroyOnLoad(o);
}

}  // namespace content

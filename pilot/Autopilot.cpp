#include "pilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/launch/Shoot_Arrow.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shoot_Stone.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/ReadyPanel.h"
#include "pilot/Lookout.h"
#include "pilot/Planner.h"
#include "pilot/TapErrors.h"

using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace pilot {

namespace {

// The human-like pilot: it acts on what it saw this long before, and decides this many frames before the moment
// it means (its taps come up to three standard errors early).
constexpr float kReaction = 0.2f;
constexpr int kDecideFrames = 7;
constexpr int kNoFirstFlap = 99;
// How far the bird may be from where a plan made ahead has it (under a height cell; the physics' own steps put it
// a few hundredths off the plan's curve) for that plan to hold.
constexpr float kAheadSlackY = 0.06f, kAheadSlackVy = 0.4f;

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
        errors_ = TapErrors(o.seed);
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
        // Paused (or pausing, from a focus lost just now), time stands still: a press held would never be let go,
        // and would hide the player's own taps (the pointer is one for the mouse and every finger) from the pause
        // panel. The pilot lets go and waits.
        if (Input::FocusEvent() < 0 || GetWorld().TimeScale() == 0) {
            LetGo(now);
            return;
        }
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
            aheadOn_ = false;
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

    // A lost focus let go of every key and button, but a press the pilot queued before it reached the devices
    // after it; a pause lets go of nothing. Let go of all, and aim a throw again from the start.
    void LetGo(double now) {
        if (pointerHeld_) Queue(Press::Kind::PointerUp, Input::MousePosition());
        if (keyHeld_) Queue(Press::Kind::KeyUp);
        pointerHeld_ = pointerTap_ = keyHeld_ = false;
        if (stage_ == Stage::Launch) Next(Stage::Launch, now);
    }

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
    // what it meets), with the lowest top, by the game's own prediction of the bolt's path in physics steps.
    static Vec3 CrossbowAim(const Shoot_Arrow& bow, const Shoot_Item& item) {
        constexpr float kDt = fw::World::kFixedStep;
        const int points = int(item.Max_Shoot_Time / kDt) + 1;
        Vec3 best{1, 0, 0};
        float bestTime = -1, bestTop = 1e9f;
        for (int deg = -10; deg <= 60; ++deg) {
            float a = float(deg) * fw::kDeg2Rad;
            Vec2 dir{std::cos(a), std::sin(a)};
            std::vector<Vec3> path = item.Predict_Flight(dir * bow.Velocity, 1, points, kDt, false);
            float y0 = bow.shoot_point.y, top = y0, time = 0;
            for (size_t i = 1; i < path.size(); ++i) {
                float y = y0 + path[i].y;
                if (std::fabs(y) >= 5.0f) break;
                top = std::max(top, y);
                time += kDt;
            }
            if (time > bestTime + 1e-4f || (std::fabs(time - bestTime) <= 1e-4f && top < bestTop)) {
                bestTime = time;
                bestTop = top;
                best = {dir.x, dir.y, 0};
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
            planned_ = aheadOn_ = false;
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
        // Plan once a planning step, or sooner when the bird is not where the plan has it. Between plans, the next
        // one is made a share a frame, from where the bird will be when it is due.
        if (planned_ && now + 0.5 * kFrame < nextPlan_ && !Strayed(p.y, vy, now, carried)) {
            if (!carried) PlanAhead(g, bird, p, now, g0);
            return;
        }
        // A tap of the last frame flaps in this one, after the pilot has looked.
        bool pending = !taps_.empty() && now - taps_.back() < 1.5 * kFrame;
        const bool early = !carried && AheadHolds(p.y, vy, pending, now);
        if (pending) vy = Rise(bird);
        // The plan starts where a tap made now takes effect, a frame on.
        float y0 = p.y + vy * kFrame - 0.5f * g0 * kFrame * kFrame, vy0 = vy - g0 * kFrame;
        if (carried) y0 = p.y, vy0 = 0;
        Plan plan;
        Sight* seen = &aheadSight_;
        if (early) {
            // The plan made ahead starts where the bird now is, to within far less than a height cell.
            y0 = aheadY0_, vy0 = aheadVy0_;
            plan = ahead_.Result();
            Keep(plan, aheadSight_, now + kFrame, y0, vy0, Rise(bird), g0);
        } else {
            seen = &LookNow(g, bird, p);
            plan = PlanFrom(*seen, now, y0, vy0, bird, carried, g0);
        }
        lastWays_ = early ? ahead_.Followed() : planner_.Followed();
        aheadOn_ = false;
        Sight& s = *seen;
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
        float py = 0, pv = 0;
        Foreseen(now, planFlapAt_ <= now, py, pv);
        return std::fabs(y - py) > 0.12f || std::fabs(vy - pv) > 0.8f;
    }

    // Where the plan flown by has the bird at `t`, and its climb; `flapped`: counting the plan's flap if it has
    // taken effect by then.
    void Foreseen(double t, bool flapped, float& y, float& vy) const {
        y = planY_, vy = planVy_;
        double from = planAt_;
        if (planFlapAt_ >= 0 && flapped) {
            float d = float(planFlapAt_ - from);
            y += vy * d - 0.5f * planGravity_ * d * d;
            vy = planRise_;
            from = planFlapAt_;
        }
        float d = float(t - from);
        y += vy * d - 0.5f * planGravity_ * d * d;
        vy -= planGravity_ * d;
    }

    // The next plan, made a share a frame between plans: begun the frame after a plan with a look ahead to the
    // moment it is due and the bird where the plan flown by will have it then, and done a frame before it is due.
    // A whole plan costs some twenty times a frame of the game; a share of it a frame keeps every frame even.
    void PlanAhead(Game_Manager& g, PlayerDataController& bird, Vec3 p, double now, float g0) {
        // The frame the next plan falls in, and how many frames come before it.
        const int framesLeft = int(std::ceil((nextPlan_ - 0.5 * kFrame - now) / kFrame - 1e-3));
        if (framesLeft < 1) return;
        const double due = now + framesLeft * kFrame;
        if (!aheadOn_ || std::fabs(aheadFor_ - due) > 0.5 * kFrame) {
            aheadOn_ = true;
            aheadFor_ = due;
            // A flap the plan flown by makes in the frame before the next plan is still to take effect then: that
            // plan starts from the climb it gives, as a plan made then would.
            aheadPending_ = planFlapAt_ >= 0 && std::fabs(planFlapAt_ - due) < 0.5 * kFrame;
            float y = 0, vy = 0;
            Foreseen(due, planFlapAt_ >= 0 && planFlapAt_ < due - 0.5 * kFrame, y, vy);
            aheadY_ = y, aheadVy_ = vy;
            if (aheadPending_) vy = Rise(bird);
            aheadY0_ = y + vy * kFrame - 0.5f * g0 * kFrame * kFrame;
            aheadVy0_ = vy - g0 * kFrame;
            lookout_.Look(GetWorld(), aheadSight_, p, bird.ForwardSpeed, Radius(bird), float(due - now) + kFrame,
                          nullptr);
            for (int k = 0; k <= kSteps; ++k) aheadSight_.aim[k] = CorridorMiddle(g, aheadSight_.StepX(k));
            double last = flapAt_ >= 0 ? flapAt_ : (taps_.empty() ? -10 : taps_.back());
            double wait = 0.1 - (due - last);
            int first = wait < 0 ? 0 : int(wait / kFrame) + 1;
            ahead_.Begin(aheadSight_, aheadY0_, aheadVy0_, Rise(bird), g0, first);
            BoundByKept(ahead_, due + kFrame);
        }
        if (ahead_.Done()) return;
        // An even share of what is left over the frames left, the last of them finishing it.
        // The last plan's ways tell how many this one will follow (the frontier grows with each step, so what is left
        // of this plan's own tells too few).
        const int share = std::max((ahead_.WaysLeft() + framesLeft - 2) / std::max(1, framesLeft - 1),
                                   lastWays_ / std::max(1, framesLeft - 1) + 1);
        ahead_.Advance(framesLeft <= 1 ? 1 << 30 : share);
    }

    // The way flown by, carried on to a plan whose first step is at `gridStart`, costs what the best plan costs or
    // more: it bounds the search. Its flaps land between the plan's steps, so the nearest steps either side count.
    void BoundByKept(Planner& planner, double gridStart) const {
        int first = -1;
        uint32_t early = 0, late = 0;
        for (double t : kept_) {
            double at = t - gridStart;
            if (at < -0.5 * kFrame) continue;
            if (first < 0 && early == 0 && at < Planner::kWindowFrames * kFrame - 0.5 * kFrame) {
                first = std::max(0, int(at / kFrame + 0.5));
                continue;
            }
            int k = int(at / kStep) + 1;  // the step the flap falls in
            if (k > Planner::kWindow && k <= kSteps) early |= 1u << k;
            if (k + 1 > Planner::kWindow && k + 1 <= kSteps) late |= 1u << (k + 1);
        }
        for (uint32_t steps : {early, late}) planner.Bound(planner.WayCost(first, steps));
    }

    // Whether the plan made ahead is for now and starts where the bird is.
    bool AheadHolds(float y, float vy, bool pending, double now) const {
        return aheadOn_ && ahead_.Done() && std::fabs(aheadFor_ - now) < 0.5 * kFrame && pending == aheadPending_ &&
               std::fabs(y - aheadY_) < kAheadSlackY && std::fabs(vy - aheadVy_) < kAheadSlackVy;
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
        double at = meant + double(errors_.Next());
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
        planner_.Begin(s, y, v, Rise(bird), g0, FirstFlapFrame(at), carried, carryLeft);
        if (!carried) BoundByKept(planner_, at + kFrame);
        planner_.Advance(1 << 30);
        Plan plan = planner_.Result();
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
    // The next plan, made ahead; the bird's height and climb it expects when due, and where the plan starts.
    Planner ahead_;
    Sight aheadSight_;
    bool aheadOn_ = false, aheadPending_ = false;
    double aheadFor_ = -1;
    int lastWays_ = 0;
    float aheadY_ = 0, aheadVy_ = 0, aheadY0_ = 0, aheadVy0_ = 0;
    std::deque<Sight> sights_;
    AutopilotOptions options;
    TapErrors errors_{0};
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

}  // namespace pilot

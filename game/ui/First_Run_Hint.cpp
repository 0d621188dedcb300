#include "game/ui/First_Run_Hint.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "game/background/BackGrpund_Manager.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/bird/PlayerDataController.h"
#include "game/core/Shown.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UImanager.h"

using fw::Vec2;
using fw::Vec3;

namespace {

// One pose of the hand in its loop: where the fingertip is (world units from the launcher's press point), its
// size (below 1 the finger presses down) and how much of it shows.
struct Hand_Key {
    float t;
    Vec2 at;
    float scale, alpha;
};
struct Gesture {
    float length;
    std::vector<Hand_Key> keys;
    std::vector<std::pair<float, Vec2>> presses;  // when and where a ripple spreads from the fingertip
    float trailFrom = 0, trailTo = 0;             // while the dotted line follows the finger (none if equal)
    Vec2 origin{};                                // where the finger presses, from the launcher's press point
    std::vector<std::pair<float, float>> held;    // from when to when the finger is down
};

constexpr Vec2 kArrive{0.25f, -0.35f};  // the hand comes in from below right and lifts away up right
constexpr Vec2 kLift{0.1f, 0.15f};
constexpr float kUp = 1.08f, kDown = 0.92f;

// Pull back and down, hold, let go. Nearly a full pull, at about 40 degrees: the throw climbs high into the open
// sky and carries for most of its flight time (a flatter pull falls out of the view before the take-over).
const Gesture& Slingshot() {
    static const Vec2 pull{-1.2f, -1.0f};
    static const Gesture g{2.6f,
                           {{0, kArrive, 1.1f, 0},
                            {0.3f, {}, kUp, 1},
                            {0.45f, {}, kDown, 1},
                            {1.35f, pull, kDown, 1},
                            {1.6f, pull, kDown, 1},
                            {1.8f, pull + kLift, 1.12f, 0},
                            {2.6f, pull + kLift, 1.12f, 0}},
                           {{0.42f, {}}},
                           0.45f,
                           1.75f,
                           {},
                           {{0.45f, 1.6f}}};
    return g;
}

// Press the bow, lift, point where the shot should go and press again: up and ahead, so the bolt climbs.
const Gesture& Crossbow() {
    static const Vec2 aim{2.0f, 1.4f};
    static const Gesture g{2.8f,
                           {{0, kArrive, 1.1f, 0},
                            {0.3f, {}, kUp, 1},
                            {0.45f, {}, kDown, 1},
                            {0.65f, {}, kUp, 1},
                            {1.35f, aim, kUp, 1},
                            {1.5f, aim, kDown, 1},
                            {1.7f, aim, kUp, 1},
                            {1.95f, aim + kLift, 1.12f, 0},
                            {2.8f, aim + kLift, 1.12f, 0}},
                           {{0.42f, {}}, {1.47f, aim}},
                           0.6f,
                           1.9f,
                           {},
                           {{0.45f, 0.65f}, {1.5f, 1.7f}}};
    return g;
}

// Press the machine once.
const Gesture& Bomb_Thrower() {
    static const Gesture g{1.8f,
                           {{0, kArrive, 1.1f, 0},
                            {0.3f, {}, kUp, 1},
                            {0.45f, {}, kDown, 1},
                            {0.75f, {}, kDown, 1},
                            {0.95f, kLift, 1.12f, 0},
                            {1.8f, kLift, 1.12f, 0}},
                           {{0.42f, {}}},
                           0,
                           0,
                           // On the machine's frame, well inside its press radius, where the hand stays on screen.
                           {0.8f, 0.6f},
                           {{0.45f, 0.75f}}};
    return g;
}

const Gesture& Gesture_For(const char* kind) {
    if (std::strcmp(kind, "crossbow") == 0) return Crossbow();
    if (std::strcmp(kind, "bomb_thrower") == 0) return Bomb_Thrower();
    return Slingshot();
}

float Smooth(float t) {
    t = fw::Clamp01(t);
    return t * t * (3 - 2 * t);
}

Hand_Key Pose_At(const Gesture& g, float t) {
    const auto& k = g.keys;
    if (t <= k.front().t) return k.front();
    for (size_t i = 0; i + 1 < k.size(); ++i) {
        if (t > k[i + 1].t) continue;
        float s = Smooth((t - k[i].t) / (k[i + 1].t - k[i].t));
        Vec2 at = k[i].at + (k[i + 1].at - k[i].at) * s;
        return {t, at, fw::Lerp(k[i].scale, k[i + 1].scale, s), fw::Lerp(k[i].alpha, k[i + 1].alpha, s)};
    }
    return k.back();
}

void Set_Alpha(fw::Ref<fw::SpriteRenderer>& s, float a) {
    if (!s) return;
    fw::Color c = s->GetColor();
    c.a = a;
    s->SetColor(c);
}

// Moves a value toward a target at a steady rate.
float Toward(float v, float target, float step) {
    return v < target ? std::min(target, v + step) : std::max(target, v - step);
}

constexpr float kFadeSeconds = 0.3f;
// The take-over: asked for once the throw has been going this long, and then when it stops climbing, its flight
// time is nearly spent or it comes low over the ground.
constexpr float kTakeAfter = 0.3f;
constexpr float kTakeClimb = 0.5f;
constexpr float kTakeTimeLeft = 0.45f;
constexpr float kTakeLow = 2.2f;   // units above the view's bottom edge
constexpr float kTakeHigh = 2.0f;  // units below its top edge
constexpr float kTakeLookSeconds = 1.3f;
constexpr float kRippleSeconds = 0.5f;
constexpr float kHandBaseScale = 1.45f;
constexpr float kHandTilt = 15;  // degrees: the finger leans left, the hand sits down and to the right of it
// A glide counts once the bird has held it this long (a tap may glide for a frame or two).
constexpr float kGlideSeconds = 0.25f;

}  // namespace

std::vector<First_Run_Hint::Touch> First_Run_Hint::Touches(const char* kind) {
    const Gesture& g = Gesture_For(kind);
    std::vector<Touch> out;
    for (auto [from, to] : g.held) {
        auto at = [&](float t) { return Pose_At(g, t).at + g.origin; };
        out.push_back({Touch::Down, from, at(from)});
        for (float t = from + 0.05f; t < to; t += 0.05f) out.push_back({Touch::Move, t, at(t)});
        out.push_back({Touch::Up, to, at(to)});
        // Between presses the finger travels to where it presses next (the crossbow aims by it).
        float next = to + 0.05f;
        for (auto [f, unused] : g.held)
            if (f > to) {
                for (; next < f; next += 0.05f) out.push_back({Touch::Move, next, at(next)});
                break;
            }
    }
    return out;
}

const char* First_Run_Hint::Stage_Name() const {
    switch (stage_) {
        case Stage::Waiting:
            return "waiting";
        case Stage::Launch:
            return "launch";
        case Stage::Thrown:
            return "thrown";
        case Stage::Flight:
            return "flight";
        case Stage::Done:
            break;
    }
    return "done";
}

void First_Run_Hint::OnFirstFrame() {
    Set_Alpha(Hand, 0);
    Set_Alpha(Ring, 0);
    Set_Alpha(Take_Hand, 0);
    Set_Alpha(Take_Ring, 0);
    if (Trail) Trail->SetPositionCount(0);
    if (Hand) Hand->GetTransform().SetLocalEulerZ(kHandTilt);
    if (Take_Hand) Take_Hand->GetTransform().SetLocalEulerZ(kHandTilt);
    for (auto* card : {&Tap_Card, &Hold_Card})
        if (*card) {
            (*card)->alpha = 0;
            (*card)->Owner().SetActive(false);
        }
    if (Tap_Bird) tapBirdAt_ = Tap_Bird->anchoredPosition;
    if (Hold_Bird) holdBirdAt_ = Hold_Bird->anchoredPosition;
}

void First_Run_Hint::OnFrame() {
    float dt = GetWorld().FrameTime();
    auto* g = Game_Manager::Instance.Get();
    auto* save = Temp_Data::Instance.Get();
    Shooter_Control* launcher = g ? g->Cur_shoot.Get() : nullptr;
    Shoot_Item* item = launcher ? launcher->Bird.Get() : nullptr;
    PlayerDataController* bird = g ? g->Player.Get() : nullptr;
    auto* ui = UImanager::Instance.Get();
    bool over = (ui && ui->end_panel && ui->end_panel->IsEnd) || (bird && bird->On_Dead) || (item && item->Lost());

    // The player switched the hint off in the settings while it showed.
    if (stage_ != Stage::Waiting && stage_ != Stage::Done && (!save || save->hint_seen)) Finish(false);

    switch (stage_) {
        case Stage::Waiting:
            // Decided when the loadout is confirmed: the launcher is built then.
            if (!launcher) return;
            if (!save || save->hint_seen) {
                stage_ = Stage::Done;
                return;
            }
            stage_ = Stage::Launch;
            clock_ = 0;
            handFade_ = 1;
            break;
        case Stage::Launch:
            if (!launcher) return;
            // The gesture is made once the launcher takes the press: grabbed, aiming or winding.
            if (std::strcmp(launcher->State(), "waiting") != 0) {
                stage_ = Stage::Thrown;
                thrownFor_ = 0;
            }
            break;
        case Stage::Thrown:
            if (launcher && launcher->Shoot_Birde) thrownFor_ += dt;
            if (over) {
                Finish(false);
            } else if (item && item->Spawn_player) {
                askTake_ = false;
                stage_ = Stage::Flight;
                cardClock_ = 0;
                riseSeen_ = bird && bird->IsRise;
                for (auto* card : {&Tap_Card, &Hold_Card})
                    if (*card) (*card)->Owner().SetActive(true);
                size_t body = bird ? size_t(bird->SkinType) : 0;
                for (size_t i = 0; i < Tap_Poses.size(); ++i) {
                    SetShown(Tap_Poses[i], i == body);
                    SetShown(Hold_Poses[i], i == body);
                }
            }
            break;
        case Stage::Flight: {
            if (bird) {
                if (bird->IsRise && !riseSeen_) tapDone_ = true;
                riseSeen_ = bird->IsRise;
                auto* m = bird->GetComponent<PlayerStateMachine>();
                bool gliding = m && dynamic_cast<PlayerGlideState*>(m->CurrentState());
                glideFor_ = gliding ? glideFor_ + dt : 0;
                if (glideFor_ >= kGlideSeconds) holdDone_ = true;
            }
            // The glide is the one part a player may never try; having launched and flapped, a run seen out
            // is enough.
            if (tapDone_ && (holdDone_ || over))
                Finish(true);
            else if (over)
                Finish(false);
            break;
        }
        case Stage::Done:
            break;
    }
    // Once asked, the take-over stays asked for until the player taps (or the run ends).
    if (stage_ == Stage::Thrown && !askTake_ && item && item->is_Enbale && Take_Over_Moment()) askTake_ = true;
    if (stage_ != Stage::Thrown) askTake_ = false;
    Animate_Take_Over(dt, item ? item->GetTransform().Position() : Vec3{});

    clock_ += dt;
    if (stage_ != Stage::Launch) handFade_ = Toward(handFade_, 0, dt / kFadeSeconds);
    if (launcher && handFade_ > 0) {
        Vec3 at = launcher->shoot_root ? launcher->shoot_root->GetTransform().Position() : launcher->shoot_point;
        Animate_Hand(launcher->Kind(), at);
    } else {
        Set_Alpha(Hand, 0);
        Set_Alpha(Ring, 0);
        if (Trail) Trail->SetPositionCount(0);
    }
    Animate_Cards(dt);
}

bool First_Run_Hint::Take_Over_Moment() const {
    auto* g = Game_Manager::Instance.Get();
    Shoot_Item* item = g && g->Cur_shoot ? g->Cur_shoot->Bird.Get() : nullptr;
    if (!item || thrownFor_ < kTakeAfter) return false;
    fw::Vec2 v = item->rb ? item->rb->Velocity() : fw::Vec2{};
    float half = BackGrpund_Manager::Instance ? BackGrpund_Manager::Instance->Screen_Height : 5.0f;
    float y = item->GetTransform().Position().y;
    // Not while it skims the top, where the bird's first flap would take it into what hangs there, nor with an
    // obstacle in the way the bird would take: its flap up, then its fall, for the next second or so.
    bool open = v.y <= kTakeClimb && y <= half - kTakeHigh;
    if (open) {
        PlayerDataController* bird = g->Player.Get();
        Vec3 q = item->GetTransform().Position();
        float ahead = (bird ? bird->ForwardSpeed : 5.0f) * kTakeLookSeconds + 1;
        // A hammer's head swings down from above: the lane reaches higher than the flap does.
        fw::Rect lane{q.x - 0.6f, q.y - 2.8f, ahead + 0.6f, 2.8f + 2.5f};
        for (fw::Collider2D* c : fw::EnsurePhysics(GetWorld()).Colliders())
            if (c->CompareTag("Obstacle") && c->Simulated() && c->Bounds().Overlaps(lane)) {
                open = false;
                break;
            }
    }
    return open || item->Cur_Shoot_Time <= kTakeTimeLeft || y <= -half + kTakeLow;
}

void First_Run_Hint::Animate_Take_Over(float dt, Vec3 bird) {
    takeAlpha_ = Toward(takeAlpha_, askTake_ ? 1.0f : 0.0f, dt / (kFadeSeconds * 0.5f));
    takeClock_ = askTake_ ? takeClock_ + dt : 0;
    Set_Alpha(Take_Hand, Smooth(takeAlpha_));
    if (takeAlpha_ <= 0) {
        Set_Alpha(Take_Ring, 0);
        return;
    }
    // Taps about twice a second just above the bird, the fingertip coming down on it; each tap sends a ripple out.
    constexpr float kBeat = 0.55f;
    float u = std::fmod(takeClock_, kBeat) / kBeat;
    float press = u < 0.25f ? Smooth(u / 0.25f) : 1 - Smooth((u - 0.25f) / 0.45f);
    if (Take_Hand) {
        fw::Transform& h = Take_Hand->GetTransform();
        h.SetPosition({bird.x + 0.15f, bird.y + 0.55f - 0.18f * press, h.Position().z});
        float s = kHandBaseScale * (1.08f - 0.14f * press);
        h.SetLocalScale({s, s, 1});
    }
    if (Take_Ring) {
        float r = fw::Clamp01((u - 0.2f) / 0.6f);
        fw::Transform& t = Take_Ring->GetTransform();
        t.SetPosition({bird.x + 0.15f, bird.y + 0.37f, t.Position().z});
        float s = 0.5f + 1.1f * Smooth(r);
        t.SetLocalScale({s, s, 1});
        Set_Alpha(Take_Ring, (u < 0.2f ? 0 : 1 - r) * takeAlpha_);
    }
}

void First_Run_Hint::Animate_Hand(const char* kind, Vec3 at) {
    const Gesture& gesture = Gesture_For(kind);
    at += Vec3{gesture.origin.x, gesture.origin.y, 0};
    float t = std::fmod(clock_, gesture.length);
    Hand_Key pose = Pose_At(gesture, t);
    if (Hand) {
        fw::Transform& h = Hand->GetTransform();
        h.SetPosition({at.x + pose.at.x, at.y + pose.at.y, h.Position().z});
        float s = kHandBaseScale * pose.scale;
        h.SetLocalScale({s, s, 1});
        Set_Alpha(Hand, pose.alpha * handFade_);
    }
    if (Trail) {
        bool shown = t > gesture.trailFrom && t < gesture.trailTo;
        Trail->SetPositionCount(shown ? 2 : 0);
        if (shown) {
            Vec2 from = gesture.presses.front().second;
            Trail->SetPosition(0, {at.x + from.x, at.y + from.y, at.z});
            Trail->SetPosition(1, {at.x + pose.at.x, at.y + pose.at.y, at.z});
            // In and out with the finger's touch, never a hard cut.
            float edge = std::min(Smooth((t - gesture.trailFrom) / 0.15f), Smooth((gesture.trailTo - t) / 0.2f));
            Trail->SetColor({1, 1, 1, edge * handFade_});
        }
    }
    float ripple = 0;
    for (auto& [when, where] : gesture.presses) {
        float u = (t - when) / kRippleSeconds;
        if (u < 0 || u > 1) continue;
        if (Ring) {
            fw::Transform& r = Ring->GetTransform();
            r.SetPosition({at.x + where.x, at.y + where.y, r.Position().z});
            float s = 0.6f + 0.9f * Smooth(u);
            r.SetLocalScale({s, s, 1});
        }
        ripple = (1 - u) * handFade_;
    }
    Set_Alpha(Ring, ripple);
}

void First_Run_Hint::Animate_Cards(float dt) {
    // Each card goes once its lesson is done, or after a few seconds: a player who only taps is not followed
    // through the whole course by the hold card.
    bool flying = stage_ == Stage::Flight && cardClock_ < Card_Seconds;
    tapAlpha_ = Toward(tapAlpha_, flying && !tapDone_ ? 1.0f : 0.0f, dt / kFadeSeconds);
    holdAlpha_ = Toward(holdAlpha_, flying && !holdDone_ ? 1.0f : 0.0f, dt / kFadeSeconds);
    cardClock_ += dt;
    auto show = [scale = Card_Scale](fw::Ref<fw::UIGroup>& card, float alpha) {
        if (!card) return;
        card->alpha = Smooth(alpha);
        // Each card grows into place as it comes and shrinks a little as it goes.
        float s = scale * (0.85f + 0.15f * Smooth(alpha));
        card->GetTransform().SetLocalScale({s, s, 1});
        if (alpha <= 0 && card->Owner().ActiveSelf()) card->Owner().SetActive(false);
    };
    show(Tap_Card, tapAlpha_);
    show(Hold_Card, holdAlpha_);

    // Tap: quick presses, each with a ripple, and the bird hops up on every one.
    constexpr float kTap = 0.9f;
    float u = std::fmod(cardClock_, kTap);
    if (Tap_Hand) {
        float press = u < 0.1f ? Smooth(u / 0.1f) : 1 - Smooth((u - 0.1f) / 0.2f);
        float s = 1 - 0.14f * press;
        Tap_Hand->GetTransform().SetLocalScale({s, s, 1});
    }
    if (Tap_Ring) {
        float r = fw::Clamp01(u / 0.45f);
        float s = 0.5f + 0.8f * Smooth(r);
        Tap_Ring->GetTransform().SetLocalScale({s, s, 1});
        Tap_Ring->color.a = 0.9f * (1 - r);
    }
    if (Tap_Bird) Tap_Bird->anchoredPosition = tapBirdAt_ + Vec2{0, 26 * std::sin(fw::kPi * fw::Clamp01(u / 0.55f))};

    // Hold: the finger goes down and stays while the meter fills, then lets go; the bird glides along.
    constexpr float kHold = 2.2f;
    float h = std::fmod(cardClock_, kHold);
    float down = h < 0.2f ? Smooth(h / 0.2f) : h < 1.7f ? 1 : 1 - Smooth((h - 1.7f) / 0.2f);
    if (Hold_Hand) {
        float s = 1 - 0.12f * down;
        Hold_Hand->GetTransform().SetLocalScale({s, s, 1});
    }
    if (Hold_Meter) {
        Hold_Meter->fillAmount = h < 1.9f ? Smooth((h - 0.2f) / 1.2f) : 0;
        Hold_Meter->color.a = h < 1.7f ? 1 : 1 - Smooth((h - 1.7f) / 0.2f);
    }
    if (Hold_Bird)
        Hold_Bird->anchoredPosition =
            holdBirdAt_ + Vec2{34 * std::sin(2 * fw::kPi * h / kHold), 6 * std::sin(4 * fw::kPi * h / kHold)};
}

void First_Run_Hint::Finish(bool seen) {
    stage_ = Stage::Done;
    if (!seen) return;
    if (auto* save = Temp_Data::Instance.Get()) save->hint_seen = true;
}

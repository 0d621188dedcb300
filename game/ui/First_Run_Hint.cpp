#include "game/ui/First_Run_Hint.h"

#include <cmath>
#include <cstring>
#include <vector>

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
};

constexpr Vec2 kArrive{0.25f, -0.35f};  // the hand comes in from below right and lifts away up right
constexpr Vec2 kLift{0.1f, 0.15f};
constexpr float kUp = 1.08f, kDown = 0.92f;

// Pull back and down, hold, let go.
const Gesture& Slingshot() {
    static const Vec2 pull{-1.45f, -0.6f};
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
                           1.75f};
    return g;
}

// Press the bow, lift, point where the shot should go and press again.
const Gesture& Crossbow() {
    static const Vec2 aim{2.0f, 1.3f};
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
                           1.9f};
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
                           {0.8f, 0.6f}};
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
constexpr float kRippleSeconds = 0.5f;
constexpr float kHandBaseScale = 1.45f;
constexpr float kHandTilt = 15;  // degrees: the finger leans left, the hand sits down and to the right of it
// A glide counts once the bird has held it this long (a tap may glide for a frame or two).
constexpr float kGlideSeconds = 0.25f;

}  // namespace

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
    if (Trail) Trail->SetPositionCount(0);
    if (Hand) Hand->GetTransform().SetLocalEulerZ(kHandTilt);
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
            if (std::strcmp(launcher->State(), "waiting") != 0) stage_ = Stage::Thrown;
            break;
        case Stage::Thrown:
            if (over) {
                Finish(false);
            } else if (item && item->Spawn_player) {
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
    bool flying = stage_ == Stage::Flight;
    tapAlpha_ = Toward(tapAlpha_, flying && !tapDone_ ? 1.0f : 0.0f, dt / kFadeSeconds);
    holdAlpha_ = Toward(holdAlpha_, flying && !holdDone_ ? 1.0f : 0.0f, dt / kFadeSeconds);
    cardClock_ += dt;
    auto show = [](fw::Ref<fw::UIGroup>& card, float alpha) {
        if (!card) return;
        card->alpha = Smooth(alpha);
        // Each card grows into place as it comes and shrinks a little as it goes.
        float s = 0.85f + 0.15f * Smooth(alpha);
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

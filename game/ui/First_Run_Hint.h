// The first-run hint: the first time a loadout is confirmed on a device, a drawn hand shows the chosen launcher's
// gesture beside it (pull and let go the slingshot, aim and press the crossbow, press the bomb thrower) until the
// player makes it; made as shown, it throws the bird high into open sky. Once the throw has climbed, a hand over
// the bird taps, pulsing, until the player takes over. At the hand-over a small tap card and a hold card show how
// to flap and glide behind the bird (never over the way ahead), each until the player does it or a few seconds
// have passed. Once the player has launched, flapped and either glided or seen the run out, the hint is seen
// (Temp_Data.hint_seen) and does not come back unless the settings panel's switch asks for it.
#pragma once

#include <array>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

class First_Run_Hint : public fw::Behaviour {
    FW_COMPONENT(First_Run_Hint)
    First_Run_Hint() = default;

    // The launch hand in the world, its fingertip at its object's position, and the ripple where it presses.
    fw::Ref<fw::SpriteRenderer> Hand;
    fw::Ref<fw::SpriteRenderer> Ring;
    // A dotted line from where the finger first pressed to where it is while it drags (the slingshot's pull,
    // the crossbow's aim), in world space.
    fw::Ref<fw::LineRenderer> Trail;
    // The hand that asks for the take-over: it taps over the flying bird, with its own ripple.
    fw::Ref<fw::SpriteRenderer> Take_Hand;
    fw::Ref<fw::SpriteRenderer> Take_Ring;
    // The two cards on the HUD: each fades as a group; inside, a hand (pivot at its fingertip), the ripple or the
    // hold meter, and the bird's pose.
    fw::Ref<fw::UIGroup> Tap_Card, Hold_Card;
    fw::Ref<fw::UIRect> Tap_Hand, Hold_Hand;
    fw::Ref<fw::Image> Tap_Ring;
    fw::Ref<fw::Image> Hold_Meter;
    fw::Ref<fw::UIRect> Tap_Bird, Hold_Bird;
    // Inside each bird: its pose for each body (by PlayerSkinType), so the cards show the bird the player chose.
    std::array<fw::Ref<fw::SceneObject>, 2> Tap_Poses, Hold_Poses;
    // The cards' size, as a share of their authored one.
    float Card_Scale = 1;

    enum class Stage { Waiting, Launch, Thrown, Flight, Done };
    Stage Cur_Stage() const { return stage_; }
    // "waiting", "launch", "thrown", "flight" or "done" (for dumps).
    const char* Stage_Name() const;
    bool Tap_Shown() const { return tapAlpha_ > 0; }
    bool Hold_Shown() const { return holdAlpha_ > 0; }
    // The hand over the thrown bird asks for the tap that takes over.
    bool Take_Over_Asked() const { return askTake_; }

    // One touch of a launcher's gesture as the hand shows it: at `t` seconds into the loop the finger goes down,
    // moves or lifts at `at`, in world units from the launcher's press point.
    struct Touch {
        enum Kind { Down, Move, Up } kind;
        float t;
        fw::Vec2 at;
    };
    // The gesture the hand shows for a launcher kind ("slingshot", "crossbow", "bomb_thrower"), its moves one every
    // few hundredths of a second.
    static std::vector<Touch> Touches(const char* kind);
    // Cards give up on their lesson after this long.
    static constexpr float Card_Seconds = 6;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Animate_Hand(const char* kind, fw::Vec3 at);
    void Animate_Cards(float dt);
    void Animate_Take_Over(float dt, fw::Vec3 bird);
    // The throw has climbed and the way is open: a good moment to take over.
    bool Take_Over_Moment() const;
    void Finish(bool seen);

    Stage stage_ = Stage::Waiting;
    float clock_ = 0;      // seconds into the gesture's loop (game time: a paused run holds it)
    float handFade_ = 1;   // 1 while the launch hand shows, easing to 0 once the player has made the gesture
    float cardClock_ = 0;  // seconds since the cards came
    float tapAlpha_ = 0, holdAlpha_ = 0;
    bool tapDone_ = false, holdDone_ = false;
    bool riseSeen_ = true;  // the rise flag as last seen: a flap is a press that starts after the cards came
    float glideFor_ = 0;    // seconds the bird has been gliding without a break
    fw::Vec2 tapBirdAt_, holdBirdAt_;
    bool askTake_ = false;
    float takeClock_ = 0, takeAlpha_ = 0;
    float thrownFor_ = 0;  // seconds since the throw
};

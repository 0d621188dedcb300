// The first-run hint: the first time a loadout is confirmed on a device, a drawn hand shows the chosen launcher's
// gesture beside it (pull and let go the slingshot, aim and press the crossbow, press the bomb thrower) until the
// player makes it; at the hand-over a tap card and a hold card show how to flap and glide, each until the player
// does it. Once the player has launched, flapped and either glided or seen the run out, the hint is seen
// (Temp_Data.hint_seen) and does not come back unless the settings panel's switch asks for it.
#pragma once

#include <array>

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
    // The two cards on the HUD: each fades as a group; inside, a hand (pivot at its fingertip), the ripple or the
    // hold meter, and the bird's pose.
    fw::Ref<fw::UIGroup> Tap_Card, Hold_Card;
    fw::Ref<fw::UIRect> Tap_Hand, Hold_Hand;
    fw::Ref<fw::Image> Tap_Ring;
    fw::Ref<fw::Image> Hold_Meter;
    fw::Ref<fw::UIRect> Tap_Bird, Hold_Bird;
    // Inside each bird: its pose for each body (by PlayerSkinType), so the cards show the bird the player chose.
    std::array<fw::Ref<fw::SceneObject>, 2> Tap_Poses, Hold_Poses;

    enum class Stage { Waiting, Launch, Thrown, Flight, Done };
    Stage Cur_Stage() const { return stage_; }
    // "waiting", "launch", "thrown", "flight" or "done" (for dumps).
    const char* Stage_Name() const;
    bool Tap_Shown() const { return tapAlpha_ > 0; }
    bool Hold_Shown() const { return holdAlpha_ > 0; }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Animate_Hand(const char* kind, fw::Vec3 at);
    void Animate_Cards(float dt);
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
};

// How a crash shows on the bird: a short flash where it hit, dazed spiral eyes, stars circling its head, and a
// tumble once it drops.
#pragma once

#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

class PlayerDataController;

class Dead_Look : public fw::Behaviour {
    FW_COMPONENT(Dead_Look)
    Dead_Look() = default;

    fw::Ref<PlayerDataController> data;
    fw::Ref<fw::SceneObject> eyes;                   // over the pose's eye, turning with the model
    std::vector<fw::Ref<fw::SpriteRenderer>> stars;  // circling over the head, behind it on the far side
    fw::Ref<fw::SpriteRenderer> flash;               // shown for a tenth of a second at the crash
    float Hold = 0.3f;                               // seconds the bird hangs where it hit before it drops
    float Spin = 540;                                // degrees a second of the tumble (a third of it in calmer motion)
    float Orbit = 300;  // degrees a second the stars go round (a third of it in calmer motion)
    float Flash_Time = 0.1f;
    fw::Vec2 Head{0.22f, 0.12f};       // the head's middle on the model, in units
    fw::Vec2 Ring_Lift{0, 0.32f};      // the ring's middle over it
    fw::Vec2 Ring_Radius{0.5f, 0.15f};
    float Star_Size = 1.5f;
    int Front_Order = 12, Back_Order = 9;  // the poses are drawn at 10

    void OnFrame() override;
    void AfterFrame() override;

    bool Shown() const { return started_; }
    float Age() const { return age_; }
    // Degrees the tumble has turned the bird so far.
    float Tumbled() const { return tumbled_; }

  private:
    void Place_Stars();

    float age_ = 0, tumbled_ = 0, rest_ = 0;
    bool started_ = false;
};

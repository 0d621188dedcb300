// The hammer: an arm that swings half a turn, pauses, and swings back; its head is the part that hits.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "game/course/ObstacleController.h"

class hummer_rotate : public ObstacleController {
    FW_COMPONENT(hummer_rotate)
    hummer_rotate() = default;

    float Rotate_speed = 0;  // seconds per swing, drawn as the hammer is placed
    float curCD = 0;
    fw::Ref<fw::Transform> modle;
    fw::AnimationCurve curver;

    void OnFirstFrame() override;
    // Hammers keep their authored size.
    void Set_Obstacle_Height(float height) override;
    void OnFrame() override;
    const char* Kind() const override { return "hammer"; }

    // Stops the swing in progress where the arm is; the swing cycle goes on.
    void on_hit();

    float Cycle() const { return CD; }
    bool NextSwingBackward() const { return is_right; }

  protected:
    void Take_Course_Draws(fw::RandomStream& course) override;

  private:
    float CD = 0.5f;
    bool is_right = false;
};

// The hammer's head: smashing it stops the arm and shatters the head's picture.
class Obstacle_Humer : public ObstacleController {
    FW_COMPONENT(Obstacle_Humer)
    Obstacle_Humer() = default;

    fw::Ref<hummer_rotate> owenr;

    void Hit_Obstacle(fw::Vec3 point) override;
    const char* Kind() const override { return "hammer"; }
};

// The crusher: two pistons across the whole corridor that close on each other every 3 s once the bird comes
// near. Each half can be smashed on its own: its head falls and its rod freezes; the other half keeps closing.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/render/ParticleBurst.h"
#include "game/course/ObstacleController.h"

class Obstacle_Close : public ObstacleController {
    FW_COMPONENT(Obstacle_Close)
    Obstacle_Close() = default;

    fw::Ref<fw::Transform> top_obstacle;       // upper rod, stretched in y
    fw::Ref<fw::Transform> Bottom_obstacle;    // lower rod, stretched in y
    fw::Ref<fw::Transform> Top_Hummer_top;     // upper head, moved in y
    fw::Ref<fw::Transform> Top_Hummer_bottom;  // lower head, moved in y
    float height = 0;                          // world y where the heads meet
    fw::AnimationCurve Cuver;
    bool Top_hit = false;
    bool down_hit = false;
    bool On_Eebale = false;
    float Enbale_distance = 0;
    float aim_time = 2;
    float Close_time = 0;
    fw::Ref<fw::ParticleBurst> pars;

    void OnFirstFrame() override;
    void OnFrame() override;
    const char* Kind() const override { return "crusher"; }

    void Clost_action();
    // The crush: the effect at the meeting point and its sound.
    void Play_auido_hit();
    void HIT_Top_obstacle();
    void HIT_down_obstacle();
    void Set_Height(float values) { height = values; }

    float Countdown() const { return Cur_time; }

  protected:
    void Take_Course_Draws(fw::RandomStream& course) override;

  private:
    void Close_Half(const fw::Ref<fw::Transform>& head, const fw::Ref<fw::Transform>& rod, float rodScale);
    void Break_Half(const fw::Ref<fw::Transform>& head, const fw::Ref<fw::Transform>& rod);

    float Cur_time = 0;
    float enable_lead_ = 10;  // the drawn part of Enbale_distance
};

// One half of the crusher, carrying the tagged collider of its piston.
class Obstacle_Close_son : public ObstacleController {
    FW_COMPONENT(Obstacle_Close_son)
    Obstacle_Close_son() = default;

    bool is_top = false;
    fw::Ref<Obstacle_Close> owner;

    void Hit_Obstacle(fw::Vec3 point) override;
    const char* Kind() const override { return "crusher"; }
};

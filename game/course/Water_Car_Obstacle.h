// The water wheel: two turning wheels on top of a stretched pillar; smashed, it falls apart.
#pragma once

#include "engine/render/SpriteRenderer.h"
#include "game/course/ObstacleController.h"

class Water_Car_Obstacle : public ObstacleController {
    FW_COMPONENT(Water_Car_Obstacle)
    Water_Car_Obstacle() = default;

    fw::Ref<fw::Transform> root;  // the wheel assembly, lifted to the top of the pillar
    fw::Ref<fw::Transform> Main_Water_Car;
    fw::Ref<fw::Transform> Secend_Water_Car;
    fw::Ref<fw::Transform> centent_menue;
    fw::Ref<fw::SpriteRenderer> Pillr;
    bool On_Hit = false;

    // Lifts the wheels to the top and fills the rest with the pillar (the collider must be a circle).
    void Set_Obstacle_Height(float height) override;
    void OnFrame() override;
    void Hit_Obstacle(fw::Vec3 point) override;
    const char* Kind() const override { return "water_wheel"; }

    float WheelSize() const { return Water_rool_size; }

  protected:
    void Take_Course_Draws(fw::RandomStream& course) override;

  private:
    float Water_rool_size = 1.9f;
};

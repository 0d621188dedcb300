// The closing ride: a track of 14 points, a car that carries the bird along it, and the city that takes the
// bird and pulls the camera back to frame itself.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"

class Car_Control;
class M_City_Control;

class Trail_Line : public fw::Behaviour {
    FW_COMPONENT(Trail_Line)
    Trail_Line() = default;

    fw::Ref<fw::LineRenderer> lineRenderer;
    float Angle = 20;
    float start_lenght = 6;
    float end_lenght = 10;
    float All_Length = 40;
    float Real_Length = 0;
    fw::Ref<fw::SceneObject> Head;
    fw::Ref<fw::SceneObject> End;
    fw::Ref<Car_Control> car;

    // The line's own material, as the track set it up.
    const fw::Material* Mate() const { return mate; }

    // Builds the 14 points: level run-in, a bend, a straight ramp at Angle, a bend back, a level run-out.
    void Creat_Trail();
    void OnCreate() override { Creat_Trail(); }

  private:
    fw::Material* mate = nullptr;
};

class Car_Control : public fw::Behaviour {
    FW_COMPONENT(Car_Control)
    Car_Control() = default;

    fw::Ref<fw::LineRenderer> Trail;
    float Trail_Radious = 0;
    fw::Vec3 Cur_Direct;
    fw::Vec3 Trail_Direct;
    int Cur_Point_index = 1;
    fw::Ref<fw::Transform> Car_modle;
    fw::Ref<fw::Transform> Car_body;
    fw::Ref<fw::Transform> Rool;
    fw::Ref<fw::Transform> Player_Set;
    bool On_Enbale = false;
    float Max_Speed = 14;
    float Add_Speed = 6;
    float Cur_Speed = 0;
    float Complite_time = 1;
    fw::Ref<M_City_Control> m_city;
    // A development key: the key I starts the car, with or without the bird. Authored on in the development
    // scene only; in a run the car starts when the bird lands in it.
    bool Dev_Start_Key = false;

    void OnFirstFrame() override;
    void OnFrame() override;
};

class M_City_Control : public fw::Behaviour {
    FW_COMPONENT(M_City_Control)
    M_City_Control() = default;

    std::vector<fw::Ref<fw::Transform>> back_spirte;
    bool Bird_Take = false;
    fw::Ref<fw::Transform> Target_point;
    fw::Vec3 Orignal;
    float all_distance = 0;
    fw::Ref<fw::Transform> city_right;
    fw::Ref<fw::Transform> Player_set;
    fw::Vec3 Camare_point{0, 0, 0};
    float Camera_size = 8;
    fw::Ref<fw::Animator> animator;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void Player_Attach();
    void Bird_Take_action();
    void Set_back_offset(float Value);

  private:
    std::vector<fw::Vec3> back_start_pos;
    fw::Vec3 Camera_orignal_pos;
    float offset = 0.3f;
    float offset_percent = 1.4285715f;
};

// The closing ride: a track of 14 points, a car that carries the bird along it into a station, and the city that
// takes the bird and pulls the camera back to frame itself.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

class Car_Control;
class M_City_Control;

// The station at the end of the track, standing on stilts on the town's ground: its deck carries the rails' last
// stretch, and the car that pulls in is cheered with bursts of pennants over the deck and the bird's call.
class Finale_Station : public fw::Behaviour {
    FW_COMPONENT(Finale_Station)
    Finale_Station() = default;

    // The deck's picture has its pivot on the deck's top, where the rails rest.
    fw::Ref<fw::SpriteRenderer> Deck;
    fw::Ref<fw::SpriteRenderer> Stilts;
    // Each burst throws pennants of one colour of the bunting.
    std::vector<fw::Ref<fw::ParticleBurst>> Pennants;
    bool Arrived = false;

    // The car has stopped at the deck: a burst, a second one a moment later, and the bird calls out. Once.
    void Arrive();
};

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
    // Over this last stretch of the track the car slows evenly to a crawl and pulls in at its end (0: it runs
    // into the end at full speed).
    float Brake_Length = 0;
    float Arrive_Speed = 1.5f;
    fw::Ref<M_City_Control> m_city;
    fw::Ref<Finale_Station> station;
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
    // Scenery that waits, hidden, until the closing move begins.
    std::vector<fw::Ref<fw::SceneObject>> Shown_On_Take;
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

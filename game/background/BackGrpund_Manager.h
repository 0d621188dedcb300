// The background: the measured extents of the view, and three parallax layers of scenery that follow the camera
// rig and wrap around.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/SigleManger.h"

// One strip of scenery, with clouds that drift slowly left.
class Cloud_Contriol : public fw::Behaviour {
    FW_COMPONENT(Cloud_Contriol)
    Cloud_Contriol() = default;

    std::vector<fw::Ref<fw::SceneObject>> cloud;
    std::vector<fw::Vec3> cloud_start_pos;
    float Move_speed = 0.05f;
    fw::Ref<fw::SpriteRenderer> sprtie;

    void OnFirstFrame() override;
    void OnFrame() override;
    void Rest_Cloud();
};

class BackGrpund_Manager : public SigleManger_Mono<BackGrpund_Manager> {
    FW_COMPONENT(BackGrpund_Manager)
    BackGrpund_Manager() = default;

    std::vector<fw::Ref<Cloud_Contriol>> Shor_Back_list;
    std::vector<fw::Ref<Cloud_Contriol>> Middle_Back_list;
    std::vector<fw::Ref<fw::SpriteRenderer>> Far_Back_list;
    float Shor_Hide_distacne = 0, Middle_Hide_distacne = 0, Far_Hide_distacne = 0;
    float Shor_wight = 0, Middle_wight = 0, Far_wight = 0;
    float Shor_Horizontal_precent = 0.85f, middle_Horizontal_precent = 0.5f, far_Horizontal_precent = 0.2f;
    float Shor_Verticel_precent = 0.5f, middle_Verticel_precent = 0.3f, far_Verticel_precent = 0.1f;
    fw::Vec3 Shor_Back_speed, middle_Back_speed, far_Back_speed;
    float Screen_size = 0;
    float Screen_Height = 0;
    // A view narrower than twice this (a tall window) zooms out until it is this wide on either side of the
    // bird, 1.5 s of flight ahead and the bird's own length; the play field keeps its height and bands cover the
    // rest above and below.
    float Min_Half_Width = 8.0f;
    // The bands, children of the main camera: each picture's bottom edge lies on the play field's.
    fw::Ref<fw::SpriteRenderer> Band_Top, Band_Bottom;
    fw::Vec3 target_point;
    fw::Vec3 Offset_value;
    fw::Ref<fw::Transform> Follow_X_Target;
    fw::Ref<fw::Transform> Follow_Y_Target;
    fw::Vec3 Last_Player_pos;
    bool on_enbale = false;

    // Measures the view before the first frame.
    void OnFirstFrame() override;
    void AfterFrame() override;
    // After every other after-frame step, so the layers follow the camera rig where it stands for this frame.
    int ExecutionOrder() const override { return 100; }

    void Set_Player_point();
    void Enbale_Background();
    void Move_Back_Ground();
    // Measures the view through a camera (the main one when null); public for the run and for tests.
    void Measure(fw::Camera* camera);
    // Lays the bands of a tall window over what lies beyond the play field, as the view is now.
    void Place_Bands(fw::Camera* camera);

  private:
    float viewFit_ = 1;
};

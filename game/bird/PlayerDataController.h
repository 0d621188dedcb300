// The bird's shared record: tuning values, the flags input and contacts raise, the skills, and its looks.
#pragma once

#include "engine/physics/RigidBody2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/World.h"
#include "game/bird/PlayerData.h"
#include "game/bird/PlayerTypes.h"

class Koming_light_control;

class PlayerDataController : public fw::Behaviour {
    FW_COMPONENT(PlayerDataController)
    PlayerDataController() = default;

    fw::Ref<fw::RigidBody2D> Rb;
    fw::Ref<fw::Transform> Modle;
    bool IsRise = false;
    bool IsGlide = false;
    // The authored tuning table (shared by every copy of the bird).
    std::shared_ptr<const PlayerSOData> SOData;
    float ForwardSpeed = 5;
    float RiseForce = 5;
    float RiseInterval = 1;
    float FallSpeed = 10;
    float Fall_Speed_Precent = 0.1f;
    float Cur_Fall_Speed = 0;
    float GlideDuration = 2;
    float GlideFallSpeed = 5;
    float GlideForwardSpeed = 8;
    PlayerSkinType SkinType = PlayerSkinType::S_羽身;
    fw::Ref<fw::SceneObject> Body_羽身;
    fw::Ref<fw::SceneObject> Body_木身;
    PlayerStateType Cur_Anim_state = PlayerStateType::Rise;
    fw::Ref<fw::SceneObject> Rise_羽身, Fall_羽身, Glide_羽身, Sleep羽身;
    fw::Ref<fw::SceneObject> Rise_木身, Fall_木身, Glide_木身, Sleep_木身;
    PlayerWeaponryType WeaponryType = PlayerWeaponryType::W_机关帽;
    fw::Ref<fw::SceneObject> Hat_木帽_羽身;
    fw::Ref<fw::SceneObject> Hat_木帽_木身;
    fw::Ref<fw::SceneObject> Hat_草帽;
    bool On_Dead = false;
    bool Had_Item_孔明灯 = false;
    bool Had_Item_离人泪 = false;
    bool Un_skill_item = false;
    fw::Ref<Koming_light_control> konmin_item;
    float State_Duration_孔明灯 = 3;
    float State_Duration_离人泪 = 3;
    bool On_State_孔明灯 = false;
    bool On_State_离人泪 = false;
    fw::Vec3 Cur_direct;
    fw::Ref<fw::TrailRenderer> trail_Shoot;
    fw::Ref<fw::TrailRenderer> trail_glide_1;
    fw::Ref<fw::TrailRenderer> trail_glide_2;
    bool IsTest = false;

    void OnCreate() override;
    void OnFirstFrame() override;

    // Applies the loadout: looks for body and hat, then the tuning rows by name.
    void InitializeData();
    // The running bird takes up its tuning values at once (they were changed after its flight states copied
    // them: the tuning panel).
    void Apply_Tuning();
    void ChangePlayerAnimation(PlayerStateType stateType);
    void Trigger_Item_Skill(int skill_index);

    // The pose object now shown (for inspection), or null.
    fw::SceneObject* ShownPose() const;
    // The poses shown so far with the game time each began (the latest 256), for replays and dumps.
    struct PoseChange {
        double time;
        PlayerStateType pose;
    };
    const std::vector<PoseChange>& PoseHistory() const { return poseHistory_; }

  private:
    std::vector<PoseChange> poseHistory_;
};

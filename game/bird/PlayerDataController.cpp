/*
 * Keeps the record that the flight states, the input and the HUD share, and fills it from the
 * chosen body and hat. InitializeData sets the looks first and then the numbers, the hat's values
 * over the body's. The flight states work on copies of some of these numbers, so a change made
 * after they were built reaches them through Apply_Tuning. Skills are only requested here, by
 * raising a flag.
 */
#include "game/bird/PlayerDataController.h"

#include "engine/scene/Log.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/ui/UImanager.h"
#include "game/core/Shown.h"

using fw::Log;

namespace {
// Returns the first exact match, or null. The pointer refers into the vector, so it holds only
// while the table is unchanged.
const PlayerData* FirstRow(const std::vector<PlayerData>& rows, std::string_view key) {
    for (auto& r : rows)
        if (r.Name == key) return &r;
    return nullptr;
}
}  // namespace

void PlayerDataController::OnCreate() {
    // The flight states take this reference in their constructors, so it has to be set before the
    // state machine builds them.
    Rb = GetComponent<fw::RigidBody2D>();
}

void PlayerDataController::OnFirstFrame() {
    if (!IsTest) return;
    InitializeData();
    // The flight states were built before this first frame, with the values the loadout has just replaced.
    Apply_Tuning();
    Cur_Fall_Speed = Fall_Speed_Precent * 10;
    if (auto* m = GetComponent<PlayerStateMachine>()) m->SwitchState<PlayerFallState>();
}

void PlayerDataController::Apply_Tuning() {
    if (auto* m = GetComponent<PlayerStateMachine>()) m->Take_Tuning();
}

void PlayerDataController::InitializeData() {
    bool feather = SkinType == PlayerSkinType::S_羽身;
    bool wood = SkinType == PlayerSkinType::S_木身;
    bool gadget = WeaponryType == PlayerWeaponryType::W_机关帽;
    SetShown(Body_羽身, feather);
    SetShown(Body_木身, wood);
    SetShown(Hat_木帽_羽身, gadget && feather);
    SetShown(Hat_木帽_木身, gadget && wood);
    SetShown(Hat_草帽, WeaponryType == PlayerWeaponryType::W_草帽);
    ChangePlayerAnimation(PlayerStateType::Sleep);

    // By now the looks have been applied; without a table the tuning fields keep the values they
    // had.
    if (!SOData || SOData->Datas.empty()) {
        Log::Error("SOData 或 Datas 未正确配置！");
        return;
    }
    const auto& rows = SOData->Datas;
    const PlayerData* body = feather ? FirstRow(rows, "羽身") : wood ? FirstRow(rows, "木身") : nullptr;
    if (body) {
        ForwardSpeed = body->ForwardSpeed;
        RiseForce = body->RiseForce;
        RiseInterval = body->RiseInterval;
        FallSpeed = body->FallSpeed;
        GlideDuration = body->GlideDuration;
        GlideFallSpeed = body->GlideFallSpeed;
        GlideForwardSpeed = body->GlideForwardSpeed;
    } else {
        Log::Warning("未找到对应皮肤数据，使用默认值");
    }
    const PlayerData* hat = gadget                                       ? FirstRow(rows, "机关帽")
                            : WeaponryType == PlayerWeaponryType::W_草帽 ? FirstRow(rows, "草帽")
                                                                         : nullptr;
    // This has to follow the body's block, which would overwrite these values. A zero in the hat's
    // row leaves the body's value in place.
    if (hat) {
        // A hat row's glide-fall column sets how long the bird can glide.
        if (hat->GlideFallSpeed > 0) GlideDuration = hat->GlideFallSpeed;
        if (hat->GlideForwardSpeed > 0) GlideForwardSpeed = hat->GlideForwardSpeed;
    }
    // This is a gravity scale: a FallSpeed of 10 with the factor 0.1 gives 1.
    Cur_Fall_Speed = FallSpeed * Fall_Speed_Precent;
}

void PlayerDataController::ChangePlayerAnimation(PlayerStateType stateType) {
    // The glide state asks for its pose in every physics step; this return keeps such repeats out
    // of the history.
    if (stateType == Cur_Anim_state) return;
    Cur_Anim_state = stateType;
    if (poseHistory_.size() >= 256) poseHistory_.erase(poseHistory_.begin());
    poseHistory_.push_back({GetWorld().GameTime(), stateType});
    const fw::Ref<fw::SceneObject>* poses[] = {&Rise_羽身, &Fall_羽身, &Glide_羽身, &Sleep羽身,
                                               &Rise_木身, &Fall_木身, &Glide_木身, &Sleep_木身};
    for (auto* p : poses) SetShown(*p, false);
    // The list holds four poses for one skin and then four for the other, each in the order of the
    // enum's values: value 2 picks index 2 or 4 + 2 = 6. A value outside 0 to 3 leaves all poses
    // hidden.
    int i = int(stateType);
    if (i < 0 || i > 3) return;
    if (SkinType == PlayerSkinType::S_羽身) SetShown(*poses[i], true);
    if (SkinType == PlayerSkinType::S_木身) SetShown(*poses[4 + i], true);
}

fw::SceneObject* PlayerDataController::ShownPose() const {
    for (auto* p : {&Rise_羽身, &Fall_羽身, &Glide_羽身, &Sleep羽身, &Rise_木身, &Fall_木身, &Glide_木身, &Sleep_木身})
        if (*p && (*p)->ActiveSelf()) return p->Get();
    return nullptr;
}

// Each skill is refused while either one runs, so the two flags are not raised together here. With
// Un_skill_item set, the item and its button stay after use. An index other than 1 or 2 does
// nothing.
void PlayerDataController::Trigger_Item_Skill(int skill_index) {
    if (On_Dead) return;
    auto* ui = UImanager::Instance.Get();
    if (skill_index == 2) {
        if (!Had_Item_离人泪 || On_State_离人泪 || On_State_孔明灯) return;
        On_State_离人泪 = true;
        if (!Un_skill_item) {
            Had_Item_离人泪 = false;
            if (ui && ui->li_ren_lei_btn) ui->li_ren_lei_btn->SetActive(false);
        }
    } else if (skill_index == 1) {
        if (!Had_Item_孔明灯 || On_State_孔明灯 || On_State_离人泪) return;
        On_State_孔明灯 = true;
        if (!Un_skill_item) {
            Had_Item_孔明灯 = false;
            if (ui && ui->Komin_light_btn) ui->Komin_light_btn->SetActive(false);
        }
    }
}

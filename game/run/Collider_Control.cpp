/*
 * Turns the bird's trigger contacts and a per-frame height check into a death, a boarding of the
 * car or a pickup. Both lethal paths name the cause on Game_Manager first and then call
 * Player_Dead, whose ondead flag makes both checks return early from then on. Un_dead holds off
 * both kinds of death; it is set on boarding and can also be switched through Game_Manager.
 */
#include "game/run/Collider_Control.h"

#include "engine/input/Device.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/Pickups.h"
#include "game/course/ObstacleController.h"
#include "game/run/Game_Manager.h"

void Collider_Control::OnFirstFrame() {
    if (colider) colider->SetTrigger(true);
}

void Collider_Control::OnFrame() {
    if (ondead || Un_dead) return;
    PlayerDataController* data = playerStateMachine ? playerStateMachine->Data() : nullptr;
    if (data && data->On_State_离人泪) return;
    auto* bg = BackGrpund_Manager::Instance.Get();
    if (!bg) return;
    float y = GetTransform().Position().y;
    float h = bg->Screen_Height;
    // The margin lets the bird go 2 units past Screen_Height either way: with a height of 5 it
    // dies above 7 or below -7.
    if (y > h + 2 || y < -2 - h) {
        fw::Log::Info("debug_" + fw::FormatFloat(y));
        // Must come before Player_Dead: that calls Game_Over, which names a plain "death" without
        // a cause, and the first name holds. End_Reason would then report an edge death as
        // "obstacle".
        if (auto* g = Game_Manager::Instance.Get()) g->Name_End("death", y > 0 ? "top edge" : "bottom edge");
        Player_Dead();
    }
}

namespace {
// A crash is felt in the hand, where the device can (the player's switch in the settings).
constexpr int kCrashPulseMs = 70;
}  // namespace

void Collider_Control::OnTriggerContact(fw::Collider2D& other) {
    if (ondead) return;
    auto* g = Game_Manager::Instance.Get();
    PlayerDataController* data = playerStateMachine ? playerStateMachine->Data() : nullptr;
    if (other.CompareTag("Obstacle")) {
        PlayEffect(Audio_Type::角色, "燕叽-撞墙");
        // A protected bird survives the hit: the shake is shorter and the obstacle is told where
        // it was struck.
        if (Can_Hit || Un_dead) {
            if (g) g->Shack_Camear(0.3f, 0.3f);
            if (auto* o = other.GetComponent<ObstacleController>()) o->Hit_Obstacle(GetTransform().Position());
        } else {
            if (g) g->Shack_Camear(0.3f, 0.5f);
            fw::Device::Vibrate(kCrashPulseMs);
            if (g) {
                ObstacleController* whole = ObstacleController::Whole_Of(other.GetTransform());
                g->Name_End("death", whole ? whole->Kind() : "obstacle");
                g->Killer = &other;
            }
            Player_Dead();
        }
    } else if (other.CompareTag("Car")) {
        // A run already over (the car missed, say) is not won late by a bird that comes back to the car.
        if (g && !g->Ended.empty()) return;
        PlayEffect(Audio_Type::角色, "燕叽-降落巢中");
        PlayEffect(Audio_Type::场景, "云霄飞车-行驶");
        // From here neither edges nor obstacles can kill the bird during the ride.
        Un_dead = true;
        if (g) g->On_Car_State = true;
        if (playerStateMachine) playerStateMachine->SwitchState<PlayerIdleState>();
        if (data) data->ChangePlayerAnimation(PlayerStateType::Sleep);
        if (g) g->Set_Car();
    } else {
        Take_Pickup(other, data);
    }
}

void Collider_Control::Player_Dead() {
    ondead = true;
    deathFrame = GetWorld().FrameCount();
    if (playerStateMachine && playerStateMachine->Data()) playerStateMachine->Data()->On_Dead = true;
    if (playerStateMachine) playerStateMachine->SwitchState<PlayerDeadState>();
    // The camera follows a fixed marker from now on, so the view stays at the place of death
    // wherever the bird's body goes.
    fw::SceneObject& marker = GetWorld().Create("DeathPoint");
    marker.GetTransform().SetPosition(GetTransform().Position());
    if (auto* g = Game_Manager::Instance.Get()) {
        g->Set_Camera_Follow_Target(&marker.GetTransform());
        g->Game_Over(false, true);
    }
    if (colider) colider->SetEnabled(false);
}

/*
 * Runs the crossbow from waiting through aiming to the throw. OnFrame keeps the projectile seated,
 * follows the pointer and refreshes the preview until a press sets Shoot_Birde, which freezes the
 * aim. A delayed Arrow_shot then throws the projectile at that aim and passes control to its own
 * flight code.
 */
#include "game/launch/Shoot_Arrow.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shoot_Item.h"
#include "game/run/Game_Manager.h"

using fw::Vec3;

namespace {
Vec3 UnitToward(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    float len = d.Length();
    return len < 0.00001f ? Vec3{} : d / len;
}
}  // namespace

const char* Shoot_Arrow::State() const {
    // Shoot_Birde stays set after the firing press, so only the pending delayed call tells firing
    // from thrown.
    if (Shoot_Birde) return IsInvoking("Arrow_shot") ? "firing" : "thrown";
    return On_shoot ? "aiming" : "waiting";
}

void Shoot_Arrow::OnFirstFrame() {
    if (shoot_root) shoot_point = shoot_root->GetTransform().Position();
    if (Bird) Bird->GetTransform().SetPosition(shoot_point);
}

void Shoot_Arrow::OnFrame() {
    if (shoot_root) shoot_point = shoot_root->GetTransform().Position();
    Click_down = false;
    if (Shoot_Birde) return;
    if (Bird) Bird->GetTransform().SetPosition(shoot_point);
    bool pressed = PressedThisFrame();
    // The bow answers every press with its creak, a press on the HUD too; only one off the HUD aims or fires.
    if (PressedAnywhereThisFrame()) PlayEffect(Audio_Type::场景, "弩床-角度调整");
    // Aiming is handled before the press that starts it, further down. The same press therefore
    // cannot both begin aiming and fire.
    if (On_shoot) {
        mous_point = PointerToWorld(shoot_point.z);
        if (Arrow_Body) {
            fw::Transform& bow = Arrow_Body->GetTransform();
            Vec3 r = bow.Right();
            Vec3 d = mous_point - shoot_point;
            // At 60 frames a second the bow closes about 8% of the gap per frame. The pointer
            // offset keeps its length, so a distant pointer turns the bow faster than a near one.
            Vec3 right = r + (d - r) * std::min(5 * GetWorld().FrameTime(), 1.0f);
            bow.SetRight(right);
            Vec3 now = bow.Right();
            angle = fw::Angle(now, last_right);
            last_right = now;
        }
        if (Link_root) Link_root->GetTransform().RotateZ(10 * angle);
        // The preview uses the pointer's direction, not the bow's, because Arrow_shot throws along
        // the same line even if the bow is still catching up.
        Update_Shoot_Line(UnitToward(shoot_point, mous_point) * Velocity);
        if (pressed) {
            Shoot_Birde = true;
            if (AN) AN->CrossFade("Arrow_anim", 0, 0, 0);
            Invoke("Arrow_shot", 0.2f, [this] { Arrow_shot(); });
        }
    }
    if (pressed) {
        mous_point = PointerToWorld(shoot_point.z);
        fw::Log::Info(fw::FormatVec(mous_point.x, mous_point.y, mous_point.z));
        if (fw::Distance(shoot_point.XY(), mous_point.XY()) < 1.0f) {
            Click_down = true;
            On_shoot = true;
        }
    }
}

void Shoot_Arrow::Update_Shoot_Line(Vec3 v) {
    shoot_velcety = v;
    if (Bird) Bird->Update_Modle_Rotate(v);
    if (!Shoot_line) return;
    Shoot_line->SetPositionCount(10);
    // Two members differ only in their first letter: Shoot_line is declared by this class and
    // receives the points, while shoot_line is inherited and only moved here.
    if (shoot_line) shoot_line->GetTransform().SetPosition(shoot_point);
    // The bolt leaves from the launch point with the full flight time; `v` is the shot's impulse.
    std::vector<Vec3> path = Bird ? Bird->Predict_Flight(v.XY(), 1, 10, 0.1f, false) : std::vector<Vec3>(10);
    for (int i = 0; i < 10; ++i) Shoot_line->SetPosition(i, path[size_t(i)]);
}

void Shoot_Arrow::Pull_Action(Vec3) {}

void Shoot_Arrow::Arrow_shot() {
    PlayEffect(Audio_Type::场景, "弩床-发射");
    Vec3 d = UnitToward(shoot_point, mous_point);
    // The preview has done its work once the bolt is away.
    if (Shoot_line) Shoot_line->SetPositionCount(0);
    if (!Bird) return;
    if (Bird->rb) Bird->rb->SetGravityScale(1);
    auto* g = Game_Manager::Instance.Get();
    if (g && g->Player && g->Player->trail_Shoot) g->Player->trail_Shoot->SetEmitting(true);
    Vec3 impulse = d * Velocity;
    fw::Log::Info(fw::FormatVec(impulse.x, impulse.y, impulse.z));
    if (Bird->rb) Bird->rb->AddImpulse({impulse.x, impulse.y});
    if (g) g->Set_Camera_Follow_Target(&Bird->GetTransform());
    if (auto* bg = BackGrpund_Manager::Instance.Get()) bg->Enbale_Background();
    // This comes after the impulse because it records the body's x velocity as the launch speed.
    // The projectile may hit three obstacles and gets its full flight time.
    Bird->Enbale_Collider_trigger(3, 1);
}

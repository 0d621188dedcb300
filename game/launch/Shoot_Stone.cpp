#include "game/launch/Shoot_Stone.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Log.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shoot_Item.h"
#include "game/run/Game_Manager.h"

using fw::Vec3;

namespace {
// Turns v about the view axis by `degrees` (counter-clockwise for positive angles).
Vec3 TurnedZ(Vec3 v, float degrees) {
    float a = degrees * fw::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

const char* Shoot_Stone::State() const {
    if (Shoot_Birde) return "thrown";
    return on_Pull ? "winding" : "waiting";
}

void Shoot_Stone::OnCreate() {
    if (an) an->RegisterAnimationEvent("Pull_Action", *this, [this] { Pull_Action(); });
}

void Shoot_Stone::OnFirstFrame() {
    if (Bird && bullet_slot) Bird->GetTransform().SetPosition(bullet_slot->GetTransform().Position());
    shoot_direct = Vec3{10, 2, 0}.Normalized();
    Update_Shoot_Line(shoot_direct * Velocity);
}

void Shoot_Stone::OnFrame() {
    if (!Click_down && PressedThisFrame()) {
        mous_point = PointerToWorld(shoot_point.z);
        if (fw::Distance(shoot_point.XY(), mous_point.XY()) < 3.0f) {
            on_Pull = true;
            Click_down = true;
            if (an)
                an->CrossFade("Stone_anim", 0, 0, 0);
            else
                fw::Log::Error("Shoot_Stone: no animation player to throw with");
        }
    }
    if (on_Pull && Bird && bullet_slot) Bird->GetTransform().SetPosition(bullet_slot->GetTransform().Position());
}

void Shoot_Stone::AfterFrame() {
    if (on_Pull && Bird && bullet_slot) Bird->GetTransform().SetPosition(bullet_slot->GetTransform().Position());
}

void Shoot_Stone::Update_Shoot_Line(Vec3 v) {
    if (!shoot_line) return;
    shoot_line->SetPositionCount(20);
    Vec3 L = shoot_line->GetTransform().Position();
    Vec3 P = Rotate_root ? Rotate_root->GetTransform().Position() : L;
    Vec3 d = L - P;
    float len = d.Length();
    Vec3 r = (len < 0.00001f ? Vec3{} : d / len) * range;
    // The cup's path around the pivot, clockwise from where it rests.
    for (int i = 0; i < 10; ++i) shoot_line->SetPosition(i, P + TurnedZ(r, -13.5f * float(i)) - L);
    // The arm lets go at the end of the drawn swing; `v` is the throw's impulse.
    Vec3 release = shoot_line->GetPosition(9);
    _releasePoint = L + release;
    _releaseKnown = true;
    std::vector<Vec3> path = Bird ? Bird->Predict_Flight(v.XY(), 1, 10, 0.1f, false) : std::vector<Vec3>(10);
    for (int i = 0; i < 10; ++i) shoot_line->SetPosition(i + 10, release + path[size_t(i)]);
}

void Shoot_Stone::Pull_Action() {
    if (Shoot_Birde) return;
    Shoot_Birde = true;
    if (shoot_line) shoot_line->SetPositionCount(0);
    PlayEffect(Audio_Type::场景, "投弹器-发射");
    auto* g = Game_Manager::Instance.Get();
    if (g && g->Player && g->Player->trail_Shoot) g->Player->trail_Shoot->SetEmitting(true);
    on_Pull = false;
    if (!Bird) return;
    // The animation calls the throw in the frame the arm strikes, a little before or after the exact moment:
    // the projectile leaves from the end of the swing the preview showed.
    if (_releaseKnown) Bird->GetTransform().SetPosition(_releasePoint);
    if (Bird->rb) {
        Bird->rb->SetGravityScale(1);
        Bird->rb->AddImpulse({shoot_direct.x * Velocity, shoot_direct.y * Velocity});
    }
    if (g) g->Set_Camera_Follow_Target(&Bird->GetTransform());
    if (auto* bg = BackGrpund_Manager::Instance.Get()) bg->Enbale_Background();
    Bird->Enbale_Collider_trigger(8, 1);
}

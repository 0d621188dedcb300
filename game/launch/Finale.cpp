/*
 * Builds the closing track, drives the car along it and hands the bird over to the city, whose
 * camera move ends the run. Trail_Line lays out the points and measures them, and Car_Control
 * follows them one by one. At the last point it calls Finale_Station::Arrive and then
 * M_City_Control::Player_Attach. The animator's event later starts the camera move, which follows
 * the bird's x position until Game_Over is called.
 */
#include "game/launch/Finale.h"

#include "engine/input/Input.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/audio/Audio_Manager.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"

using fw::Vec3;

namespace {
// A near-zero vector gives zero rather than a division by almost nothing, so coinciding track
// points yield no direction.
Vec3 UnitOr0(Vec3 v) {
    return v.Length() < 0.00001f ? Vec3{} : v / v.Length();
}
}  // namespace

void Trail_Line::Creat_Trail() {
    if (!lineRenderer) return;
    Vec3 right{1, 0, 0};
    float a = Angle * fw::kDeg2Rad;
    Vec3 dir{std::cos(a), std::sin(a), 0};
    std::vector<Vec3> p(14);
    p[0] = {};
    p[1] = right * start_lenght;
    fw::Log::Info(fw::FormatVec(dir.x, dir.y, dir.z));
    // Each bend is five steps of about one unit, whose direction blends from level to the ramp in
    // quarters: 0, 0.25, 0.5, 0.75, 1. The second bend below runs the same blend backwards.
    for (int j = 0; j <= 4; ++j)
        p[size_t(j + 2)] = p[size_t(j + 1)] + (right + (dir - right) * std::min(0.25f * j, 1.0f));
    p[7] = p[6] + dir * (All_Length - start_lenght - end_lenght);
    for (int j = 0; j <= 4; ++j)
        p[size_t(j + 8)] = p[size_t(j + 7)] + (dir + (right - dir) * std::min(0.25f * j, 1.0f));
    p[13] = p[12] + right * end_lenght;
    // All_Length does not include the bends: the defaults give 6 + 24 + 10 plus nearly 10 for the
    // two bends. The true length is therefore summed here, for the texture repeat and for
    // Car_Control::OnFirstFrame.
    Real_Length = 0;
    for (size_t i = 1; i < p.size(); ++i) Real_Length += fw::Distance(p[i - 1], p[i]);
    lineRenderer->SetPositions(p);
    // The track's picture repeats every 5 units along it, mirrored across it.
    mate = &lineRenderer->GetMaterial();
    mate->SetTextureScale(fw::Material::kMainTex, {Real_Length / 5, -1});
    if (Head) Head->GetTransform().SetLocalPosition({});
    if (End) End->GetTransform().SetLocalPosition(p[13]);
}

void Car_Control::OnFirstFrame() {
    Trail_Radious = Trail ? 0.5f * Trail->StartWidth() : 0;
    Cur_Point_index = 1;
    // Half the line's width lifts the car from the line's centre to its upper edge. Every later
    // snap to a point adds the same lift.
    GetTransform().SetLocalPosition({0, Trail_Radious, 0});
    Cur_Direct = {1, 0, 0};
    Trail_Direct = Trail && Trail->PositionCount() > 1 ? UnitOr0(Trail->GetPosition(1)) : Vec3{};
    float L = 0;
    if (auto* parent = GetTransform().Parent())
        if (auto* line = parent->Owner().GetComponent<Trail_Line>()) L = line->Real_Length;
    if (Add_Speed > 0 && Max_Speed > 0) {
        float t = Max_Speed / Add_Speed;
        Complite_time = t + (L - (Add_Speed * t + 0.5f * Add_Speed * t * t)) / Max_Speed;
    }
}

void Car_Control::OnFrame() {
    float dt = GetWorld().FrameTime();
    if (Dev_Start_Key && fw::Input::GetKeyDown(fw::Key::I)) On_Enbale = true;
    // The model's heading eases toward the track's, even while the car stands. The cap at 1 keeps
    // a frame longer than 0.2 s from overshooting.
    Cur_Direct += (Trail_Direct - Cur_Direct) * std::min(5 * dt, 1.0f);
    if (Car_modle) Car_modle->SetRight(Cur_Direct);
    if (!On_Enbale || !Trail) return;
    Cur_Speed = fw::Clamp(Cur_Speed + Add_Speed * dt, 0, Max_Speed);
    fw::Transform& t = GetTransform();
    int last = Trail->PositionCount() - 1;
    if (Brake_Length > 0 && Cur_Point_index == last && Max_Speed > 0) {
        // An even deceleration from top speed to rest over the braking stretch: speed ~ the root of what is left.
        Vec3 end = Trail->GetPosition(last) + Vec3{0, Trail_Radious, 0};
        float left = fw::Distance(t.LocalPosition(), end);
        // With a braking stretch of 8 and 2 units left, the speed is capped at 14 * sqrt(0.25) =
        // 7. Arrive_Speed is the floor, because a cap falling to zero would leave the car creeping
        // without reaching the end.
        float braked = Max_Speed * std::sqrt(std::min(left / Brake_Length, 1.0f));
        Cur_Speed = std::min(Cur_Speed, std::max(braked, Arrive_Speed));
    }
    t.SetLocalPosition(t.LocalPosition() + Trail_Direct * (dt * Cur_Speed));
    if (Rool) Rool->RotateZ(-30 * Cur_Speed * dt);
    int count = Trail->PositionCount();
    if (Cur_Point_index >= count) return;
    Vec3 target = Trail->GetPosition(Cur_Point_index);
    // Only x is compared, so the track's points must run from left to right. Snapping to the point
    // drops any overshoot, which keeps the car on the line through the bends.
    if (t.LocalPosition().x >= target.x) {
        t.SetLocalPosition(target + Vec3{0, Trail_Radious, 0});
        if (Cur_Point_index >= count - 1) {
            // Stopping first means later frames return early and do not arrive again.
            On_Enbale = false;
            if (station) station->Arrive();
            if (m_city) m_city->Player_Attach();
            return;
        }
        Trail_Direct = UnitOr0(Trail->GetPosition(Cur_Point_index + 1) - target);
        ++Cur_Point_index;
    }
}

void Finale_Station::Arrive() {
    if (Arrived) return;
    Arrived = true;
    // Calmer motion keeps the cheer small: a third of the pennants, thrown less far, in one burst.
    bool calm = Temp_Data::Reduced_Motion();
    for (auto& p : Pennants) {
        if (!p) continue;
        auto& c = p->Config();
        if (calm) {
            // Integer division would turn a count of 1 or 2 into no pennants at all, hence the
            // minimum of 1.
            c.count = std::max(1, c.count / 3);
            c.speedMax = c.speedMin + 0.5f * (c.speedMax - c.speedMin);
        }
        p->Play();
    }
    // The bird's two calls, one after the other: a cheer from the one who made it.
    auto call = [](size_t which) {
        auto* a = Audio_Manager::Instance.Get();
        if (a && a->Audio_Table && which < a->Audio_Table->Cat_list.size())
            a->Play_audio_clip(a->Audio_Table->Cat_list[which].Auido_clip);
    };
    call(0);
    if (!calm) Invoke("Cheer", 0.22f, [call] { call(1); });
    if (!calm)
        Invoke("Second_Burst", 0.35f, [this] {
            for (auto& p : Pennants)
                if (p) p->Play();
        });
}

void M_City_Control::OnCreate() {
    // Player_Attach only starts the animation; Bird_Take_action runs when the animator raises the
    // event of this name, so the two names must stay equal.
    if (animator) animator->RegisterAnimationEvent("Bird_Take_action", *this, [this] { Bird_Take_action(); });
}

void M_City_Control::OnFirstFrame() {
    float w = BackGrpund_Manager::Instance ? BackGrpund_Manager::Instance->Screen_size : 17.78f;
    // Screen_size serves as the view's width at camera size 5. At size 8 the fallback 17.78
    // becomes about 28.4, so the camera stops 14.2 left of city_right and the view's right edge
    // meets it. Below, adding Camera_size puts the view's lower edge at this object's height.
    if (city_right) Camare_point.x = city_right->Position().x - (Camera_size / 5) * w * 0.5f;
    Camare_point.y = GetTransform().Position().y + Camera_size;
    // A missing layer still gets an entry, so both lists keep matching indexes.
    for (auto& b : back_spirte) back_start_pos.push_back(b ? b->LocalPosition() : Vec3{});
}

void M_City_Control::Player_Attach() {
    auto* g = Game_Manager::Instance.Get();
    if (g && g->Player && Player_set) g->Player->GetTransform().SetParent(Player_set.Get(), true);
    if (animator) animator->CrossFade("take_anim", 0, 0, 0);
}

void M_City_Control::Bird_Take_action() {
    // The starting positions below are the base of the whole move, so a repeated event must not
    // take them again.
    if (Bird_Take) return;
    Bird_Take = true;
    for (auto& o : Shown_On_Take)
        if (o) o->SetActive(true);
    auto* g = Game_Manager::Instance.Get();
    if (!g) return;
    // The normal follow has to stop, since Set_back_offset places the camera itself from here on.
    g->stop_follow = true;
    if (g->Camera_Root) Camera_orignal_pos = g->Camera_Root->Position();
    if (g->Player) Orignal.x = g->Player->GetTransform().Position().x;
    if (Target_point) all_distance = Target_point->Position().x - Orignal.x;
}

void M_City_Control::OnFrame() {
    if (!Bird_Take || !Target_point || all_distance == 0) return;
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->Player) return;
    float bx = g->Player->GetTransform().Position().x;
    // Progress runs from 0 at the bird's starting x to 1 at the target: from 100 to 120, a bird at
    // 110 gives 0.5. A zero distance was ruled out above because it divides here.
    Set_back_offset(1 - (Target_point->Position().x - bx) / all_distance);
}

void M_City_Control::Set_back_offset(float Value) {
    if (Value > 0.3f) {
        // The layers wait for the first 30% of the move, then slide to their local origin over the
        // rest: 0.65 gives (0.65 - 0.3) * 1.43 = 0.5.
        float a = fw::Clamp01((Value - offset) * offset_percent);
        for (size_t i = 0; i < back_spirte.size() && i < back_start_pos.size(); ++i)
            if (back_spirte[i]) back_spirte[i]->SetLocalPosition(back_start_pos[i] + (Vec3{} - back_start_pos[i]) * a);
    }
    // Value can pass 1 or fall below 0 with the bird, so the camera uses a clamped copy, while the
    // end test below reads the raw value.
    float b = fw::Clamp01(Value);
    auto* g = Game_Manager::Instance.Get();
    if (!g) return;
    if (g->Camera_Root) g->Camera_Root->SetPosition(Camera_orignal_pos + (Camare_point - Camera_orignal_pos) * b);
    g->Change_Camera_size(5 + b * (Camera_size - 5));
    if (Value >= 1) {
        g->Game_Over(true, true);
    }
}

/*
 * Turns a press near the rest point, a drag and a release into stretched bands, a previewed arc
 * and one throw. Each frame the launcher averages the band ends into Line_center, passes the
 * pointer to the bands while dragging, and after the release steps each swing until a band turns
 * and calls back through ower to throw. Band ends and Nomarl_point are relative to the band's own
 * object; shoot_point, mous_point and Line_center are in world units. OnFirstFrame has to run
 * first, because it sets the rest points and the owners.
 */
#include "game/launch/Shooter_Control.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Log.h"
#include "engine/ui/UI.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shoot_Item.h"
#include "game/run/Game_Manager.h"

using fw::Vec3;

namespace {
float PlanarDistance(Vec3 a, Vec3 b) {
    return fw::Distance(a.XY(), b.XY());
}
fw::Camera* MainCamera() {
    if (auto* g = Game_Manager::Instance.Get())
        if (auto* c = g->MainCamera()) return c;
    return fw::Camera::Main();
}
// The depth that ScreenToWorld returns is replaced by z. Without a camera the raw screen position
// is used as world units.
Vec3 ScreenPointerToWorld(float z) {
    fw::Vec2 s = fw::Input::MousePosition();
    fw::Camera* cam = MainCamera();
    Vec3 w = cam ? cam->ScreenToWorld({s.x, s.y, -10}) : Vec3{s.x, s.y, 0};
    return {w.x, w.y, z};
}
}  // namespace

// --- band --------------------------------------------------------------------------------------------------

Vec3 Line_Control::End() const {
    return Push_Line ? Push_Line->GetPosition(1) : Vec3{};
}
void Line_Control::SetEnd(Vec3 p) {
    if (Push_Line) Push_Line->SetPosition(1, p);
}
Vec3 Line_Control::EndWorld() const {
    return GetTransform().Position() + End();
}

void Line_Control::Set_Normal_Point(Vec3 World_point) {
    Nomarl_point = World_point - GetTransform().Position();
    if (Push_Line && Push_Line->PositionCount() < 2) Push_Line->SetPositionCount(2);
    SetEnd(Nomarl_point);
}

// `point` is relative to the band's object. Cur_Lenght keeps the unlimited stretch while the drawn
// end stops at Max_Lenght: a drag 2.0 from rest with a limit of 1.6 stores 2.0 and draws 1.6.
void Line_Control::Set_Point(Vec3 point) {
    Push_point = point;
    Push_State = true;
    Cur_Lenght = fw::Distance(point, Nomarl_point);
    if (Cur_Lenght >= Max_Lenght) {
        Vec3 d = point - Nomarl_point;
        float len = d.Length();
        Vec3 dir = len < 0.00001f ? Vec3{} : d / len;
        point = Nomarl_point + dir * Max_Lenght;
    }
    SetEnd(point);
}

void Line_Control::Pull_Trigger() {
    if (!Push_State) return;
    Push_State = false;
    Pull_State = true;
    Vec3 p = End();
    // Set before SwingTarget is called, which builds on it: an end released 1.6 from rest gets a
    // target 2.4 ahead, 0.8 beyond rest.
    Base_Velocity = Cur_Velocity = Nomarl_point - p;
    Max_Back_Length = fw::Distance(p, SwingTarget());
}

float Line_Control::Run_Before_Throw(float swing, float frameTime) {
    // The end runs straight at its target, 1.5 swing vectors away, 5 swing vectors a second; it turns (and
    // throws) at the start of the first frame that finds it within 0.1 of the target or about to pass it.
    float step = 5 * swing * frameTime, left = 1.5f * swing;
    // With no frame time the loop below would never end. For a swing of 1.6 and frames of 1/60 s,
    // left starts at 2.4 and a step is 0.133, so 18 steps reach the target and the result is 2.4.
    if (step <= 0) return 0;
    while (left > 0.1f && left >= step * kPassing) left -= step;
    return 1.5f * swing - left;
}

// Moves the end by one frame. After each turn the new swing is about half the last one (1.6, 0.8,
// 0.4), which is how the band settles. Run_Before_Throw repeats this turning rule for the preview,
// so the two have to change together.
void Line_Control::Pull_Action() {
    Vec3 p = End();
    Cur_Lenght = fw::Distance(p, SwingTarget());
    Vec3 step = Base_Velocity * (5 * GetWorld().FrameTime());
    bool turn = Cur_Lenght <= 0.1f;
    if (!turn) {
        // A long swing can carry the end past its target within one frame; the band turns where it passes. A
        // step that ends on the target is no passing: the end arrives there and turns in the next frame.
        Vec3 toTarget = SwingTarget() - p;
        float s2 = step.SqrLength();
        if (s2 > 0) {
            // The share of this step at which the end comes nearest the target; a negative value
            // means the target lies behind.
            float u = fw::Dot(toTarget, step) / s2;
            if (u >= 0 && u < kPassing && fw::Distance(p + step * u, SwingTarget()) <= 0.1f) {
                p = p + step * u;
                turn = true;
            }
        }
    }
    if (turn) {
        // Comes before Base_Velocity is replaced, since the throw needs the swing just finished.
        // Shoot_Birde lets only the first turn throw.
        if (ower && ower->on_Pull && !ower->Shoot_Birde) ower->Pull_Action(Base_Velocity, 5.0f);
        onback = true;
        Base_Velocity = Nomarl_point - p;
        Max_Back_Length = fw::Distance(p, SwingTarget());
        step = Base_Velocity * (5 * GetWorld().FrameTime());
    }
    SetEnd(p + step);
    // One band with a swing under 0.01 ends the springing for the whole launcher. The throw above
    // comes first, so even a release with almost no pull throws.
    if (ower && ower->on_Pull && Base_Velocity.Length() < 0.01f) ower->on_Pull = false;
}

// --- slingshot ---------------------------------------------------------------------------------------------

Vec3 Shooter_Control::PointerToWorld(float z) const {
    return ScreenPointerToWorld(z);
}

bool Shooter_Control::PressedAnywhereThisFrame() const {
    // Paused, a press belongs to the settings panel and the launcher stands still.
    return fw::Input::GetMouseButtonDown(0) && GetWorld().TimeScale() > 0;
}

bool Shooter_Control::PressedThisFrame() const {
    return PressedAnywhereThisFrame() && !fw::UI::PressStartedOnUI();
}

const char* Shooter_Control::State() const {
    // Springing lasts beyond the throw, until the bands have settled, so on_Pull is tested before
    // Shoot_Birde.
    if (Click_down) return "dragging";
    if (on_Pull) return "springing";
    return Shoot_Birde ? "settled" : "waiting";
}

void Shooter_Control::OnFirstFrame() {
    if (shoot_root) shoot_point = shoot_root->GetTransform().Position();
    for (auto& b : line_Controls) {
        if (!b) continue;
        b->Set_Normal_Point(shoot_point);
        b->ower = this;
        b->Max_Back_Length = Max_Pull_Length;
    }
}

void Shooter_Control::OnFrame() {
    Vec3 sum{};
    int n = 0;
    for (auto& b : line_Controls)
        if (b) {
            sum += b->EndWorld();
            ++n;
        }
    // Taken before this frame's drag or swing moves the ends, so the preview, the throw and the
    // bird's seat use the ends as the last frame left them.
    Line_center = n ? sum / float(n) : sum;
    if (Bullet_slot) Bullet_slot->GetTransform().SetPosition(Line_center);

    if (!Shoot_Birde && !on_Pull && PressedThisFrame()) {
        mous_point = PointerToWorld(shoot_point.z);
        if (PlanarDistance(shoot_point, mous_point) < 1.0f) {
            PlayEffect(Audio_Type::场景, "弹弓-瞄准拉伸");
            Click_down = true;
        }
    }
    // Runs before the release check: a press and release within one frame still reaches Set_Point,
    // without which Pull_Trigger would do nothing.
    Control_Line();
    bool springBack = on_Pull;
    if (!springBack && Click_down && fw::Input::GetMouseButtonUp(0)) {
        Click_down = false;
        PlayEffect(Audio_Type::场景, "弹弓-发射");
        if (shoot_line) shoot_line->SetPositionCount(0);
        fw::Log::Info("GetMouseButtonUp");
        for (auto& b : line_Controls)
            if (b) b->Pull_Trigger();
        on_Pull = true;
        // Has to be saved before the bands swing, because Line_Control::Pull_Action reuses
        // Cur_Lenght for the distance to its target.
        if (!line_Controls.empty() && line_Controls[0])
            Cur_Pull_Length = fw::Clamp(line_Controls[0]->Cur_Lenght, 0, Max_Pull_Length);
        springBack = true;
    }
    if (springBack) {
        for (auto& b : line_Controls)
            if (b) b->Pull_Action();
        if (PlanarDistance(shoot_point, Line_center) < 0.1f)
            if (auto* bg = BackGrpund_Manager::Instance.Get()) bg->Enbale_Background();
    }
    if (!Shoot_Birde && Bird) Bird->GetTransform().SetPosition(Line_center);
}

void Shooter_Control::Control_Line() {
    if (!Click_down || on_Pull) return;
    if (Bullet_slot) Bullet_slot->GetTransform().SetRight(shoot_point - Line_center);
    mous_point = PointerToWorld(shoot_point.z);
    for (auto& b : line_Controls)
        if (b) b->Set_Point(mous_point - b->GetTransform().Position());
    // The factor 5 matches the one Line_Control::Pull_Action hands to the throw; if they differed,
    // the preview would show another arc.
    Update_Shoot_Line((shoot_point - Line_center) * 5.0f);
}

void Shooter_Control::Update_Shoot_Line(Vec3 v) {
    if (Bird) Bird->Update_Modle_Rotate(v);
    shoot_velocity = v;
    if (!shoot_line) return;
    shoot_line->SetPositionCount(11);
    shoot_line->GetTransform().SetPosition(Line_center);
    // From the pouch to where the front band lets go, about half a pull beyond the rest point, then the flight
    // that the throw's impulse (`v`) and this pull's share of the flight time give the projectile.
    Vec3 pull = shoot_point - Line_center;
    float swing = pull.Length();
    Vec3 p1 =
        swing > 0 ? pull * (Line_Control::Run_Before_Throw(swing, PlanningFrameTime(GetWorld())) / swing) : Vec3{};
    shoot_line->SetPosition(1, p1);
    const Line_Control* first = line_Controls.empty() ? nullptr : line_Controls[0].Get();
    // With a full pull of 1.6, a stretch of 1.2 gives 0.75.
    float share = first ? ShareOf(first->Cur_Lenght) : 0;
    std::vector<Vec3> path = Bird ? Bird->Predict_Flight(v.XY(), share, 9, 0.1f, true) : std::vector<Vec3>(9);
    for (int i = 2; i <= 10; ++i) shoot_line->SetPosition(i, p1 + path[size_t(i - 2)]);
}

void Shooter_Control::Pull_Action(Vec3 shoot_direct, float velocity) {
    if (Shoot_Birde) return;
    // Set before Bird is checked, so a launcher without a projectile also counts as used and takes
    // no further press.
    Shoot_Birde = true;
    if (!Bird) return;
    // The bands' average before this frame's step, the same point that Run_Before_Throw measures
    // for the preview.
    Bird->GetTransform().SetPosition(Line_center);
    if (Bird->rb) {
        Bird->rb->SetGravityScale(1);
        Bird->rb->AddImpulse({shoot_direct.x * velocity, shoot_direct.y * velocity});
    }
    auto* g = Game_Manager::Instance.Get();
    if (g && g->Player && g->Player->trail_Shoot) g->Player->trail_Shoot->SetEmitting(true);
    if (g) g->Set_Camera_Follow_Target(&Bird->GetTransform());
    Bird->Enbale_Collider_trigger(3, ShareOf(Cur_Pull_Length));
}

// --- joint line --------------------------------------------------------------------------------------------

void joint_line::OnFrame() {
    if (fw::Input::GetMouseButton(0)) {
        mous_point = ScreenPointerToWorld(GetTransform().Position().z);
        if (target) target->SetPosition(mous_point);
    }
    if (lineRenderer && target) {
        if (lineRenderer->PositionCount() < 2) lineRenderer->SetPositionCount(2);
        // Line points are relative to this object, so the target's world position is converted
        // first.
        lineRenderer->SetPosition(1, target->Position() - GetTransform().Position());
    }
}

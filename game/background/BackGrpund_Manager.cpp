#include "game/background/BackGrpund_Manager.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shooter_Control.h"
#include "game/launch/Shoot_Item.h"
#include "game/run/Game_Manager.h"

using fw::Vec3;

namespace {
// How far the strongest camera shake of the run (obstacle hits, 0.3) carries the camera from the rig.
constexpr float kShakeReach = 0.3f;
}  // namespace

// --- clouds ------------------------------------------------------------------------------------------------

void Cloud_Contriol::OnFirstFrame() {
    // An empty slot still gets an entry, so that cloud_start_pos keeps the same indices as cloud.
    for (auto& c : cloud) cloud_start_pos.push_back(c ? c->GetTransform().LocalPosition() : Vec3{});
}

void Cloud_Contriol::OnFrame() {
    float step = Move_speed * GetWorld().FrameTime();
    for (auto& c : cloud) {
        if (!c) continue;
        fw::Transform& t = c->GetTransform();
        t.SetLocalPosition(t.LocalPosition() - t.Right() * step);
    }
}

void Cloud_Contriol::Rest_Cloud() {
    // The second bound covers a call before OnFirstFrame has recorded the start positions.
    for (size_t i = 0; i < cloud.size() && i < cloud_start_pos.size(); ++i)
        if (cloud[i]) cloud[i]->GetTransform().SetLocalPosition(cloud_start_pos[i]);
}

// --- measurement -------------------------------------------------------------------------------------------

void BackGrpund_Manager::OnFirstFrame() {
    Measure(nullptr);
}

void BackGrpund_Manager::Measure(fw::Camera* camera) {
    auto* g = Game_Manager::Instance.Get();
    if (!camera && g) camera = g->MainCamera();
    if (!camera) camera = fw::Camera::Main();
    if (!camera) return;
    float w = float(camera->PixelWidth()), h = float(camera->PixelHeight());
    // A tall window would show under a second of the way ahead: the view zooms out to keep the look-ahead, and
    // the field keeps the height the authored view gives it (its edges, where the bird is lost, stay where
    // they are), with bands over what lies beyond.
    float authored = camera->OrthographicSize();
    float fit = 1;
    if (Min_Half_Width > 0 && h > 0 && authored * w / h < Min_Half_Width) {
        fit = Min_Half_Width / (authored * w / h);
        camera->SetOrthographicSize(authored * fit);
    }
    if (g) g->View_Scale = fit;
    Screen_size = camera->ScreenToWorld({w, 0, 0}).x - camera->ScreenToWorld({0, 0, 0}).x;
    Screen_Height = 0.5f * (camera->ScreenToWorld({0, h, 0}).y - camera->ScreenToWorld({0, 0, 0}).y) / fit;
    viewFit_ = fit;
    Place_Bands(camera);
    if (g && g->Camera_back) {
        // The backdrop stretches with the screen's pixel width; where that leaves it narrower or lower than the
        // view (a short window, a phone at a low pixel ratio), it stretches as far as the view and a camera shake
        // reach, so no bare band ever shows at its sides.
        Vec3 base{w / 1920.0f, 1, 1};
        if (auto* s = g->Camera_back->GetComponent<fw::SpriteRenderer>()) {
            fw::Rect b = s->Bounds();
            fw::Log::Info(fw::FormatVec(b.width, b.height, 0));
            fw::Vec2 size = s->SpriteSize();
            if (size.x > 0) base.x = std::max(base.x, (Screen_size + 2 * kShakeReach) / size.x);
            if (size.y > 0) base.y = std::max(base.y, (2 * Screen_Height + 2 * kShakeReach) / size.y);
        }
        g->camera_back_size_base = base;
        g->Camera_back->SetLocalScale(g->camera_back_size_base);
    }
    auto width = [](fw::SpriteRenderer* s) { return s ? s->Bounds().width : 0.0f; };
    Shor_wight = !Shor_Back_list.empty() && Shor_Back_list[0] ? width(Shor_Back_list[0]->sprtie.Get()) : 0;
    Middle_wight = !Middle_Back_list.empty() && Middle_Back_list[0] ? width(Middle_Back_list[0]->sprtie.Get()) : 0;
    Far_wight = !Far_Back_list.empty() ? width(Far_Back_list[0].Get()) : 0;
    Shor_Hide_distacne = Shor_Back_list.empty() ? 0 : 0.5f * Screen_size + 0.5f * Shor_wight;
    Middle_Hide_distacne = Middle_Back_list.empty() ? 0 : 0.5f * Screen_size + 0.5f * Middle_wight;
    Far_Hide_distacne = Far_Back_list.empty() ? 0 : 0.5f * Screen_size + 0.5f * Far_wight;
}

void BackGrpund_Manager::Place_Bands(fw::Camera* camera) {
    for (auto [band, side] : {std::pair{&Band_Top, 1.0f}, std::pair{&Band_Bottom, -1.0f}}) {
        if (!*band) continue;
        if ((*band)->Owner().ActiveSelf() != (viewFit_ > 1)) (*band)->Owner().SetActive(viewFit_ > 1);
        fw::Vec2 size = (*band)->SpriteSize();
        if (viewFit_ <= 1 || !camera || size.x <= 0 || size.y <= 0) continue;
        // The field is the authored share of the view (the finale's zoom widens both alike); each band runs from
        // its edge to beyond the view's, as wide as the view, a shake's reach more each way.
        float visible = camera->OrthographicSize(), field = visible / viewFit_;
        float wide = 2 * visible * float(camera->PixelWidth()) / std::max(1.0f, float(camera->PixelHeight()));
        fw::Transform& t = (*band)->GetTransform();
        t.SetLocalPosition({0, side * field, 10});
        t.SetLocalScale({(wide + 2 * kShakeReach) / size.x, side * (visible - field + 2 * kShakeReach) / size.y, 1});
    }
}

void BackGrpund_Manager::Set_Player_point() {
    if (auto* g = Game_Manager::Instance.Get(); g && g->Player) Follow_Y_Target = &g->Player->GetTransform();
}

// --- parallax ----------------------------------------------------------------------------------------------

void BackGrpund_Manager::Enbale_Background() {
    if (on_enbale) return;
    on_enbale = true;
    auto* g = Game_Manager::Instance.Get();
    if (!g) return;
    Follow_X_Target = g->Camera_Root;
    if (g->Cur_shoot && g->Cur_shoot->Bird) Follow_Y_Target = &g->Cur_shoot->Bird->GetTransform();
    // Starting on the rig, with the bird's present position remembered, keeps the first AfterFrame
    // from seeing the whole distance to them as one frame's movement.
    if (Follow_X_Target) GetTransform().SetPosition(Follow_X_Target->DrawnPosition());
    if (Follow_Y_Target) Last_Player_pos = Follow_Y_Target->DrawnPosition();
    for (auto& s : Shor_Back_list)
        if (s) s->Move_speed = Shor_Horizontal_precent * 0.5f;
    for (auto& s : Middle_Back_list)
        if (s) s->Move_speed = middle_Horizontal_precent * 0.5f;
}

void BackGrpund_Manager::AfterFrame() {
    // The finale's zoom widens the field with the view.
    if (viewFit_ > 1)
        if (auto* g = Game_Manager::Instance.Get()) Place_Bands(g->MainCamera());
    if (!Follow_X_Target) return;
    // The scenery exists for the eye: it follows the rig and the bird where they are drawn.
    target_point = Follow_X_Target->DrawnPosition();
    Offset_value.x = GetTransform().Position().x - target_point.x;
    Vec3 yPos = Follow_Y_Target ? Follow_Y_Target->DrawnPosition() : Last_Player_pos;
    Offset_value.y = Last_Player_pos.y - yPos.y;
    Offset_value.z = 0;
    Last_Player_pos = yPos;
    GetTransform().SetPosition(target_point + Vec3{0, 0, 10});
    Shor_Back_speed.x = Offset_value.x * Shor_Horizontal_precent;
    middle_Back_speed.x = Offset_value.x * middle_Horizontal_precent;
    far_Back_speed.x = Offset_value.x * far_Horizontal_precent;
    float sv = Shor_Verticel_precent, mv = middle_Verticel_precent, fv = far_Verticel_precent;
    auto* g = Game_Manager::Instance.Get();
    if (!(g && g->On_Car_State)) {
        float hgt = yPos.y;
        float t = 0;
        if (Screen_Height != 0) t = hgt > 0 ? fw::Clamp01(hgt / Screen_Height) : fw::Clamp01(hgt / -Screen_Height);
        sv *= 1 - t;
        mv *= 1 - t;
        fv *= 1 - t;
    }
    Shor_Back_speed.y = sv * Offset_value.y * 0.5f;
    middle_Back_speed.y = mv * Offset_value.y * 0.5f;
    far_Back_speed.y = fv * Offset_value.y * 0.5f;
    Shor_Back_speed.z = middle_Back_speed.z = far_Back_speed.z = 0;
    Move_Back_Ground();
}

namespace {
// Shifts one layer and moves at most one strip that left the view on the left to the right end of its row.
template <class Strip, class Visit>
void MoveLayer(std::vector<fw::Ref<Strip>>& strips, Vec3 speed, float hide, float width, Visit onRecycle) {
    for (auto& s : strips)
        if (s) s->GetTransform().Translate(speed);
    for (auto& s : strips) {
        if (!s) continue;
        fw::Transform& t = s->GetTransform();
        if (t.LocalPosition().x < -hide) {
            // The right end is searched for after the whole row has shifted, so the spacing stays
            // exact. With hide 25 and width 30, strips at -25.5, 4.5 and 34.5 send the first one
            // to 64.5.
            float maxX = -1e30f;
            for (auto& o : strips)
                if (o) maxX = std::max(maxX, o->GetTransform().LocalPosition().x);
            Vec3 l = t.LocalPosition();
            t.SetLocalPosition({maxX + width, l.y, l.z});
            onRecycle(*s);
            break;
        }
    }
}
}  // namespace

void BackGrpund_Manager::Move_Back_Ground() {
    // Clouds have drifted away from their places by the time a strip is recycled; resetting them
    // here happens while the strip is out of view. The Far row holds plain sprites and has nothing
    // to reset.
    MoveLayer(Shor_Back_list, Shor_Back_speed, Shor_Hide_distacne, Shor_wight,
              [](Cloud_Contriol& c) { c.Rest_Cloud(); });
    MoveLayer(Middle_Back_list, middle_Back_speed, Middle_Hide_distacne, Middle_wight,
              [](Cloud_Contriol& c) { c.Rest_Cloud(); });
    MoveLayer(Far_Back_list, far_Back_speed, Far_Hide_distacne, Far_wight, [](fw::SpriteRenderer&) {});
}

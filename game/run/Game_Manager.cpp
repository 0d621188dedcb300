#include "game/run/Game_Manager.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Log.h"
#include "engine/tween/Tween.h"
#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/ObstacleManager.h"
#include "game/launch/Finale.h"
#include "game/launch/Shooter_Control.h"
#include "game/launch/Shoot_Item.h"

#include "game/run/Collider_Control.h"
#include "game/run/Temp_Data.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/UImanager.h"

using fw::Vec3;

// NaN has to be caught first, because clamp would let it through and casting it to int is
// undefined. The cast drops the fraction: 12.9 gives 12, -3.7 gives -3, and 1e12 is held at
// 2147483520.
int WholeScore(float score) {
    if (std::isnan(score)) return 0;
    // Both ends are exact floats; the cast of what lies between them is defined.
    constexpr float lo = -2147483648.0f, hi = 2147483520.0f;
    return int(std::clamp(score, lo, hi));
}

// Searched afresh on each call and null when there is no rig or no camera under it, so callers
// test the result.
fw::Camera* Game_Manager::MainCamera() const {
    if (!Camera_Root) return nullptr;
    return Camera_Root->Owner().GetComponentInChildren<fw::Camera>(true);
}

// The bird stays inactive until Set_Player_Equipment switches it on. Its transform is the obstacle
// manager's first target; Set_Camera_Follow_Target replaces it later.
void Game_Manager::OnFirstFrame() {
    GetWorld().SetFrameRateCap(60);
    if (read_panel) read_panel->Owner().SetActive(true);
    if (Player) Player->Owner().SetActive(false);
    if (obstacleManager && Player) obstacleManager->Inite_Obastacle(&Player->GetTransform());
}

void Game_Manager::Set_Player_Equipment(PlayerSkinType skin, PlayerWeaponryType weapon, int shoot_index) {
    if (shoot_index < 0 || size_t(shoot_index) >= Shoot_list.size() || !Shoot_list[size_t(shoot_index)]) {
        fw::Log::Error("Set_Player_Equipment: no launcher " + std::to_string(shoot_index));
        return;
    }
    Vec3 at = shoot_pos ? shoot_pos->Position() : Vec3{};
    Cur_shoot = &GetWorld().Instantiate(*Shoot_list[size_t(shoot_index)], at, fw::Quat::Identity());
    Cur_shoot->GetTransform().SetPosition(at);
    launcher_ = shoot_index;
    if (!Player) return;
    Player->SkinType = skin;
    Player->WeaponryType = weapon;
    Player->InitializeData();
    Player->Owner().SetActive(true);
    if (Cur_shoot->Bird) Player->GetTransform().SetParent(&Cur_shoot->Bird->GetTransform(), true);
    Player->GetTransform().SetLocalPosition({0, 0, 0});
}

void Game_Manager::Awake_Player(Vec3 pos, fw::Quat rotate) {
    if (!Player) return;
    handedOver_ = true;
    fw::Transform& t = Player->GetTransform();
    t.SetParent(nullptr, true);
    t.SetPosition(pos);
    t.SetRotation(rotate);
    if (auto* m = Player->GetComponent<PlayerStateMachine>()) m->SwitchState<PlayerRiseState>();
    // The bird calls out as it takes wing on its own: the moment the run becomes the player's.
    if (auto* a = Audio_Manager::Instance.Get()) a->Player_Random_Cat(0);
}

void Game_Manager::OnFrame() {
    // The course counts from the launcher; the development scene has none and counts from the launch position.
    const fw::Transform* origin = Cur_shoot ? &Cur_shoot->GetTransform() : nullptr;
    if (!origin && Player && Player->IsTest) origin = shoot_pos.Get();
    if (!origin) return;
    float dt = GetWorld().FrameTime();
    Check_Missed_Car();
    // Flight pays while the run goes on: not past its end (a bird that missed the car flies on over empty sky).
    if (on_fly && Ended.empty()) {
        scend_colock += dt;
        if (scend_colock >= 1.0f) {
            scend_colock = 0;
            Add_Score(float(Fly_Score), true);
        }
    }
    // An estimate of no time or less (odd car tuning) would pay without end or take points away: pay nothing.
    if (On_Car_State && car_control && car_control->On_Enbale && car_control->Complite_time > 0)
        Add_Score(float(Take_car_score) / car_control->Complite_time * dt, false);
    if (Camera_Root) Cur_Fly_Length = Camera_Root->Position().x - origin->Position().x;
    if (!On_Spaw_trail && Cur_Fly_Length >= Max_Length - 40) {
        On_Spaw_trail = true;
        if (Trail_Prefab) {
            Trail_Line& track = GetWorld().Instantiate(*Trail_Prefab, Vec3{Max_Length, 0, 0}, fw::Quat::Identity());
            car_control = track.car;
        }
        if (auto* om = ObstacleManager::Instance.Get()) om->Stop_spawn = true;
        // The last stretch and the ride into the city get the tenser tune, until the end panel.
        if (auto* a = Audio_Manager::Instance.Get()) a->Player_Boss_bgm();
    }
}

void Game_Manager::Check_Missed_Car() {
    if (!Ended.empty() || On_Car_State || !Player || Player->On_Dead) return;
    fw::Transform& bird = Player->GetTransform();
    // Seated on a launcher or in the car the bird has a parent; only a flying bird can miss the car.
    if (bird.Parent() || !Player->Owner().ActiveInHierarchy()) return;
    if (bird.Position().x <= Max_Length + kMissedCarMargin) return;
    fw::Log::Info("missed the car");
    Name_End("missed-car");
    Game_Over(false, true);
}

void Game_Manager::AfterFrame() {
    if (!Camera_Followe_Target || stop_follow || !Camera_Root) return;
    // Limits where the view may go: a target at (1, 5) puts the rig at (4, 2), or at (4, 5) in the
    // car state, where height is followed freely.
    auto follow = [this](Vec3 p) {
        float y = On_Car_State ? p.y : fw::Clamp(p.y, -2, 2);
        return Vec3{fw::Clamp(p.x, 4, 999), y, p.z};
    };
    Camera_Root->SetPosition(follow(Camera_Followe_Target->Position()));
    // The camera shows the target where it is drawn (between physics steps), so the view moves evenly every frame.
    Camera_Root->SetDrawnPosition(follow(Camera_Followe_Target->DrawnPosition()));
    // Eases a sideways offset of the camera inside the rig back to the centre, closing about a
    // sixtieth of the gap per frame at 60 frames a second. Depth moves toward -10 only while x or
    // y is off.
    if (fw::Camera* cam = MainCamera()) {
        fw::Transform& ct = cam->GetTransform();
        Vec3 l = ct.LocalPosition();
        if (l.x != 0 || l.y != 0) {
            // The clamp keeps a frame longer than a second from overshooting the centre.
            float t = fw::Clamp01(GetWorld().FrameTime());
            ct.SetLocalPosition(fw::Lerp(l, Vec3{0, 0, -10}, t));
        }
    }
}

void Game_Manager::Change_Camera_size(float value) {
    if (fw::Camera* cam = MainCamera()) cam->SetOrthographicSize(value * View_Scale);
    if (Camera_back) Camera_back->SetLocalScale(camera_back_size_base * (value / 5));
}

// The camera and the obstacle manager must follow the same target, so both change here. Null keeps
// the old one.
void Game_Manager::Set_Camera_Follow_Target(fw::Transform* target) {
    if (!target) return;
    Camera_Followe_Target = target;
    if (obstacleManager) obstacleManager->Set_Player_Target(target);
}

void Game_Manager::Shack_Camear(float power, float Duration) {
    fw::Camera* cam = MainCamera();
    if (!cam) return;
    auto& tweens = fw::EnsureTweens(GetWorld());
    // A shake still running is finished first, so that two never move the camera at once.
    tweens.Complete(cam->GetTransform());
    // Reduced motion weakens the shake but keeps its length: a power of 0.5 becomes 0.05.
    if (Temp_Data::Reduced_Motion()) power *= Temp_Data::Reduced_Shake;
    tweens.ShakePosition(cam->GetTransform(), Duration, power, 10, 90, true, true);
}

void Game_Manager::Game_Over(bool is_wine, bool delay) {
    // A run ends once: later calls (the city asks every frame once its move is done, paused frames included) would
    // only pile up delayed ends.
    if (_endCalled) return;
    _endCalled = true;
    Name_End(is_wine ? "win" : "death");
    if (delay) {
        StartRoutine(delay_over(is_wine));
    } else if (auto* ui = UImanager::Instance.Get()) {
        ui->Open_Over_panel(is_wine);
    }
}

void Game_Manager::Name_End(const char* how, std::string cause) {
    if (!Ended.empty()) return;
    Ended = how;
    End_Cause = std::move(cause);
}

std::string Game_Manager::End_Reason() const {
    if (Ended != "death") return Ended;
    return End_Cause == "top edge" || End_Cause == "bottom edge" ? "edge" : "obstacle";
}

fw::Routine Game_Manager::delay_over(bool is_wine) {
    co_await fw::Wait(1.5f);
    // The UI is looked up after the wait, since it may have gone in the meantime.
    if (auto* ui = UImanager::Instance.Get()) ui->Open_Over_panel(is_wine);
}

// Cur_Scroe keeps the fractions, while the label and last_score hold whole points. A car worth 100
// over 5 seconds adds about 0.33 per frame at 60 frames a second, so the label changes roughly
// every third frame.
void Game_Manager::Add_Score(float Value, bool is_lerp) {
    Cur_Scroe += Value;
    int n = WholeScore(Cur_Scroe);
    if (n == last_score) return;
    auto* ui = UImanager::Instance.Get();
    fw::Text* label = ui ? ui->Scroe_txt.Get() : nullptr;
    if (label) {
        if (is_lerp) {
            auto& tweens = fw::EnsureTweens(GetWorld());
            // Ends the count still running, so that two counts do not write to one label.
            tweens.Complete(*label);
            tweens.Count(*label, last_score, n, 0.3f);
        } else {
            label->SetText(std::to_string(n));
        }
    }
    // Moves on even without a label, so LastScore stays right when there is no UI.
    last_score = n;
}

// Needs the car that OnFrame takes from the finale track, so a call before that does nothing.
// Enabling the car comes last, once the bird is seated; OnFrame pays for the ride only with this
// flag and On_Car_State both set.
void Game_Manager::Set_Car() {
    if (!Player || !car_control) return;
    fw::Transform& t = Player->GetTransform();
    if (car_control->Player_Set) t.SetParent(car_control->Player_Set.Get(), true);
    t.SetLocalPosition({0, 0, 0});
    if (Player->Modle) Player->Modle->SetLocalRotation(fw::Quat::Identity());
    car_control->On_Enbale = true;
}

void Game_Manager::Set_Un_attack(bool value) {
    if (!Player) return;
    if (auto* c = Player->GetComponent<Collider_Control>()) c->Un_dead = value;
}

// Buttons and bird are handled apart, so either may be absent. False takes both items away from
// the bird, and true grants both.
void Game_Manager::Set_Un_skill(bool value) {
    if (auto* ui = UImanager::Instance.Get()) {
        if (ui->Komin_light_btn) ui->Komin_light_btn->SetActive(value);
        if (ui->li_ren_lei_btn) ui->li_ren_lei_btn->SetActive(value);
    }
    if (Player) {
        Player->Had_Item_孔明灯 = value;
        Player->Had_Item_离人泪 = value;
        Player->Un_skill_item = value;
    }
}

// The run's hub: loadout, handover of the bird, score, distance, camera rig, finale trigger and delayed end.
#pragma once

#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/bird/PlayerTypes.h"
#include "game/core/SigleManger.h"

class PlayerDataController;
class ObstacleManager;
class Shooter_Control;
class Koming_light_control;
class ReadyPanel;
class Car_Control;
class Trail_Line;

// A score's integer part (toward zero), within the range of an int; a score that is not a number counts as 0.
int WholeScore(float score);

class Game_Manager : public SigleManger_Mono<Game_Manager> {
    FW_COMPONENT(Game_Manager)
    Game_Manager() = default;

    fw::Ref<fw::Transform> Camera_Followe_Target;
    fw::Ref<PlayerDataController> Player;
    fw::Ref<ObstacleManager> obstacleManager;
    std::vector<fw::Ref<Shooter_Control>> Shoot_list;
    fw::Ref<Shooter_Control> Cur_shoot;
    fw::Ref<fw::Transform> shoot_pos;
    bool stop_follow = false;
    fw::Ref<fw::Transform> Camera_Root;
    float Max_Length = 300;
    float Cur_Fly_Length = 0;
    fw::Ref<Koming_light_control> koming_prefab;
    float Cur_Scroe = 0;
    fw::Ref<fw::Transform> Camera_back;
    fw::Vec3 camera_back_size_base{1, 1, 1};
    // How far a tall window's view is zoomed out beyond the authored one (1: not at all); camera sizes the run
    // sets are multiplied by it.
    float View_Scale = 1;
    fw::Ref<ReadyPanel> read_panel;
    fw::Ref<Car_Control> car_control;
    fw::Ref<Trail_Line> Trail_Prefab;
    bool On_Car_State = false;
    bool On_Spaw_trail = false;
    bool on_fly = false;
    int Get_item_score = 10;
    int Fly_Score = 10;
    int hit_obstac_score = 20;
    int Take_car_score = 100;
    fw::Ref<fw::Text> fpsText;
    // How the run ended, empty while it runs: "win", "death" (End_Cause: the obstacle kind, "top edge" or
    // "bottom edge"), "projectile-lost" or "missed-car". The first end named holds.
    std::string Ended;
    std::string End_Cause;
    // The lethal part the bird touched, when an obstacle killed it.
    fw::Ref<fw::Collider2D> Killer;
    // A bird this far past the car's start without having boarded it has missed the car.
    static constexpr float kMissedCarMargin = 3;

    void OnFirstFrame() override;
    void OnFrame() override;
    void AfterFrame() override;

    void Set_Player_Equipment(PlayerSkinType skin, PlayerWeaponryType weapon, int shoot_index);
    void Awake_Player(fw::Vec3 pos, fw::Quat rotate);
    void Set_Camera_Follow_Target(fw::Transform* target);
    void Shack_Camear(float power, float Duration);
    void Game_Over(bool is_wine, bool delay);
    // Names how the run ends (see Ended), for the end that follows; a later name is ignored.
    void Name_End(const char* how, std::string cause = "");
    // The end panel's reason for the end: "" while the run goes on, then "win", "obstacle", "edge",
    // "projectile-lost" or "missed-car".
    std::string End_Reason() const;
    void Change_Camera_size(float value);
    void Set_Car();
    void Add_Score(float Value, bool is_lerp);
    void Set_Un_attack(bool value);
    void Set_Un_skill(bool value);

    // The main camera: the first camera among the rig's children.
    fw::Camera* MainCamera() const;
    int LastScore() const { return last_score; }
    float FlightClock() const { return scend_colock; }
    // The bird has been handed over from the projectile; the run has ended (Game_Over was called).
    bool Handed_Over() const { return handedOver_; }
    bool Over() const { return _endCalled; }
    // The loadout number of the launcher built for this run (-1 before the loadout is confirmed).
    int Launcher_Index() const { return launcher_; }

  private:
    fw::Routine delay_over(bool is_wine);
    void Check_Missed_Car();

    float scend_colock = 0;
    int last_score = 0;
    bool _endCalled = false;
    bool handedOver_ = false;
    int launcher_ = -1;
    [[maybe_unused]] float deltaTime = 0;
};

// The game's scenes: "MainMenu", the run "Test_Game", and "Flight_Test", where the bird flies from where it
// stands under a following camera (for playing, tuning and screenshotting the flight).
#include "content/Content.h"
#include "content/Parts.h"
#include "content/sounds/Sounds.h"
#include "engine/render/Art.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/Koming_light_control.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/MapManager.h"
#include "game/course/ObstacleManager.h"
#include "game/launch/Finale.h"
#include "game/launch/Shoot_Arrow.h"
#include "game/launch/Shoot_Stone.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/run/Input_Manager.h"
#include "game/run/Temp_Data.h"
#include "game/ui/Edge_Markers.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/UImanager.h"

namespace content {

namespace {

// Shows the bird and points the camera at it once the run manager has set the scene up.
class FlightTestStart : public fw::Behaviour {
    FW_COMPONENT(FlightTestStart)
    fw::Ref<PlayerDataController> bird;
    void OnFirstFrame() override {
        auto* g = Game_Manager::Instance.Get();
        if (!bird || !g) return;
        bird->Owner().SetActive(true);
        g->Set_Camera_Follow_Target(&bird->GetTransform());
        if (auto* bg = BackGrpund_Manager::Instance.Get()) {
            bg->Follow_X_Target = g->Camera_Root;
            bg->Follow_Y_Target = &bird->GetTransform();
            bg->Last_Player_pos = bird->GetTransform().Position();
            bg->on_enbale = true;
        }
    }
};

void AddTempData(fw::World& w) {
    w.Create("Temp_Data").AddComponent<Temp_Data>();
}

void AddAudio(fw::World& w, Audio_Manager** out = nullptr) {
    Audio_Manager& audio = AddAudioManager(w, w.Create("Audio_Manager"));
    if (out) *out = &audio;
}

void BuildMenuScene(fw::World& w) {
    AddTempData(w);
    Audio_Manager* audio = nullptr;
    AddAudio(w, &audio);
    BuildMenuBackdrop(w);
    auto& canvas = AddCanvas(w, "Canvas", 0);
    auto& overlay = AddCanvas(w, "Overlay", 10);
    fw::SceneObject& settings = BuildSettingsPanel(w, overlay, false);
    BuildMainMenu(w, canvas, settings);
    if (auto* sp = settings.GetComponent<SettingPanel>()) {
        audio->bgm_slider = sp->Slider_BGM;
        audio->sxf_slider = sp->Slider_VFX;
    }
}

// The run scene; with `flightTest` the bird flies at once, with no launcher and no loadout.
void BuildRunScene(fw::World& w, bool flightTest) {
    const Tuning& t = GameTuning();
    AddTempData(w);
    Audio_Manager* audio = nullptr;
    AddAudio(w, &audio);
    w.Create("Input_Manager").AddComponent<Input_Manager>();

    fw::Transform* backdrop = nullptr;
    fw::Transform& rig = BuildCameraRig(w, backdrop);
    BuildBackground(w);

    PlayerDataController& bird = BuildBird(w, t, flightTest ? fw::Vec3{0, 0.5f, 0} : fw::Vec3{});
    bird.IsTest = flightTest;
    // Hidden until the loadout dresses it: its flight states copy the tuning values when it is first shown.
    if (!flightTest) bird.Owner().SetActive(false);

    fw::SceneObject& gmObj = w.Create("Game_Manager");
    auto& gm = gmObj.AddComponent<Game_Manager>();
    gm.Player = &bird;
    gm.Camera_Root = &rig;
    gm.Camera_back = backdrop;
    gm.Max_Length = t.Max_Length;
    gm.Get_item_score = t.Get_item_score;
    gm.Fly_Score = t.Fly_Score;
    gm.hit_obstac_score = t.hit_obstac_score;
    gm.Take_car_score = t.Take_car_score;
    gm.koming_prefab = &LanternTemplate(w);
    gm.Trail_Prefab = &FinaleTemplate(w, t);
    if (gm.Trail_Prefab->car) gm.Trail_Prefab->car->Dev_Start_Key = flightTest;
    gm.shoot_pos = &Child(w, nullptr, "shoot_pos", {-1.2f, -4.75f, 0}).GetTransform();
    gm.Shoot_list.push_back(&SlingshotTemplate(w, t));
    gm.Shoot_list.push_back(&CrossbowTemplate(w, t));
    gm.Shoot_list.push_back(&BombThrowerTemplate(w, t, gm.shoot_pos->Position()));

    fw::SceneObject& omObj = w.Create("ObstacleManager");
    auto& om = omObj.AddComponent<ObstacleManager>();
    om._coinPrefab = &CoinTemplate(w);
    om._itemPrefabs = {&ItemTemplate(w, true), &ItemTemplate(w, false)};
    AuthorObstacles(w, om);
    // The development scene is for feeling and tuning the flight itself: an open sky with coins and skill items.
    if (flightTest) om.IsStopSpawnObstacle = true;
    gm.obstacleManager = &om;

    fw::SceneObject& ground = GroundTemplate(w, t);
    // Ground under the launch site, left of where the tiles begin.
    w.Instantiate(ground, fw::Vec3{-t.groundTileLength, 0, 0}, fw::Quat::Identity()).SetName("LaunchGround");
    auto& map = w.Create("MapManager").AddComponent<MapManager>();
    map._mapPrefab = &ground;
    map._groundLenght = t.groundTileLength;

    auto& canvas = AddCanvas(w, "Canvas", 0);
    auto& overlay = AddCanvas(w, "Overlay", 10);
    fw::SceneObject& settings = BuildSettingsPanel(w, overlay, true);
    // Under the HUD's end panel and every modal screen, which dim it with the rest of the run.
    BuildTuningPanel(w, canvas, bird, flightTest);
    UImanager& hud = BuildHud(w, canvas, settings, &bird);
    if (!flightTest) BuildGhost(w, hud.GetTransform());
    if (auto* sp = settings.GetComponent<SettingPanel>()) {
        audio->bgm_slider = sp->Slider_BGM;
        audio->sxf_slider = sp->Slider_VFX;
    }
    auto& markers = w.Create("Edge_Markers").AddComponent<Edge_Markers>();
    markers.Warning = fw::Art::Get("edge_warning");
    markers.Pointer = fw::Art::Get("edge_pointer");
    markers.Bird_Icon = fw::Art::Get("bird_icon");
    if (!flightTest) {
        BuildCelebration(w);
        BuildFirstRunHint(w, canvas);
        gm.read_panel = &BuildLoadoutPanel(w, overlay, gm.Shoot_list.size());
    } else {
        w.Create("Flight_Test").AddComponent<FlightTestStart>().bird = &bird;
    }
}

}  // namespace

void RegisterScenes(fw::World& world, bool drawing) {
    if (fw::Art::Count() == 0) fw::LoadDefaultArt(drawing);
    world.RegisterScene("MainMenu", BuildMenuScene);
    world.RegisterScene("Test_Game", [](fw::World& w) { BuildRunScene(w, false); });
    world.RegisterScene("Flight_Test", [](fw::World& w) { BuildRunScene(w, true); });
}

}  // namespace content

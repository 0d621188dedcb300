// Small pieces of a run for the game's rule tests: a sound table holding every clip the run names, the bird
// with its behaviours, the camera rig and the managers. Each test builds only the pieces its rule needs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/Text.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerInputController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UImanager.h"
#include "game/ui/Texts.h"

namespace gt {

// One physics step per frame keeps the flight rules easy to follow frame by frame.
constexpr float kStep = 0.02f;

inline fw::AudioClipRef Clip(std::string name) {
    return fw::AudioClip::FromFloat(std::move(name), 1, 1000, std::vector<float>(20, 0.0f));
}

// Every effect the run, the bird, the launchers and the screens ask for, each clip named as its entry.
inline std::shared_ptr<Audio_Data_Table> SoundTable() {
    auto list = [](Audio_Type type, std::initializer_list<const char*> names) {
        Audio_List l;
        l.Type = type;
        for (const char* n : names) l.Auido_item_list.push_back({n, Clip(n)});
        return l;
    };
    auto t = std::make_shared<Audio_Data_Table>();
    t->Audio_item_Tabl = {
        list(Audio_Type::角色,
             {"燕叽-撞墙", "燕叽-降落巢中", "燕叽-拍打翅膀（羽）", "燕叽-拍打翅膀（木）", "燕叽-撞击后坠落"}),
        list(Audio_Type::场景, {"云霄飞车-行驶", "弹弓-瞄准拉伸", "弹弓-发射", "障碍物-碎裂1", "障碍物-碎裂2"}),
        list(Audio_Type::其它, {"孔明灯", "离人泪", "康陶", "游戏胜利-叽", "游戏失败-滴卟", "通用-破风声", "新纪录"}),
        list(Audio_Type::UI, {"UI-按钮通用"}),
    };
    return t;
}

inline Audio_Manager& AddAudio(fw::World& w) {
    fw::SceneObject& o = w.Create("Audio_Manager");
    auto& a = o.AddComponent<Audio_Manager>();
    a.Sxf_Audio_source = &w.Create("Sxf", &o.GetTransform()).AddComponent<fw::AudioSource>();
    a.sigle_Audio_source = &w.Create("Sigle", &o.GetTransform()).AddComponent<fw::AudioSource>();
    a.Bgm_Audio_source = &w.Create("Bgm", &o.GetTransform()).AddComponent<fw::AudioSource>();
    a.Audio_Table = SoundTable();
    return a;
}

inline int Plays(fw::World& w, std::string_view clip) {
    int n = 0;
    for (const fw::AudioPlay& p : fw::EnsureAudio(w).Plays()) n += p.name == clip;
    return n;
}

inline int LogCount(std::string_view text) {
    int n = 0;
    for (const fw::LogLine& l : fw::Log::Lines()) n += l.text == text;
    return n;
}

inline int ErrorCount() {
    int n = 0;
    for (const fw::LogLine& l : fw::Log::Lines()) n += l.level == fw::LogLevel::Error;
    return n;
}

// The bird as the run scene authors it: body, collider, the four behaviours, a model with two looks of four
// poses, three hats and three trails. `input` adds the flight input bindings.
struct Bird {
    fw::SceneObject* obj = nullptr;
    fw::RigidBody2D* rb = nullptr;
    fw::CircleCollider2D* collider = nullptr;
    PlayerStateMachine* fsm = nullptr;
    PlayerDataController* data = nullptr;
    PlayerInputController* input = nullptr;
    Collider_Control* contacts = nullptr;

    fw::Transform& T() const { return obj->GetTransform(); }
    const std::string& State() const { return fsm->CurrentStateName(); }
};

inline Bird MakeBird(fw::World& w, bool input = false, fw::Vec3 at = {}) {
    Bird b;
    b.obj = &w.Create("Player");
    b.obj->SetTag("Player");
    b.obj->GetTransform().SetPosition(at);
    b.rb = &b.obj->AddComponent<fw::RigidBody2D>();
    b.rb->SetFreezeRotation(true);
    b.collider = &b.obj->AddComponent<fw::CircleCollider2D>();
    b.collider->SetRadius(0.3f);
    b.fsm = &b.obj->AddComponent<PlayerStateMachine>();
    b.data = &b.obj->AddComponent<PlayerDataController>();
    if (input) b.input = &b.obj->AddComponent<PlayerInputController>();
    b.contacts = &b.obj->AddComponent<Collider_Control>();
    b.contacts->colider = b.collider;
    b.contacts->playerStateMachine = b.fsm;

    PlayerDataController& d = *b.data;
    fw::SceneObject& model = w.Create("Model", &b.T());
    d.Modle = &model.GetTransform();
    auto part = [&](const char* name, fw::Transform& parent) {
        fw::SceneObject& o = w.Create(name, &parent);
        o.SetActive(false);
        return &o;
    };
    d.Body_羽身 = part("Body_羽身", model.GetTransform());
    d.Body_木身 = part("Body_木身", model.GetTransform());
    fw::Transform& fb = d.Body_羽身->GetTransform();
    fw::Transform& wb = d.Body_木身->GetTransform();
    d.Rise_羽身 = part("Rise_羽身", fb);
    d.Fall_羽身 = part("Fall_羽身", fb);
    d.Glide_羽身 = part("Glide_羽身", fb);
    d.Sleep羽身 = part("Sleep羽身", fb);
    d.Rise_木身 = part("Rise_木身", wb);
    d.Fall_木身 = part("Fall_木身", wb);
    d.Glide_木身 = part("Glide_木身", wb);
    d.Sleep_木身 = part("Sleep_木身", wb);
    d.Hat_木帽_羽身 = part("Hat_木帽_羽身", model.GetTransform());
    d.Hat_木帽_木身 = part("Hat_木帽_木身", model.GetTransform());
    d.Hat_草帽 = part("Hat_草帽", model.GetTransform());
    auto trail = [&](const char* name) {
        auto& t = w.Create(name, &model.GetTransform()).AddComponent<fw::TrailRenderer>();
        t.SetEmitting(false);
        return &t;
    };
    d.trail_Shoot = trail("trail_Shoot");
    d.trail_glide_1 = trail("trail_glide_1");
    d.trail_glide_2 = trail("trail_glide_2");
    return b;
}

// Builds the state machine's states at once and puts the bird in `State`, as a flight already under way.
template <class State>
void Fly(fw::World& w, Bird& b) {
    w.Frame(0);              // before the first frame: the machine builds its states and enters idle
    b.obj->SetActive(true);  // the run manager hides the bird until a loadout is applied
    b.fsm->SwitchState<State>();
}

inline void ExpectNear(fw::Vec3 a, fw::Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The camera rig with the main camera at its rest position and the backdrop it carries.
struct Rig {
    fw::Transform* root = nullptr;
    fw::Camera* camera = nullptr;
    fw::Transform* backdrop = nullptr;
};

inline Rig MakeRig(fw::World& w, fw::Vec3 at = {4, 0, 0}) {
    Rig r;
    fw::SceneObject& root = w.Create("Camera_Root");
    root.GetTransform().SetPosition(at);
    fw::SceneObject& cam = w.Create("Main Camera", &root.GetTransform());
    cam.SetTag("MainCamera");
    cam.GetTransform().SetLocalPosition({0, 0, -10});
    r.camera = &cam.AddComponent<fw::Camera>();
    r.camera->SetOrthographicSize(5);
    r.backdrop = &w.Create("Camera_back", &root.GetTransform()).GetTransform();
    r.root = &root.GetTransform();
    return r;
}

// The HUD's pieces the rules touch: score label, skill buttons (hidden) and the end panel (hidden).
struct Hud {
    UImanager* ui = nullptr;
    EndPanel* end = nullptr;
    fw::Text* score = nullptr;
    fw::Button* endButton = nullptr;
    fw::Text* endButtonText = nullptr;
    fw::Text* endScore = nullptr;
};

inline Hud MakeHud(fw::World& w) {
    Hud h;
    fw::SceneObject& o = w.Create("UImanager");
    h.ui = &o.AddComponent<UImanager>();
    h.score = &w.Create("Scroe_txt", &o.GetTransform()).AddComponent<fw::Text>();
    h.score->SetText("0");
    h.ui->Scroe_txt = h.score;
    fw::SceneObject& lantern = w.Create("Komin_light_btn", &o.GetTransform());
    fw::SceneObject& tear = w.Create("li_ren_lei_btn", &o.GetTransform());
    lantern.SetActive(false);
    tear.SetActive(false);
    h.ui->Komin_light_btn = &lantern;
    h.ui->li_ren_lei_btn = &tear;

    fw::SceneObject& panel = w.Create("EndPanel", &o.GetTransform());
    h.end = &panel.AddComponent<EndPanel>();
    h.endScore = &w.Create("TextScore", &panel.GetTransform()).AddComponent<fw::Text>();
    fw::SceneObject& button = w.Create("Button_EndPanel", &panel.GetTransform());
    h.endButton = &button.AddComponent<fw::Button>();
    h.endButtonText = &w.Create("Label", &button.GetTransform()).AddComponent<fw::Text>();
    h.end->TextScore = h.endScore;
    h.end->btn = h.endButton;
    h.end->btn_text = h.endButtonText;
    h.end->WinPanel = &w.Create("WinPanel", &panel.GetTransform());
    h.end->WinPanelMack = &w.Create("WinPanelMack", &panel.GetTransform());
    h.end->FailedPanel = &w.Create("FailedPanel", &panel.GetTransform());
    h.end->FailedPanelMack = &w.Create("FailedPanelMack", &panel.GetTransform());
    h.end->TextBest = &w.Create("TextBest", &panel.GetTransform()).AddComponent<fw::Text>();
    h.end->NewBest = &w.Create("NewBest", &panel.GetTransform());
    h.end->NewBest->SetActive(false);
    panel.SetActive(false);
    h.ui->end_panel = h.end;
    return h;
}

inline Game_Manager& MakeManager(fw::World& w, const Rig& rig, PlayerDataController* bird = nullptr) {
    auto& gm = w.Create("Game_Manager").AddComponent<Game_Manager>();
    gm.Camera_Root = rig.root;
    gm.Camera_back = rig.backdrop;
    gm.Player = bird;
    return gm;
}

inline BackGrpund_Manager& MakeBackground(fw::World& w) {
    return w.Create("BackGrpund_Manager").AddComponent<BackGrpund_Manager>();
}

// Fresh process-wide state for a test: no input held, an empty log, a known random sequence, the game's words in
// Chinese.
inline void Fresh(uint64_t seed = 7) {
    fw::Input::Reset();
    Texts::Use(Language::中文);
    Texts::Clear_Request();
    fw::Log::Clear();
    fw::Random::Seed(seed);
}

inline void Frames(fw::World& w, int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) {
        fw::Input::BeginFrame();
        w.Frame(dt);
    }
}

// A tuning field on a canvas of its own, focused by a tap on it as a player focuses it (the tap is the field's).
inline fw::InputField& FocusedField(fw::World& w, const char* name) {
    auto& canvas = w.Create("Canvas").AddComponent<fw::Canvas>();
    fw::EnsureUI(w);
    fw::SceneObject& o = w.Create(name, &canvas.GetTransform());
    o.AddComponent<fw::UIRect>().Place({0.2f, 0.8f}, {300, 60});
    o.AddComponent<fw::Image>().raycastTarget = true;
    auto& field = o.AddComponent<fw::InputField>();
    Frames(w, 1);
    fw::Vec2 at;
    std::string error;
    EXPECT_TRUE(fw::UI::ScreenCentre(w, name, at, error)) << error;
    fw::Input::MouseButton(0, true, at);
    Frames(w, 1);
    fw::Input::MouseButton(0, false, at);
    Frames(w, 1);
    EXPECT_TRUE(field.IsFocused());
    return field;
}

}  // namespace gt

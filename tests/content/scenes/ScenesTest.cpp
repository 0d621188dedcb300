#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "content/Parts.h"
#include "content/SceneKit.h"
#include "content/sounds/Sounds.h"
#include "engine/input/Device.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerData.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/ObstacleController.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/UImanager.h"

using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game as the headless runner plays it: silent, a 1920 × 1080 screen, input dispatched every frame.
struct Game {
    explicit Game(const std::string& scene) {
        Input::Reset();
        fw::Log::Clear();
        fw::Random::Seed(11);
        fw::SetAudioOutput(fw::AudioOutput::Silent);
        Input::SetScreenSize(1920, 1080);
        fw::EnsureInput(world);
        fw::EnsureRender(world).SetScreenSize(1920, 1080);
        content::RegisterScenes(world, false);
        world.LoadSceneNow(scene);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Input::BeginFrame();
            world.Frame(kFrame);
        }
    }
    // A tap on the UI button of that object, through the pointer.
    void Tap(std::string_view object) {
        Vec2 at;
        std::string error;
        ASSERT_TRUE(fw::UI::ScreenCentre(world, object, at, error)) << error;
        Input::MouseButton(0, true, at);
        Frames(1);
        Input::MouseButton(0, false, at);
        Frames(1);
    }
    Vec2 Screen(Vec3 p) const {
        Vec3 s = Game_Manager::Instance->MainCamera()->WorldToScreen(p);
        return {s.x, s.y};
    }
    std::string Errors() const {
        std::string out;
        for (const fw::LogLine& l : fw::Log::Lines())
            if (l.level == fw::LogLevel::Error) out += l.text + "\n";
        return out;
    }

    fw::World world;
};

}  // namespace

TEST(Scenes, EverySceneRunsWithoutErrors) {
    std::vector<std::string> names;
    {
        fw::World w;
        content::RegisterScenes(w, false);
        names = w.SceneNames();
    }
    for (const char* required : {"MainMenu", "Test_Game", "Flight_Test"})
        EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Game g(name);
        g.Frames(120);
        EXPECT_EQ(g.world.ActiveSceneName(), name);
        EXPECT_EQ(g.Errors(), "");
    }
    // A silent run plays its music and clicks by their lengths alone: no sound was synthesised.
    for (const auto& clip : content::ClipsToMake()) EXPECT_FALSE(clip->Ready()) << clip->Name() << " was made";
}

TEST(Scenes, TheBirdTableHoldsEveryRowTheLoadoutLooksUp) {
    auto table = content::BirdTable();
    ASSERT_TRUE(table);
    for (const char* row : {"羽身", "木身", "机关帽", "草帽"}) {
        SCOPED_TRACE(row);
        auto it =
            std::find_if(table->Datas.begin(), table->Datas.end(), [&](const PlayerData& d) { return d.Name == row; });
        EXPECT_NE(it, table->Datas.end());
    }
}

TEST(Scenes, ASlingshotLaunchLeadsToFreeFlight) {
    Game g("Test_Game");
    g.Frames(2);
    Game_Manager& gm = *Game_Manager::Instance;
    ASSERT_TRUE(gm.read_panel);
    EXPECT_TRUE(gm.read_panel->Owner().ActiveInHierarchy());
    PlayerDataController& bird = *gm.Player;
    EXPECT_FALSE(bird.Owner().ActiveSelf());

    // The wooden body, then go.
    g.Tap("Button_Up_身体");
    g.Tap("Button_Complite_Read");
    ASSERT_TRUE(gm.Cur_shoot);
    EXPECT_FALSE(gm.read_panel->Owner().ActiveSelf());
    EXPECT_EQ(bird.SkinType, PlayerSkinType::S_木身);
    g.Frames(2);
    auto* machine = bird.GetComponent<PlayerStateMachine>();
    EXPECT_EQ(machine->CurrentStateName(), "PlayerIdleState");
    // The flight states were built from the loadout's values.
    EXPECT_FLOAT_EQ(machine->GetState<PlayerGlideState>()->GlideDuration(), bird.GlideDuration);
    EXPECT_FLOAT_EQ(machine->GetState<PlayerGlideState>()->ForwardSpeedCopy(), bird.ForwardSpeed);

    // Press at the rest point, pull back and down, let go.
    Shooter_Control& sling = *gm.Cur_shoot;
    Vec3 rest = sling.shoot_point;
    Input::MouseButton(0, true, g.Screen(rest));
    g.Frames(1);
    ASSERT_TRUE(sling.Click_down);
    for (int i = 1; i <= 10; ++i) {
        Input::MouseMove(g.Screen(rest + Vec3{-0.12f * i, -0.06f * i, 0}));
        g.Frames(1);
    }
    Input::MouseButton(0, false, g.Screen(rest + Vec3{-1.2f, -0.6f, 0}));
    g.Frames(1);
    int frames = 0;
    while (!sling.Shoot_Birde && frames++ < 60) g.Frames(1);
    ASSERT_TRUE(sling.Shoot_Birde);
    Shoot_Item& pod = *sling.Bird;
    EXPECT_STREQ(pod.Phase(), "flying");
    EXPECT_GT(pod.rb->Velocity().x, 0);

    // A tap after the first tenth of a second hands the bird over.
    g.Frames(12);
    ASSERT_STREQ(pod.Phase(), "flying");
    Input::MouseButton(0, true, {960, 400});
    g.Frames(1);
    Input::MouseButton(0, false, {960, 400});
    EXPECT_STREQ(pod.Phase(), "handed_over");
    EXPECT_EQ(machine->CurrentStateName(), "PlayerRiseState");
    EXPECT_TRUE(gm.on_fly);
    EXPECT_TRUE(gm.Camera_Followe_Target == &bird.GetTransform());
    // What the course puts ahead is not this test's business: the bird flies on whatever it meets.
    bird.GetComponent<Collider_Control>()->Un_dead = true;
    g.Frames(30);
    EXPECT_TRUE(gm.on_fly);

    // A lantern taken in flight: its HUD button starts the skill, and the tap on it is no flap.
    bird.Had_Item_孔明灯 = true;
    UImanager::Instance->Komin_light_btn->SetActive(true);
    g.Frames(1);
    int flaps = 0;
    for (const fw::AudioPlay& p : fw::EnsureAudio(g.world).Plays())
        flaps += p.name.find("拍打翅膀") != std::string::npos;
    EXPECT_GT(flaps, 0);  // the handover's flap
    g.Tap("Komin_light_btn");
    EXPECT_EQ(machine->CurrentStateName(), "Player_Koming_Light_State");
    EXPECT_FALSE(UImanager::Instance->Komin_light_btn->ActiveSelf());
    int after = 0;
    for (const fw::AudioPlay& p : fw::EnsureAudio(g.world).Plays())
        after += p.name.find("拍打翅膀") != std::string::npos;
    EXPECT_EQ(after, flaps);
    EXPECT_EQ(g.Errors(), "");
}

TEST(Scenes, EveryButtonIsAsLargeAsAFingersTarget) {
    // Shown or hidden (settings, loadout, end panel, skill buttons, tuning): 132 canvas pixels is 44 CSS pixels on
    // a 640 × 360 phone.
    for (const char* scene : {"MainMenu", "Test_Game"}) {
        SCOPED_TRACE(scene);
        Game g(scene);
        g.Frames(1);
        int buttons = 0;
        for (fw::SceneObject* root : g.world.Roots())
            for (fw::Button* b : root->GetComponentsInChildren<fw::Button>(true)) {
                ++buttons;
                fw::Rect r = b->GetComponent<fw::UIRect>()->CanvasRect();
                EXPECT_GE(r.width, content::kFingerPixels) << b->Owner().Name();
                EXPECT_GE(r.height, content::kFingerPixels) << b->Owner().Name();
            }
        EXPECT_GE(buttons, 5);
    }
}

TEST(Scenes, TheSettingsSwitchVibrationAndACrashAndASmashAreFelt) {
    // A device with a motor whose vibration starts switched off, as on a desktop.
    struct Motor final : fw::Device::Backend {
        bool CanVibrate() const override { return true; }
    };
    Game g("Test_Game");
    fw::Device::SetBackend(std::make_unique<Motor>());
    fw::Device::ClearPulses();
    g.Frames(2);
    g.Tap("Button_Complite_Read");
    // The switch in the settings panel turns vibration on (with a short pulse to feel it by).
    UImanager::Instance->Owner().GetComponent<GamePlayPanel>()->SettingPanel->SetActive(true);
    g.Frames(1);
    ASSERT_FALSE(fw::Device::VibrationOn());
    g.Tap("Switch_振动");
    ASSERT_TRUE(fw::Device::VibrationOn());
    ASSERT_EQ(fw::Device::Pulses().size(), 1u);
    g.Tap("Button_返回游戏");

    Game_Manager& gm = *Game_Manager::Instance;
    PlayerDataController& bird = *gm.Player;
    gm.Awake_Player(bird.GetTransform().Position(), fw::Quat{});
    g.Frames(2);
    // An obstacle smashed by an invulnerable bird, then one that stops a vulnerable one.
    fw::Collider2D* obstacle = nullptr;
    for (fw::Collider2D* c : g.world.FindComponents<fw::Collider2D>())
        if (c->CompareTag("Obstacle") && c->GetComponent<ObstacleController>()) obstacle = c;
    ASSERT_NE(obstacle, nullptr);
    auto* contact = bird.GetComponent<Collider_Control>();
    contact->Can_Hit = true;
    contact->OnTriggerContact(*obstacle);
    ASSERT_EQ(fw::Device::Pulses().size(), 2u);
    int smash = fw::Device::Pulses().back().milliseconds;
    contact->Can_Hit = false;
    contact->OnTriggerContact(*obstacle);
    ASSERT_EQ(fw::Device::Pulses().size(), 3u);
    EXPECT_GT(fw::Device::Pulses().back().milliseconds, smash) << "a crash knocks harder than a smash";

    // Switched off, nothing more is asked of the device.
    fw::Device::SetVibration(false);
    fw::Device::Vibrate(25);
    EXPECT_EQ(fw::Device::Pulses().size(), 3u);
    fw::Device::ClearPulses();
    fw::Device::SetBackend(nullptr);
}

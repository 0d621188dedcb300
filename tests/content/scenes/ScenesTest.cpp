#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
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
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerData.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/launch/Finale.h"
#include "game/course/ObstacleController.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"
#include "game/course/ObstacleManager.h"
#include "game/ui/Edge_Markers.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/EndPanel.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/UImanager.h"
#include "pilot/AutopilotReport.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Input;
using fw::Vec2;
using fw::Vec3;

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

TEST(Scenes, TheTuningPanelShowsWhatEachFieldTakesAndRefusesTheRest) {
    Game g("Flight_Test");
    g.Frames(2);
    g.Tap("Button_Tuning");
    auto* panel = g.world.FindObjectOfType<PlayerDataSettings>();
    ASSERT_TRUE(panel && panel->player);
    struct Row {
        const char* field;
        const char* range;
    } rows[] = {{"forwardSpeedInput", "-20 ~ 20"},
                {"riseForceInput", "-20 ~ 20"},
                {"fallSpeedInput", "-50 ~ 50"},
                {"glideDurationInput", "0 ~ 30"},
                {"glideForwardSpeedInput", "-20 ~ 20"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        fw::SceneObject* label = g.world.Find(std::string("Range_") + r.field);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->GetComponent<fw::Text>()->GetText(), r.range);
        // Beside its field, in the same row.
        Vec2 at, field;
        std::string error;
        ASSERT_TRUE(fw::UI::ScreenCentre(g.world, label->Name(), at, error)) << error;
        ASSERT_TRUE(fw::UI::ScreenCentre(g.world, r.field, field, error)) << error;
        EXPECT_LT(at.x, field.x);
        EXPECT_NEAR(at.y, field.y, 40);
    }

    // Through the real field: an absurd number is refused like letters, one in range is taken.
    PlayerDataController& bird = *panel->player;
    auto press = [&](fw::Key key) {
        Input::KeyDown(key);
        g.Frames(1);
        Input::KeyUp(key);
        g.Frames(1);
    };
    auto enter = [&](const char* text) {
        g.Tap("forwardSpeedInput");
        for (int i = 0; i < 8; ++i) press(fw::Key::Backspace);
        Input::TextTyped(text);
        press(fw::Key::Enter);
    };
    float before = bird.ForwardSpeed;
    enter("3.4e38");
    EXPECT_EQ(bird.ForwardSpeed, before);
    enter("7.25");
    EXPECT_EQ(bird.ForwardSpeed, 7.25f);
    EXPECT_EQ(g.Errors(), "");
}

TEST(Scenes, TheShippedFinaleRidesTheBirdIntoTheCityAndWinsOnce) {
    Game g("Test_Game");
    g.Frames(2);
    g.Tap("Button_Complite_Read");
    Game_Manager& gm = *Game_Manager::Instance;
    ASSERT_TRUE(gm.Cur_shoot);
    ASSERT_TRUE(gm.Trail_Prefab && gm.Trail_Prefab->car);
    EXPECT_FALSE(gm.Trail_Prefab->car->Dev_Start_Key);  // the key I starts nothing in a run
    g.Frames(2);
    g.FlyToTheFinale();
    PlayerDataController& bird = *gm.Player;
    ASSERT_TRUE(gm.On_Spaw_trail);
    ASSERT_TRUE(gm.car_control);
    g.Frames(1);

    // The bird lands in the waiting car, which rides the track into the city.
    bird.GetTransform().SetPosition(gm.car_control->Player_Set->Position());
    g.Frames(2);
    ASSERT_TRUE(gm.On_Car_State);
    EXPECT_TRUE(gm.car_control->On_Enbale);
    UImanager& ui = *UImanager::Instance;
    int frames = 0;
    while (!ui.end_panel->IsEnd && frames < 60 * 30) {
        g.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(ui.end_panel->IsEnd) << "no end after " << frames << " frames";
    EXPECT_STREQ(ui.end_panel->Variant(), "win");
    EXPECT_TRUE(ui.end_panel->Owner().ActiveInHierarchy());
    EXPECT_GT(gm.Cur_Scroe, 0);  // the ride paid
    EXPECT_FLOAT_EQ(gm.MainCamera()->OrthographicSize(), 8);
    g.Frames(120);
    int wins = 0;
    for (const fw::LogLine& l : fw::Log::Lines()) wins += l.text == "wINE";
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(g.Errors(), "");
}

// Whatever the end panel says when it opens (score, best, seed, the button's words) has its glyphs ready: opening it
// rasterises nothing, in the frame where a hitch would show.
TEST(Scenes, TheEndPanelOpensWithEveryGlyphReady) {
    for (bool win : {true, false}) {
        fw::UIFont::Default().ForgetGlyphs();  // nothing left warm by the tests before
        Game g("Test_Game");
        g.Frames(2);
        fw::UISystem& ui = fw::EnsureUI(g.world);
        fw::DrawList list;
        // The labels not on screen have their glyphs made a few a frame.
        ui.DrawLayer(list, 844 * 3, 390 * 3);
        for (int draw = 0; draw < 100 && !ui.GlyphsWarm(); ++draw) ui.DrawLayer(list, 844 * 3, 390 * 3);
        ASSERT_TRUE(ui.GlyphsWarm());
        fw::UIFont& font = fw::UIFont::Default();
        font.Flush();
        uint32_t version = fw::TextureStore::Info(font.Atlas())->version;
        EndPanel& end = *UImanager::Instance->end_panel;
        UImanager::Instance->Open_Over_panel(win);
        for (int frame = 0; frame < 90; ++frame) {  // the score counts up
            g.Frames(1);
            ui.DrawLayer(list, 844 * 3, 390 * 3);
            font.Flush();
        }
        ASSERT_TRUE(end.TextSeed->Owner().ActiveInHierarchy());
        EXPECT_FALSE(end.TextSeed->GetText().empty());
        EXPECT_EQ(fw::TextureStore::Info(font.Atlas())->version, version) << (win ? "win" : "loss");
    }
}

TEST(Scenes, NothingThatCanKillIsOutOfSightAndUnmarkedInTheLastSecond) {
    // The bird flies level through the development scene towards a crusher whose open jaws stand above and below
    // the view and a hammer on the floor; every lethal part must be on the screen or marked on the view's edge
    // from a second of flight before the bird reaches it.
    Game g("Flight_Test");
    g.Frames(2);
    Game_Manager& gm = *Game_Manager::Instance;
    PlayerDataController& bird = *gm.Player;
    const std::vector<fw::Ref<fw::SceneObject>>& kinds = ObstacleManager::Instance->obstaclePrefabs;
    auto markers = g.world.FindComponents<Edge_Markers>();
    ASSERT_EQ(markers.size(), 1u);
    float x0 = bird.GetTransform().Position().x;
    // Handles: each is recycled once the bird is far enough past it.
    fw::Ref<fw::SceneObject> crusher = &g.world.Instantiate(*kinds[2], Vec3{x0 + 17.3f, 0, 0}, fw::Quat::Identity());
    fw::Ref<fw::SceneObject> hammer = &g.world.Instantiate(*kinds[1], Vec3{x0 + 36.1f, -7.5f, 0}, fw::Quat::Identity());
    // Invulnerable, so that one flight meets both: whatever it touches it smashes.
    bird.GetComponent<Collider_Control>()->Un_dead = true;
    std::map<std::string, int> markedFrames;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Vec3 p = bird.GetTransform().Position();
        bird.GetTransform().SetPosition({p.x, 0.4f, 0});
        g.Frames(1);
        fw::Rect view;
        ASSERT_TRUE(Edge_Markers::View(view));
        float bx = bird.GetTransform().Position().x;
        for (fw::SceneObject* o : {crusher.Get(), hammer.Get()})
            for (fw::Collider2D* c :
                 o ? o->GetComponentsInChildren<fw::Collider2D>() : std::vector<fw::Collider2D*>{}) {
                if (!c->CompareTag("Obstacle") || !c->Enabled()) continue;
                fw::Rect r = c->Bounds();
                if (r.x - bx > bird.ForwardSpeed * 1.0f || r.XMax() < bx)
                    continue;  // more than a second away, or passed
                bool seen = r.Overlaps(view), marked = markers[0]->Marks(*c);
                EXPECT_TRUE(seen || marked)
                    << o->Name() << " " << c->Owner().Name() << " at " << r.y << ", bird at " << bx;
                if (marked) ++markedFrames[o->Name()];
            }
        if (bx > x0 + 40) break;
    }
    EXPECT_GT(markedFrames["Obstacle_Crusher"], 30);  // its open jaws were out of sight and marked
    for (const Edge_Markers::Marker& m : markers[0]->Shown()) EXPECT_NE(m.kind, "bird");

    // A bird above the view (the rig held, as a rampage holds it) is marked where it flies.
    gm.stop_follow = true;
    Vec3 p = bird.GetTransform().Position();
    bird.GetTransform().SetPosition({p.x, 6.3f, 0});
    g.Frames(1);
    ASSERT_FALSE(markers[0]->Shown().empty());
    const Edge_Markers::Marker& m = markers[0]->Shown().front();
    EXPECT_EQ(m.kind, "bird");
    EXPECT_EQ(m.edge, Edge_Markers::Edge::Top);
    EXPECT_NEAR(m.x, bird.GetTransform().Position().x, 0.01f);
}

TEST(Scenes, APillarTheRideRacesTowardIsMarkedOnTheRightEdgeASecondBeforeTheBirdMeetsIt) {
    // The camera races with the projectile, so what stands ahead comes into view late: a pillar still beyond the
    // right edge that the ride will reach within the look-ahead must be marked there, and from a second before the
    // bird meets it, it must never be out of sight and unmarked.
    Game g("Test_Game");
    g.Frames(2);
    Game_Manager& gm = *Game_Manager::Instance;
    g.Tap("Button_Complite_Read");
    g.Frames(2);
    Shooter_Control& sling = *gm.Cur_shoot;
    Vec3 rest = sling.shoot_point;
    Input::MouseButton(0, true, g.Screen(rest));
    g.Frames(1);
    for (int i = 1; i <= 10; ++i) {
        Input::MouseMove(g.Screen(rest + Vec3{-0.2f * i, -0.1f * i, 0}));
        g.Frames(1);
    }
    Input::MouseButton(0, false, g.Screen(rest + Vec3{-2.0f, -1.0f, 0}));
    for (int frames = 0; !sling.Shoot_Birde && frames < 60; ++frames) g.Frames(1);
    ASSERT_TRUE(sling.Shoot_Birde);
    PlayerDataController& bird = *gm.Player;
    // Whatever else the course holds neither ends the ride nor kills the bird.
    bird.GetComponent<Collider_Control>()->Un_dead = true;
    sling.Bird->Max_Hit_Count = 100;
    float x0 = bird.GetTransform().Position().x;
    fw::Ref<fw::SceneObject> pillar = &g.world.Instantiate(*ObstacleManager::Instance->obstaclePrefabs[0],
                                                           Vec3{x0 + 17.3f, -7.5f, 0}, fw::Quat::Identity());
    std::vector<fw::Ref<fw::Collider2D>> parts;
    for (fw::Collider2D* c : pillar->GetComponentsInChildren<fw::Collider2D>())
        if (c->CompareTag("Obstacle")) parts.push_back(c);
    ASSERT_FALSE(parts.empty());
    float front = parts[0]->Bounds().x;
    auto markers = g.world.FindComponents<Edge_Markers>();
    ASSERT_EQ(markers.size(), 1u);
    std::vector<std::pair<double, bool>> sight;  // game time, in sight or marked
    bool markedRight = false;
    double metAt = -1;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        g.Frames(1);
        if (bird.GetTransform().Position().x + 0.5f >= front) {
            metAt = g.world.GameTime();  // and the ride smashes it
            break;
        }
        fw::Rect view;
        ASSERT_TRUE(Edge_Markers::View(view));
        bool inSight = false;
        for (const fw::Ref<fw::Collider2D>& c : parts)
            inSight |= c && (c->Bounds().Overlaps(view) || markers[0]->Marks(*c));
        sight.emplace_back(g.world.GameTime(), inSight);
        for (const Edge_Markers::Marker& m : markers[0]->Shown())
            markedRight |= m.edge == Edge_Markers::Edge::Right && m.kind == "pillar";
    }
    ASSERT_GE(metAt, 0) << "the bird never reached the pillar";
    EXPECT_TRUE(markedRight);
    for (const auto& [t, inSight] : sight)
        if (t >= metAt - 1.0) EXPECT_TRUE(inSight) << "out of sight and unmarked " << metAt - t << " s before";
}

TEST(Scenes, TheReportsWarningIsTheKillersLastUnbrokenStretchInSight) {
    // A pillar seen far ahead, then out of sight and unmarked for a second, then back in front of the bird: the
    // player had lost it, so its warning counts from its return, not from the first sight.
    Game g("Flight_Test");
    pilot::WatchRun(g.world);
    g.Frames(2);
    Game_Manager& gm = *Game_Manager::Instance;
    fw::Transform& bird = gm.Player->GetTransform();
    auto level = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            bird.SetPosition({bird.Position().x, 0.4f, 0});
            g.Frames(1);
        }
    };
    fw::Ref<fw::SceneObject> pillar = &g.world.Instantiate(
        *ObstacleManager::Instance->obstaclePrefabs[0], Vec3{bird.Position().x + 7.3f, -7.5f, 0}, fw::Quat::Identity());
    level(20);
    pillar->GetTransform().SetPosition({bird.Position().x + 31.7f, -7.5f, 0});
    level(60);
    pillar->GetTransform().SetPosition({bird.Position().x + 2.3f, -7.5f, 0});
    for (int frames = 0; frames < 60 * 5 && !pilot::RunOver(g.world); ++frames) level(1);
    ASSERT_TRUE(pilot::RunOver(g.world));
    nlohmann::ordered_json report = pilot::RunReport(g.world);
    ASSERT_EQ(report["cause"], "pillar");
    EXPECT_LT(report["warning"].get<double>(), 0.5);
}

TEST(Scenes, TheDevelopmentSceneBuildsTheFinaleWhoseCarTheKeyIStarts) {
    Game g("Flight_Test");
    g.Frames(2);
    Game_Manager& gm = *Game_Manager::Instance;
    fw::Transform& bird = gm.Player->GetTransform();
    // Carried level toward the course's end: the finale comes as it does in a run.
    for (int i = 0; i < 120 && !gm.On_Spaw_trail; ++i) {
        bird.SetPosition({gm.Max_Length - 48.3f + 0.25f * float(i), 0.4f, 0});
        g.Frames(1);
    }
    ASSERT_TRUE(gm.On_Spaw_trail);
    ASSERT_TRUE(gm.car_control);
    EXPECT_NEAR(gm.Cur_Fly_Length, gm.Max_Length - 40, 0.3f);
    EXPECT_NEAR(gm.car_control->GetTransform().Position().x, gm.Max_Length, 1e-3f);
    // A copy of the template: its track set up the material of its own line, not the template's.
    auto tracks = g.world.FindComponents<Trail_Line>();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->Mate(), &tracks[0]->lineRenderer->GetMaterial());
    g.Frames(5);
    EXPECT_FALSE(gm.car_control->On_Enbale);
    Input::KeyDown(fw::Key::I);
    g.Frames(1);
    Input::KeyUp(fw::Key::I);
    g.Frames(30);
    EXPECT_TRUE(gm.car_control->On_Enbale);
    EXPECT_GT(gm.car_control->Cur_Speed, 0);
}

TEST(Scenes, OnlyTheDevelopmentSceneStartsTheCarWithTheKeyI) {
    for (const char* scene : {"Test_Game", "Flight_Test"}) {
        SCOPED_TRACE(scene);
        Game g(scene);
        Game_Manager& gm = *Game_Manager::Instance;
        ASSERT_TRUE(gm.Trail_Prefab && gm.Trail_Prefab->car);
        EXPECT_EQ(gm.Trail_Prefab->car->Dev_Start_Key, std::string(scene) == "Flight_Test");
    }
}

TEST(Scenes, TheDevelopmentSceneFliesWithTheLoadoutsValues) {
    Game g("Flight_Test");
    g.Frames(2);
    PlayerDataController& bird = *Game_Manager::Instance->Player;
    auto* machine = bird.GetComponent<PlayerStateMachine>();
    EXPECT_EQ(machine->CurrentStateName(), "PlayerFallState");
    // The gadget hat lengthens the glide; the states copied the values once the loadout was applied.
    EXPECT_EQ(bird.WeaponryType, PlayerWeaponryType::W_机关帽);
    EXPECT_FLOAT_EQ(bird.GlideDuration, 2.6f);
    EXPECT_FLOAT_EQ(machine->GetState<PlayerGlideState>()->GlideDuration(), 2.6f);
    EXPECT_FLOAT_EQ(machine->GetState<PlayerGlideState>()->GlideForwardSpeed(), bird.GlideForwardSpeed);
    EXPECT_FLOAT_EQ(machine->GetState<PlayerFallState>()->ForwardSpeedCopy(), bird.ForwardSpeed);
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

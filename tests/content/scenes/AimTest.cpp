// The shipped launchers' previews against the flights they promise: the dotted path each one draws is where its
// projectile then goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/LineRenderer.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/ObstacleManager.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace {

// The projectile's position at the start of every physics step: after n steps since the throw at index n.
class FlightRecorder : public fw::Behaviour {
    FW_COMPONENT(FlightRecorder)
    fw::Ref<Shooter_Control> launcher;
    std::vector<Vec2> steps;
    void OnPhysicsStep() override {
        if (launcher && launcher->Bird && launcher->Bird->is_Enbale)
            steps.push_back(launcher->Bird->GetTransform().Position().XY());
    }
};

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    float l2 = fw::Dot(d, d);
    float u = l2 > 0 ? fw::Clamp01(fw::Dot(p - a, d) / l2) : 0;
    return fw::Distance(p, a + d * u);
}
float PathDistance(Vec2 p, const std::vector<Vec2>& path) {
    float best = 1e30f;
    for (size_t i = 0; i + 1 < path.size(); ++i) best = std::min(best, SegmentDistance(p, path[i], path[i + 1]));
    return best;
}

struct Aim {
    const char* kind;
    int arrows;  // presses of the loadout's launcher arrow
    // Aims from the rest point; the preview is read then, before the press or release that lets go.
    std::function<void(Game&, Vec3 rest)> aim;
    std::function<void(Game&, Vec3 rest)> letGo;
    int flightFrom;  // the preview's point at the throw (the ones before it are the pouch or the arm)
    float timing;    // how far from its dot the projectile may be at the dot's time
};

void Hold(Game& g, Vec3 at) {
    Input::MouseMove(g.Screen(at));
    g.Frames(1);
}

}  // namespace

TEST(Aim, EveryLaunchersPreviewIsThePathItsProjectileTakes) {
    const Aim aims[] = {
        {"slingshot", 0,
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, true, g.Screen(rest));
             g.Frames(1);
             for (int i = 1; i <= 8; ++i) Hold(g, rest + Vec3{-0.13f * float(i), -0.07f * float(i), 0});
             g.Frames(3);
         },
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, false, g.Screen(rest + Vec3{-1.04f, -0.56f, 0}));
         },
         2, 0.05f},
        {"slingshot, a short pull", 0,
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, true, g.Screen(rest));
             g.Frames(1);
             Hold(g, rest + Vec3{-0.31f, 0.07f, 0});
             g.Frames(2);
         },
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, false, g.Screen(rest + Vec3{-0.31f, 0.07f, 0}));
         },
         2, 0.05f},
        {"crossbow", 1,
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, true, g.Screen(rest));
             g.Frames(1);
             Input::MouseButton(0, false, g.Screen(rest));
             Hold(g, rest + Vec3{4.1f, 1.7f, 0});
             g.Frames(20);
         },
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, true, g.Screen(rest + Vec3{4.1f, 1.7f, 0}));
         },
         0, 0.1f},
        {"bomb thrower", 2, [](Game&, Vec3) {},
         [](Game& g, Vec3 rest) {
             Input::MouseButton(0, true, g.Screen(rest));
             g.Frames(1);
             Input::MouseButton(0, false, g.Screen(rest));
         },
         10, 0.25f},
    };
    // Every place of the throw among the physics steps (six frames make five steps).
    for (const Aim& a : aims)
        for (int phase = 0; phase < 6; ++phase) {
            SCOPED_TRACE(testing::Message() << a.kind << ", " << phase << " frames later");
            Game g("Test_Game");
            // An open sky: the flight itself is under test, not what it smashes.
            ObstacleManager::Instance->IsStopSpawnObstacle = true;
            g.Frames(2 + phase);
            for (int i = 0; i < a.arrows; ++i) g.Tap("Button_Up_发射台");
            g.Tap("Button_Complite_Read");
            Shooter_Control& launcher = *Game_Manager::Instance->Cur_shoot;
            auto& recorder = g.world.Create("FlightRecorder").AddComponent<FlightRecorder>();
            recorder.launcher = &launcher;
            g.Frames(2);

            Vec3 rest = launcher.shoot_point;
            a.aim(g, rest);
            std::vector<Vec2> preview;
            const fw::LineRenderer* line = launcher.PreviewLine();
            for (int i = a.flightFrom; line && i < line->PositionCount(); ++i)
                preview.push_back(line->WorldPosition(i).XY());
            ASSERT_GE(preview.size(), 9u);
            a.letGo(g, rest);
            for (int n = 0; !launcher.Bird->is_Enbale && n < 120; ++n) g.Frames(1);
            ASSERT_TRUE(launcher.Bird->is_Enbale);
            g.Frames(62);
            std::vector<Vec2>& flown = recorder.steps;  // a point every physics step: 50 in the first second
            ASSERT_GT(flown.size(), 50u);
            flown.resize(51);
            EXPECT_LT(fw::Distance(preview[0], flown[0]), 0.05f) << "let go elsewhere";
            // Each dot lies on the path flown; where along it the projectile is at the dot's time depends a little
            // on where the throw falls among the physics steps.
            float off = 0, late = 0;
            for (size_t i = 0; i < preview.size(); ++i) {
                off = std::max(off, PathDistance(preview[i], flown));
                late = std::max(late, fw::Distance(preview[i], flown[5 * i]));
            }
            EXPECT_LT(off, 0.05f) << "the flight leaves the drawn path";
            EXPECT_LT(late, a.timing) << "the projectile is not where the preview said, when it said";
            EXPECT_EQ(g.Errors(), "");
        }
}

TEST(Aim, EveryLauncherAndTheBirdOnItStandInFrontOfTheScenery) {
    Game g("Test_Game");
    g.Frames(1);
    int scenery = -1000;
    for (fw::Renderable* r : BackGrpund_Manager::Instance->Owner().GetComponentsInChildren<fw::Renderable>(true))
        scenery = std::max(scenery, r->SortingOrder());
    ASSERT_GT(scenery, -1000);
    std::vector<const fw::SceneObject*> launch = {&Game_Manager::Instance->Player->Owner()};
    for (const auto& launcher : Game_Manager::Instance->Shoot_list) launch.push_back(&launcher->Owner());
    for (const fw::SceneObject* o : launch)
        for (fw::Renderable* r : o->GetComponentsInChildren<fw::Renderable>(true))
            EXPECT_GT(r->SortingOrder(), scenery) << o->Name() << "/" << r->Owner().Name();
}

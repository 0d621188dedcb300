// The real run scenes, as the runner builds them, drawn at the refresh rates of phones and of an uneven clock: the
// camera the player sees moves on by the bird's speed every frame, the far scenery by its parallax share of that,
// and the simulated poses every rule reads are those of a game drawn without interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pilot/Autopilot.h"
#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"
#include "tests/content/scenes/Game.h"

using fw::Input;

namespace {

// One frame as the motion test sees it.
struct Sample {
    float dt = 0;
    float birdX = 0, rigX = 0;    // simulated
    float cameraX = 0, farX = 0;  // drawn: the main camera, and the far layer's first strip on the screen
    float birdVx = 0;             // the bird's forward speed
    float farShare = 0;           // the far layer's parallax share of the camera's movement
};

struct Case {
    const char* name;
    std::vector<float> frames;  // repeated through the measured frames
};

const Case kCases[] = {
    {"60 Hz", {1 / 60.0f}},
    {"90 Hz", {1 / 90.0f}},
    {"120 Hz", {1 / 120.0f}},
    {"144 Hz", {1 / 144.0f}},
    {"uneven", {1 / 60.0f, 1 / 30.0f, 1 / 120.0f, 1 / 90.0f, 1 / 144.0f, 1 / 60.0f, 1 / 45.0f}},
};

// Plays a scene as the headless runner does until the bird flies freely (the pilot plays "Test_Game"; the
// development scene's bird flies at once and is kept up by taps), then records `count` frames of the case.
std::vector<Sample> Play(const std::string& scene, const Case& c, int count, bool interpolate) {
    bool piloted = scene == "Test_Game";
    ct::Game game(scene, piloted);
    fw::World& world = game.world;

    double nextTap = 0.3;
    auto frame = [&](float dt) {
        if (!interpolate)
            for (fw::RigidBody2D* rb : world.FindComponents<fw::RigidBody2D>()) rb->SetInterpolation(false);
        if (!piloted) {
            if (world.GameTime() >= nextTap) {
                Input::KeyDown(fw::Key::Space);
                nextTap += 0.72;
            } else {
                Input::KeyUp(fw::Key::Space);
            }
        }
        pilot::FeedAutopilot(world);
        Input::BeginFrame();
        world.Frame(dt);
    };
    // Flying freely, far enough on for the camera rig to follow it (the rig stops at x = 4 on the left).
    auto flying = [] {
        auto* g = Game_Manager::Instance.Get();
        return g && g->Player && g->on_fly && g->Camera_Followe_Target.Get() == &g->Player->GetTransform() &&
               g->Camera_Root && g->Camera_Root->Position().x > 5;
    };
    for (int i = 0; i < 60 * 20 && !flying(); ++i) frame(ct::kFrame);
    for (int i = 0; i < 30; ++i) frame(ct::kFrame);  // settled into its flight
    std::vector<Sample> out;
    auto* g = Game_Manager::Instance.Get();
    auto* bg = BackGrpund_Manager::Instance.Get();
    if (!flying() || !bg || bg->Far_Back_list.empty()) return out;
    fw::Camera* camera = g->MainCamera();
    for (int i = 0; i < count; ++i) {
        Sample s;
        s.dt = c.frames[size_t(i) % c.frames.size()];
        frame(s.dt);
        s.birdX = g->Player->GetTransform().Position().x;
        s.rigX = g->Camera_Root->Position().x;
        s.cameraX = camera->GetTransform().DrawnPosition().x;
        s.farX = bg->Far_Back_list[0]->GetTransform().DrawnPosition().x - s.cameraX;
        s.birdVx = g->Player->ForwardSpeed;
        s.farShare = bg->far_Horizontal_precent;
        out.push_back(s);
    }
    return out;
}

void ExpectSmooth(const std::string& scene) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(scene + " at " + c.name);
        std::vector<Sample> smooth = Play(scene, c, 100, true);
        std::vector<Sample> stepped = Play(scene, c, 100, false);
        ASSERT_EQ(smooth.size(), 100u) << "the bird never flew";
        ASSERT_EQ(stepped.size(), 100u);
        float farShare = smooth[0].farShare;
        ASSERT_GT(farShare, 0);
        int recycled = 0;
        for (size_t i = 1; i < smooth.size(); ++i) {
            const Sample &a = smooth[i - 1], &b = smooth[i];
            SCOPED_TRACE("frame " + std::to_string(i));
            // Rules see the same world, step for step, as they would without interpolation.
            EXPECT_EQ(b.birdX, stepped[i].birdX);
            EXPECT_EQ(b.rigX, stepped[i].rigX);
            float expected = b.birdVx * b.dt;
            EXPECT_NEAR(b.cameraX - a.cameraX, expected, 0.05f * expected);
            float far = b.farX - a.farX;
            if (std::fabs(far) > 5) {  // the strip left the view and went to the far end of its row
                ++recycled;
                continue;
            }
            EXPECT_LT(far, 0) << "the far layer slides left every frame";
            EXPECT_NEAR(far, -farShare * expected, 0.05f * farShare * expected);
        }
        EXPECT_LE(recycled, 1);
        // A window of steady forward flight: the simulated bird went on at its forward speed, step by step.
        float time = 0;
        for (size_t i = 1; i < smooth.size(); ++i) time += smooth[i].dt;
        EXPECT_NEAR(smooth.back().birdX - smooth.front().birdX, smooth[0].birdVx * time,
                    smooth[0].birdVx * fw::World::kFixedStep * 1.01f);
        // Without interpolation the camera stands still in frames without a physics step.
        bool jerky = false;
        for (size_t i = 1; i < stepped.size(); ++i) jerky |= stepped[i].cameraX == stepped[i - 1].cameraX;
        EXPECT_TRUE(jerky || c.frames[0] >= fw::World::kFixedStep) << "the frames must fall between steps";
    }
}

}  // namespace

TEST(SmoothMotion, FlightTestIsDrawnEvenlyAtEveryRefreshRate) {
    ExpectSmooth("Flight_Test");
}

TEST(SmoothMotion, TheRunIsDrawnEvenlyAtEveryRefreshRate) {
    ExpectSmooth("Test_Game");
}

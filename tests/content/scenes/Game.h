// The shipped scenes as the headless runner plays them, in-process: for tests that need the real templates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pilot/Autopilot.h"
#include "content/Content.h"
#include "content/Loadout.h"
#include "dump/Dump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "engine/ui/UI.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"

namespace ct {

using fw::Input;
using fw::Vec2;
using fw::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// The game as the headless runner plays it: silent, a 1920 × 1080 screen (or another), input dispatched every frame.
struct Game {
    // `piloted`: the pilot plays the run (it is fed every frame by Frames); `loadout`: what the loadout panel
    // opens on; `screen`: the screen's pixels.
    explicit Game(const std::string& scene, bool piloted = false, uint64_t seed = 11,
                  const content::Loadout* loadout = nullptr, Vec2 screen = {1920, 1080}) {
        Input::Reset();
        fw::Log::Clear();
        fw::Random::Seed(seed);
        fw::SetAudioOutput(fw::AudioOutput::Silent);
        Input::SetScreenSize(int(screen.x), int(screen.y));
        fw::EnsureInput(world);
        fw::EnsureRender(world).SetScreenSize(int(screen.x), int(screen.y));
        dump::RegisterSections();
        content::RegisterScenes(world, false);
        if (loadout) content::StartWithLoadout(world, *loadout);
        if (piloted) pilot::EnableAutopilot(world);
        world.LoadSceneNow(scene);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            pilot::FeedAutopilot(world);  // nothing unless a test let the pilot play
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
    // With the launcher ready: thrown with no strength and handed over at once, the bird is carried 35 units short
    // of the course's end, where the finale is built (what the course puts ahead is not the caller's business: the
    // bird cannot die).
    void FlyToTheFinale() {
        Game_Manager& gm = *Game_Manager::Instance;
        ASSERT_TRUE(gm.Cur_shoot);
        Shooter_Control& sling = *gm.Cur_shoot;
        Input::MouseButton(0, true, Screen(sling.shoot_point));
        Frames(1);
        Input::MouseButton(0, false, Screen(sling.shoot_point));
        Frames(1);
        ASSERT_TRUE(sling.Shoot_Birde);
        sling.Bird->Exit_Shoot_State();
        PlayerDataController& bird = *gm.Player;
        bird.GetComponent<Collider_Control>()->Un_dead = true;
        bird.GetTransform().SetPosition({gm.Max_Length - 35, 0, 0});
        Frames(2);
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

}  // namespace ct

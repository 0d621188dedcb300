// The first-run hint as a new player follows it: the gesture the hand shows, made literally, and one tap when the
// hand over the bird asks for it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/StateDump.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"
#include "game/ui/EndPanel.h"
#include "game/ui/First_Run_Hint.h"
#include "game/ui/UImanager.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Input;
using fw::Vec2;
using fw::Vec3;

namespace {

struct Followed {
    bool asked = false;       // the hand over the bird asked for the take-over
    bool handedOver = false;  // the bird took over from the projectile
    bool aliveAfter = false;  // and was still flying a second later
    std::string ended;        // how the run ended, if it did
};

// Confirms the loadout with launcher `launcher`, makes the launch hand's gesture as it shows it, then taps once
// when asked (or never, when `tap` is false).
Followed Follow(Game& g, int launcher, bool tap = true, Vec2 pull = {}) {
    Followed out;
    Temp_Data::Instance->shooter_id = launcher;
    g.Frames(2);
    g.Tap("Button_Complite_Read");
    g.Frames(2);
    Game_Manager& gm = *Game_Manager::Instance;
    Shooter_Control& shooter = *gm.Cur_shoot;
    Vec3 press = shooter.shoot_root ? shooter.shoot_root->GetTransform().Position() : shooter.shoot_point;
    auto screen = [&](Vec2 at) { return g.Screen({press.x + at.x, press.y + at.y, 0}); };
    auto* hint = g.world.FindObjectOfType<First_Run_Hint>();
    EXPECT_TRUE(hint && hint->Cur_Stage() == First_Run_Hint::Stage::Launch);
    if (!hint) return out;
    float clock = 0;
    std::vector<First_Run_Hint::Touch> touches = First_Run_Hint::Touches(shooter.Kind());
    // Another pull than the one shown: the same gesture, ending elsewhere.
    if (pull.x != 0 || pull.y != 0)
        for (First_Run_Hint::Touch& t : touches) t.at = pull * (t.at.Length() / touches.back().at.Length());
    for (const First_Run_Hint::Touch& t : touches) {
        for (; clock < t.t; clock += ct::kFrame) g.Frames(1);
        if (t.kind == First_Run_Hint::Touch::Move)
            Input::MouseMove(screen(t.at));
        else
            Input::MouseButton(0, t.kind == First_Run_Hint::Touch::Down, screen(t.at));
    }
    Shoot_Item& item = *shooter.Bird;
    // The throw flies until the hand asks for the take-over (or the run is over without it asking).
    for (int f = 0; f < 6 * 60 && !hint->Take_Over_Asked() && gm.Ended.empty() && !item.Spawn_player; ++f) g.Frames(1);
    out.asked = hint->Take_Over_Asked();
    if (out.asked && tap) {
        Vec2 somewhere{700, 600};  // a tap anywhere on the play field
        Input::MouseButton(0, true, somewhere);
        g.Frames(1);
        Input::MouseButton(0, false, somewhere);
        g.Frames(1);
    }
    for (int f = 0; f < 60 && !item.Spawn_player && gm.Ended.empty(); ++f) g.Frames(1);
    out.handedOver = item.Spawn_player && !gm.Player->On_Dead;
    if (out.handedOver) {
        g.Frames(60);
        out.aliveAfter = !gm.Player->On_Dead;
    }
    out.ended = gm.End_Reason();
    return out;
}

}  // namespace

TEST(FirstRunHint, TheGestureAsShownAndOneTapWhenAskedGetPastTheHandoverOnEverySeedAndLauncher) {
    const char* kinds[] = {"slingshot", "crossbow", "bomb_thrower"};
    for (int launcher = 0; launcher < 3; ++launcher)
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(kinds[launcher]) + " seed " + std::to_string(seed));
            Game g("Test_Game", false, seed);
            Followed f = Follow(g, launcher);
            EXPECT_TRUE(f.asked);
            EXPECT_TRUE(f.handedOver) << f.ended;
            EXPECT_TRUE(f.aliveAfter) << f.ended;
        }
}

TEST(FirstRunHint, TheEndPanelSaysWhyTheRunEnded) {
    // A flat pull with no take-over loses the projectile out of the view; the bird left to fall after the
    // take-over leaves the view or meets an obstacle.
    struct Case {
        const char* name;
        Vec2 pull;
        bool tap;
    } cases[] = {{"flat pull, no tap", {-1.45f, -0.6f}, false}, {"as shown, one tap", {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("Test_Game", false, 3);
        Followed f = Follow(g, 0, c.tap, c.pull);
        for (int i = 0; i < 20 * 60 && !UImanager::Instance->end_panel->IsEnd; ++i) g.Frames(1);
        EndPanel& end = *UImanager::Instance->end_panel;
        ASSERT_TRUE(end.IsEnd);
        std::string ended = Game_Manager::Instance->End_Reason();
        if (c.tap)
            EXPECT_TRUE(ended == "edge" || ended == "obstacle") << ended;
        else
            EXPECT_EQ(ended, "projectile-lost");
        ASSERT_TRUE(end.TextEnded && end.TextEnded->Owner().ActiveInHierarchy());
        const char* words = ended == "edge" ? "飞出界" : ended == "obstacle" ? "撞到障碍物" : "发射物坠落";
        EXPECT_EQ(end.TextEnded->GetText(), words);
    }
}

TEST(FirstRunHint, TheCardsStayBehindTheBirdAndRetireForAPlayerWhoOnlyTaps) {
    Game g("Test_Game", false, 4);
    Followed f = Follow(g, 0);
    ASSERT_TRUE(f.handedOver);
    Game_Manager& gm = *Game_Manager::Instance;
    gm.Player->GetComponent<Collider_Control>()->Un_dead = true;  // a long flight, whatever it meets
    auto* hint = g.world.FindObjectOfType<First_Run_Hint>();
    float shownFor = 0;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        // A short tap every 0.4 s: flaps, never a glide.
        Vec2 at{700, 600};
        if (frame % 24 == 0) Input::MouseButton(0, true, at);
        if (frame % 24 == 2) Input::MouseButton(0, false, at);
        g.Frames(1);
        if (!hint->Hold_Shown() && !hint->Tap_Shown()) continue;
        shownFor += ct::kFrame;
        // Every drawn piece of a card lies left of the bird: the way ahead stays clear.
        float birdX = g.Screen(gm.Player->GetTransform().DrawnPosition()).x;
        nlohmann::json layout = nlohmann::json::parse(fw::StateDump::Text(g.world))["layout"];
        for (const nlohmann::json& d : layout["drawn"])
            if (d["screen"] == "Hint_Cards") {
                float right = float(d["rect"][0]) + float(d["rect"][2]);
                ASSERT_LT(right, birdX - 40) << d.dump() << " at frame " << frame;
            }
    }
    EXPECT_FALSE(hint->Hold_Shown());
    EXPECT_FALSE(hint->Tap_Shown());
    EXPECT_LE(shownFor, First_Run_Hint::Card_Seconds + 0.5f);
}

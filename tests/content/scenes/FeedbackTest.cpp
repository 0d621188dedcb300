// What the player sees and hears when something happens in the shipped run scene: a taken coin, a crash, a won
// run and a new best, read from the state dump as a script would.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/platform/StateDump.h"
#include "game/bird/Dead_Look.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/CoinController.h"
#include "game/launch/Celebration.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"
#include "game/ui/Confetti.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UImanager.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Vec3;
using json = nlohmann::ordered_json;

namespace {

json Dump(const Game& g) {
    return fw::StateDump::Build(g.world);
}

bool Played(const Game& g, const std::string& name) {
    for (const auto& p : g.world.GetSystem<fw::AudioSystem>()->Plays())
        if (p.name == name) return true;
    return false;
}

// The pilot flies the run until the bird is on its own, flying.
bool FlyFree(Game& g) {
    for (int f = 0; f < 60 * 12; ++f) {
        g.Frames(1);
        Game_Manager* gm = Game_Manager::Instance.Get();
        if (gm && gm->Cur_shoot && gm->Cur_shoot->Bird && gm->Cur_shoot->Bird->Spawn_player && gm->Player &&
            gm->Player->Owner().ActiveInHierarchy())
            return true;
    }
    return false;
}

// Puts the bird into the nearest obstacle ahead of it: the next physics step is its crash.
bool IntoTheNextObstacle(Game& g) {
    PlayerDataController& bird = *Game_Manager::Instance->Player;
    Vec3 at = bird.GetTransform().Position();
    fw::Collider2D* next = nullptr;
    for (fw::Collider2D* c : g.world.FindComponents<fw::Collider2D>()) {
        if (!c->Enabled() || !c->CompareTag("Obstacle")) continue;
        fw::Rect b = c->Bounds();
        if (b.x < at.x + 1) continue;
        if (!next || b.x < next->Bounds().x) next = c;
    }
    if (!next) return false;
    fw::Rect b = next->Bounds();
    bird.GetTransform().SetPosition({b.x + b.width / 2, b.y + b.height / 2, 0});
    return true;
}

}  // namespace

// The first coin the pilot takes leaves "+10" where it was, springing up and climbing away as it fades, with a
// sparkle; a second later nothing of it is left. Calmer motion climbs less.
TEST(Feedback, ATakenCoinShowsItsValueRisingAndFadingInASparkle) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calmer motion" : "full motion");
        Game g("Test_Game", true, 11);
        Temp_Data::Instance->reduced_motion = calm;
        int taken = -1;
        for (int f = 0; f < 60 * 40 && taken < 0; ++f) {
            g.Frames(1);
            if (!Dump(g)["effects"]["coin_pops"].empty()) taken = f;
        }
        ASSERT_GE(taken, 0) << "the pilot took no coin";
        EXPECT_TRUE(Played(g, "康陶"));
        json first = Dump(g)["effects"]["coin_pops"][0];
        EXPECT_EQ(first["text"], "+10");
        EXPECT_EQ(first["alpha"], 1.0f);
        EXPECT_GT(first["sparkles"], 0);
        float x0 = first["x"], y0 = first["y"];
        float bird = Game_Manager::Instance->Player->GetTransform().Position().x;
        EXPECT_NEAR(x0, bird, 1.2f) << "shown where the bird took it";
        float lastY = y0, lastAlpha = 1;
        bool rising = true, fading = true;
        for (int f = 0; f < 45; ++f) {
            g.Frames(1);
            json pops = Dump(g)["effects"]["coin_pops"];
            ASSERT_FALSE(pops.empty()) << "gone after " << f + 1 << " frames";
            float y = pops[0]["y"], a = pops[0]["alpha"];
            rising = rising && y >= lastY;
            fading = fading && a <= lastAlpha;
            lastY = y, lastAlpha = a;
            EXPECT_NEAR(float(pops[0]["x"]), x0, 1e-3f) << "it stays where the coin was";
        }
        EXPECT_TRUE(rising);
        EXPECT_TRUE(fading);
        EXPECT_LT(lastAlpha, 0.2f);
        if (calm) {
            EXPECT_LT(lastY - y0, 0.7f);
        } else {
            EXPECT_GT(lastY - y0, 0.9f);
        }
        g.Frames(15);
        json later = Dump(g)["effects"]["coin_pops"];
        for (const auto& p : later)
            EXPECT_NE(float(p["x"]), x0) << "the first coin's value is still up after a second";
        EXPECT_EQ(g.Errors(), "");
    }
}

// A crash: the hit sounds, a flash of at most a tenth of a second, spiral eyes, stars going round the head (in
// front of it and behind), the bird held still where it hit for 0.3 s and then tumbling as it drops; calmer
// motion dims the flash and turns a third as fast.
TEST(Feedback, ACrashShowsADazedBirdAFlashAndATumble) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calmer motion" : "full motion");
        Game g("Test_Game", true, 11);
        Temp_Data::Instance->reduced_motion = calm;
        ASSERT_TRUE(FlyFree(g));
        PlayerDataController& bird = *Game_Manager::Instance->Player;
        EXPECT_TRUE(Dump(g)["effects"]["dazed"].is_null()) << "dazed before any crash";
        ASSERT_TRUE(IntoTheNextObstacle(g));
        for (int f = 0; f < 5 && !bird.On_Dead; ++f) g.Frames(1);
        ASSERT_TRUE(bird.On_Dead);
        EXPECT_TRUE(Played(g, "燕叽-撞墙"));
        EXPECT_TRUE(Played(g, "燕叽-撞击后坠落"));
        json d = Dump(g)["effects"]["dazed"];
        ASSERT_TRUE(d.is_object());
        EXPECT_TRUE(d["eyes"]);
        ASSERT_EQ(d["stars"].size(), 3u);
        EXPECT_GT(d["flash"], 0);
        EXPECT_LE(d["flash"], calm ? Temp_Data::Reduced_Flash : 1.0f);
        float angle = d["model_angle"];
        float flashFor = 0;
        bool front = false, behind = false;
        float starX = d["stars"][0]["x"];
        bool starsMove = false;
        double crashed = g.world.GameTime();
        while (g.world.GameTime() - crashed < 0.28) {
            g.Frames(1);
            d = Dump(g)["effects"]["dazed"];
            if (float(d["flash"]) > 0) flashFor = float(g.world.GameTime() - crashed);
            EXPECT_NEAR(float(d["model_angle"]), angle, 0.01f) << "held where it hit";
            for (const auto& s : d["stars"]) (s["front"] ? front : behind) = true;
            starsMove = starsMove || std::fabs(float(d["stars"][0]["x"]) - starX) > 0.05f;
        }
        EXPECT_LE(flashFor, 0.1f);
        EXPECT_TRUE(starsMove);
        EXPECT_TRUE(front && behind) << "the stars go round the head";
        float y = bird.GetTransform().Position().y;
        g.Frames(30);  // into the drop
        float before = Dump(g)["effects"]["dazed"]["tumbled"];
        g.Frames(12);
        d = Dump(g)["effects"]["dazed"];
        float rate = (float(d["tumbled"]) - before) / (12 * ct::kFrame);
        EXPECT_NEAR(rate, calm ? 180 : 540, 5);
        EXPECT_GT(std::fabs(float(d["model_angle"]) - angle), 1) << "the drawn bird turns";
        EXPECT_LT(bird.GetTransform().Position().y, y) << "it drops";
        EXPECT_TRUE(d["eyes"]);
        EXPECT_EQ(d["stars"].size(), 3u);
        EXPECT_EQ(g.Errors(), "");
    }
}

// A won run sets off fireworks over the city; a run that beats its launcher's best throws confetti over the end
// panel, with the ribbon and its sound, and the panel's button still takes a tap through the paper. Calmer
// motion keeps both small.
TEST(Feedback, AWinSetsOffFireworksOverTheCityAndANewBestThrowsConfettiOverTheEndPanel) {
    struct Case {
        const char* what;
        bool win;
        float score, best;
        bool calm;
        bool fireworks, confetti;
    } cases[] = {
        {"a win beating the best", true, 917, 120, false, true, true},
        {"a win below the best", true, 917, 2000, false, true, false},
        {"a loss beating the best", false, 331, 120, false, false, true},
        {"a loss below the best", false, 331, 900, false, false, false},
        {"a loss equal to the best", false, 120, 120, false, false, false},
        {"a win beating the best, calmer", true, 917, 120, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g("Test_Game", true, 11);
        Temp_Data::Instance->reduced_motion = c.calm;
        ASSERT_TRUE(FlyFree(g));
        Temp_Data::Instance->best_score[size_t(Temp_Data::Instance->shooter_id)] = c.best;
        Game_Manager& gm = *Game_Manager::Instance;
        gm.Cur_Scroe = c.score;
        // A win comes once the city's closing shot holds the camera still.
        gm.stop_follow = c.win;
        gm.Game_Over(c.win, true);
        fw::Camera& cam = *gm.MainCamera();
        int bursts = 0, mostPieces = 0;
        bool sparksInView = true, confettiOnTop = true;
        for (int f = 0; f < 60 * 4; ++f) {
            g.Frames(1);
            json d = Dump(g);
            const json& e = d["effects"];
            ASSERT_TRUE(e.is_object() && e["fireworks"].is_object() && e["confetti"].is_object()) << e.dump();
            bursts = e["fireworks"]["bursts"];
            // Every spark in the sky of the view, over the roofs.
            for (auto* burst : g.world.FindComponents<fw::ParticleBurst>()) {
                if (burst->Owner().Name().rfind("Firework_", 0) != 0) continue;
                for (const auto& p : burst->Particles()) {
                    Vec3 s = cam.WorldToScreen({p.position.x, p.position.y, 0});
                    sparksInView = sparksInView && s.x > -50 && s.x < 1970 && s.y > 1080 * 0.2f && s.y < 1130;
                }
            }
            mostPieces = std::max(mostPieces, int(e["confetti"]["pieces"]));
            // The paper is drawn after (over) everything else of the end panel.
            bool seenPaper = false;
            for (const auto& el : d["layout"]["drawn"]) {
                bool paper = std::string(el["name"]).rfind("Confetti_", 0) == 0;
                if (el["screen"] == "EndPanel" && !paper && seenPaper) confettiOnTop = false;
                seenPaper = seenPaper || paper;
            }
        }
        EXPECT_EQ(bursts > 0, c.fireworks);
        EXPECT_EQ(Played(g, "烟花"), c.fireworks) << "each burst is heard";
        if (c.fireworks) {
            EXPECT_EQ(bursts, c.calm ? 5 : 10);
        }
        EXPECT_TRUE(sparksInView);
        EXPECT_EQ(mostPieces > 0, c.confetti);
        if (c.confetti) {
            EXPECT_GE(mostPieces, c.calm ? 8 : 30);
            EXPECT_LE(mostPieces, c.calm ? 14 : 42);
            EXPECT_TRUE(confettiOnTop);
            EXPECT_TRUE(Played(g, "新纪录"));
        }
        EXPECT_EQ(Played(g, "游戏胜利-叽"), c.win);
        EXPECT_EQ(g.Errors(), "");
    }
}

// The paper lies over the end panel's button, which must still take the tap that starts the next run.
TEST(Feedback, TheConfettiLetsTheEndPanelsButtonBeTapped) {
    Game g("Test_Game", true, 11);
    ASSERT_TRUE(FlyFree(g));
    Temp_Data::Instance->best_score[size_t(Temp_Data::Instance->shooter_id)] = 0;
    Game_Manager::Instance->Cur_Scroe = 250;
    Game_Manager::Instance->Game_Over(false, false);
    for (int f = 0; f < 60 && !(Dump(g)["effects"]["confetti"]["pieces"] > 20); ++f) g.Frames(1);
    ASSERT_GT(Dump(g)["effects"]["confetti"]["pieces"], 20);
    // Held still, every piece of paper right over the button.
    Confetti& shower = *UImanager::Instance->end_panel->Shower;
    shower.SetEnabled(false);
    fw::Vec2 button;
    std::string error;
    ASSERT_TRUE(fw::UI::ScreenCentre(g.world, "Button_EndPanel", button, error)) << error;
    for (auto& piece : shower.pieces)
        if (piece && piece->Owner().ActiveSelf()) {
            piece->color.a = 1;
            piece->GetComponent<fw::UIRect>()->anchoredPosition = {button.x - 960, button.y - 540};
        }
    const Game_Manager* before = Game_Manager::Instance.Get();
    g.Tap("Button_EndPanel");
    g.Frames(2);
    EXPECT_NE(Game_Manager::Instance.Get(), before) << "the run did not start again";
}

// The effects draw from streams of their own: a run with every effect shown leaves the game's shared random
// sequence, the course, the bird and the sounds just as the same run with them switched off.
TEST(Feedback, TheEffectsChangeNothingOfTheRun) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "a won run" : "a crash");
        json runs[2];
        uint32_t next[2];
        for (int shown = 0; shown < 2; ++shown) {
            Game g("Test_Game", true, 23);
            for (float& b : Temp_Data::Instance->best_score) b = 0;
            auto off = [&] {
                if (shown) return;
                for (CoinController* c : g.world.FindComponents<CoinController>()) c->pop = nullptr;
                for (Dead_Look* d : g.world.FindComponents<Dead_Look>()) d->SetEnabled(false);
                for (Celebration* c : g.world.FindComponents<Celebration>()) c->SetEnabled(false);
                if (auto* ui = UImanager::Instance.Get(); ui && ui->end_panel) ui->end_panel->Shower = nullptr;
            };
            for (int f = 0; f < 60 * 14; ++f) {
                off();
                g.Frames(1);
            }
            Game_Manager& gm = *Game_Manager::Instance;
            if (win) {
                gm.Cur_Scroe += 500;
                gm.Game_Over(true, true);
            } else {
                ASSERT_TRUE(IntoTheNextObstacle(g));
            }
            for (int f = 0; f < 60 * 4; ++f) {
                off();
                g.Frames(1);
            }
            json d = Dump(g);
            if (shown) {
                EXPECT_GT(d["effects"]["confetti"]["pieces"], 0) << "no new best shown";
                if (win) {
                    EXPECT_GT(d["effects"]["fireworks"]["bursts"], 0);
                } else {
                    EXPECT_TRUE(d["effects"]["dazed"].is_object());
                }
            }
            for (const char* kept : {"run", "bird", "course", "projectile", "end_panel"}) runs[shown][kept] = d[kept];
            // Every sound of the run but the fireworks' own.
            for (const auto& p : d["sounds"])
                if (p["name"] != "烟花") runs[shown]["sounds"].push_back(p);
            next[shown] = fw::Random::NextU32();
        }
        EXPECT_EQ(runs[0]["bird"], runs[1]["bird"]);
        EXPECT_EQ(runs[0]["course"], runs[1]["course"]);
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(next[0], next[1]) << "the effects moved the shared random sequence";
        EXPECT_GE(runs[1]["run"]["score"], 10) << "no coin was taken";
    }
}

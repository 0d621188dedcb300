// The finale as a player sees it, read from the dump's `finale` section: the ride pulls into a station whose deck
// carries the rails' last stretch and whose stilts stand on the town's ground, the town's street and grass run under
// the whole view from the ride to the win at every shape of screen, and the arrival is cheered.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/StateDump.h"
#include "game/launch/Finale.h"
#include "game/run/Temp_Data.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UImanager.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Input;
using fw::Vec2;
using json = nlohmann::ordered_json;

namespace {

// A run's finale on this screen, from the car's boarding to the end panel, with the dump's `finale` section
// every few frames (and at the car's arrival).
struct Ride {
    json arrival;                     // the frame the car stopped at the station
    json before_arrival;              // the frame before
    json end;                         // once the end panel is open
    std::vector<json> samples;        // while the car rides and the camera pulls back
    std::vector<std::string> sounds;  // what played from the boarding on
};

json Finale(Game& g) {
    return fw::StateDump::Build(g.world)["finale"];
}

Ride RideTheFinale(Vec2 screen, bool calm = false) {
    Ride r;
    Game g("Test_Game", false, 11, nullptr, screen);
    if (Temp_Data* t = Temp_Data::Instance.Get()) t->reduced_motion = calm;
    g.Frames(2);
    g.Tap("Button_Complite_Read");
    Game_Manager& gm = *Game_Manager::Instance;
    g.Frames(2);
    g.FlyToTheFinale();
    PlayerDataController& bird = *gm.Player;
    g.Frames(1);
    if (!gm.car_control) return r;
    // The bird boards the car.
    bird.GetTransform().SetPosition(gm.car_control->Player_Set->Position());
    g.Frames(2);
    UImanager& ui = *UImanager::Instance;
    json last;
    for (int frame = 0; frame < 60 * 30 && !ui.end_panel->IsEnd; ++frame) {
        g.Frames(1);
        json now = Finale(g);
        if (r.arrival.is_null() && now["station"]["arrived"] == true) {
            r.arrival = now;
            r.before_arrival = last;
        }
        // (The bird was carried here at once: the scenery's strips take a few frames to follow.)
        if (frame >= 30 && frame % 6 == 0) {
            r.samples.push_back(now);
            r.samples.back()["strips"] = fw::StateDump::Build(g.world)["background"]["strips"];
        }
        last = now;
    }
    r.end = Finale(g);
    r.end["strips"] = fw::StateDump::Build(g.world)["background"]["strips"];
    json dump = fw::StateDump::Build(g.world);
    for (const auto& s : dump["sounds"]) r.sounds.push_back(s["name"]);
    return r;
}

// The stretch [from, to] of x along the height `edge` is covered by these pictures: those whose solid lower part
// (the ground and the houses or bushes on it, `solid` units from the picture's bottom) crosses that height.
bool Covers(const json& pictures, const std::string& prefix, float from, float to, float edge, float solid,
            std::string& gap) {
    std::vector<std::pair<float, float>> spans;
    for (const auto& p : pictures) {
        std::string name = p["name"];
        float bottom = p["box"]["bottom"], height = p.contains("solid") ? float(p["solid"]) : solid;
        if (name.rfind(prefix, 0) != 0 || bottom > edge + 1e-3f || bottom + height < edge) continue;
        spans.push_back({p["box"]["left"], p["box"]["right"]});
    }
    std::sort(spans.begin(), spans.end());
    float reached = from;
    for (auto [l, r] : spans) {
        if (l > reached + 1e-3f) break;
        reached = std::max(reached, r);
    }
    if (reached >= to - 1e-3f) return true;
    gap = (prefix.empty() ? "the scenery" : prefix) + " stops at x " + std::to_string(reached) + ", the view runs to " +
          std::to_string(to);
    return false;
}

}  // namespace

// The ride ends on the station's deck, not in mid-air: the rails' last stretch rests on the deck, the car pulls in
// slowly and stops on it, and the station's stilts reach the town's ground from the arrival to the win.
TEST(FinaleLook, TheRidePullsIntoAStationThatStandsOnTheTownsGround) {
    Ride r = RideTheFinale({1920, 1080});
    ASSERT_FALSE(r.arrival.is_null()) << "the car never arrived at a station";
    const json& track = r.arrival["track"];
    ASSERT_EQ(track.size(), 14u);
    float endX = track[13][0], endY = track[13][1], lastFrom = track[12][0];
    const json& station = r.arrival["station"];
    float deckTop = station["deck_top"];
    // The rails (half a unit wide) are laid into the deck along the last stretch, a car's length of it at least.
    EXPECT_LE(deckTop, endY + 0.25f);
    EXPECT_GE(deckTop, endY - 0.25f);
    EXPECT_EQ(float(track[12][1]), endY);
    EXPECT_LE(float(station["deck"]["left"]), std::max(lastFrom, endX - 1.8f));
    EXPECT_GE(float(station["deck"]["right"]), endX);
    // The car stands at the end of the rails, having come in slowly.
    EXPECT_NEAR(float(r.arrival["car"]["x"]), endX, 0.01f);
    EXPECT_FALSE(r.arrival["car"]["riding"]);
    ASSERT_FALSE(r.before_arrival.is_null());
    EXPECT_LE(float(r.before_arrival["car"]["speed"]), 2.0f) << "the car ran into the end at speed";
    // Under the deck, the stilts, from the deck down: at the arrival below the view's bottom edge, at the win into the
    // town's street that has risen under the station.
    for (const json* at : {&r.arrival, &r.end}) {
        const json& s = (*at)["station"];
        EXPECT_GE(float(s["stilts"]["top"]), deckTop - 0.3f);
        EXPECT_LE(float(s["stilts"]["left"]), float(s["deck"]["left"]) + 0.3f);
        EXPECT_GE(float(s["stilts"]["right"]), float(s["deck"]["right"]) - 0.3f);
        EXPECT_LT(float(s["stilts"]["bottom"]), float((*at)["view"]["field_bottom"]));
    }
    float street = 1e9f;
    const json& s = r.end["station"];
    for (const auto& p : r.end["city"]["pictures"]) {
        std::string name = p["name"];
        if (name.rfind("city_front", 0) == 0 && float(p["box"]["left"]) <= float(s["deck"]["left"]) &&
            float(p["box"]["right"]) >= float(s["deck"]["right"]))
            street = std::min(street, float(p["box"]["bottom"]));
    }
    ASSERT_LT(street, 1e9f) << "no street of the town under the station";
    EXPECT_LE(float(s["stilts"]["bottom"]), street) << "the stilts stop above the ground";
}

// While the camera pulls back to the win, at every shape of screen up to 21 : 9 and the tallest phone held upright,
// ground runs under the whole width of the play field down to its bottom edge (no bare sky under the town or the
// hills, no hard edge at a side), and at the win the town itself does: its houses and grass (the front street) and its
// skyline (the back towers) from edge to edge.
TEST(FinaleLook, TheTownFillsTheViewAtEveryShapeOfScreen) {
    const Vec2 screens[] = {{2560, 1080}, {1920, 1080}, {1280, 720}, {800, 1200}, {390, 844}};
    for (Vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Ride r = RideTheFinale(screen);
        ASSERT_FALSE(r.end.is_null());
        ASSERT_TRUE(r.end["city"]["closing"]);
        ASSERT_GE(r.samples.size(), 20u);
        r.samples.push_back(r.end);
        for (const json& f : r.samples) {
            if (f["city"]["closing"] != true) continue;  // the zoom that widens the view
            const json& view = f["view"];
            float left = float(view["left"]), right = float(view["right"]);
            float bottom = view["field_bottom"];
            // The street's pictures and the scenery's near and middle strips, as one list, each with the height of
            // what it draws from its bottom up: the street's houses 2 units, a strip its whole height.
            json under = json::array();
            for (const auto& p : f["city"]["pictures"])
                if (std::string(p["name"]).rfind("city_front", 0) == 0)
                    under.push_back(json{{"name", p["name"]}, {"box", p["box"]}, {"solid", 2}});
            for (const auto& s : f["strips"])
                if (s["layer"] != "far")
                    under.push_back(json{{"name", "scenery"},
                                         {"box", s["box"]},
                                         {"solid", float(s["box"]["top"]) - float(s["box"]["bottom"])}});
            std::string gap;
            bool covered = Covers(under, "", left, right, bottom, 0, gap);
            EXPECT_TRUE(covered) << gap;
            if (!covered) break;
        }
        const json& view = r.end["view"];
        float left = float(view["left"]), right = float(view["right"]);
        std::string gap;
        float bottom = view["field_bottom"];
        EXPECT_TRUE(Covers(r.end["city"]["pictures"], "city_front", left, right, bottom, 0.4f, gap)) << gap;
        EXPECT_TRUE(Covers(r.end["city"]["pictures"], "city_back", left, right, bottom, 4, gap)) << gap;
    }
}

// The arrival is cheered once: pennants burst over the deck and the bird calls; calmer motion throws fewer.
TEST(FinaleLook, TheArrivalIsCheeredAndCalmerMotionKeepsItSmall) {
    size_t flying[2] = {0, 0};
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calmer motion" : "full motion");
        Ride r = RideTheFinale({1920, 1080}, calm);
        ASSERT_FALSE(r.arrival.is_null());
        flying[calm] = r.arrival["station"]["pennants_flying"];
        EXPECT_GT(flying[calm], 0u);
        EXPECT_EQ(float(r.end["station"]["pennants_flying"]), 0) << "pennants still flying at the end panel";
        int calls = int(std::count(r.sounds.begin(), r.sounds.end(), "燕叽-啁啾1")) +
                    int(std::count(r.sounds.begin(), r.sounds.end(), "燕叽-啁啾2"));
        EXPECT_GE(calls, 1);
    }
    EXPECT_LT(flying[1] * 2, flying[0]);
}

// What --dump-state tells of a run: the run's numbers, the bird, the launcher and its projectile, the end panel,
// the course, the background, the screens and every sound played.
#include "dump/Dump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/StateDump.h"
#include "engine/platform/Storage.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UI.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/Dead_Look.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/course/CoinController.h"
#include "game/course/Coin_Pop.h"
#include "game/course/ItemController.h"
#include "game/course/ObstacleController.h"
#include "game/course/ObstacleManager.h"
#include "game/launch/Celebration.h"
#include "game/launch/Finale.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"
#include "game/run/Run_Course.h"
#include "game/run/Temp_Data.h"
#include "game/ui/Confetti.h"
#include "game/ui/EndPanel.h"
#include "game/ui/Edge_Markers.h"
#include "game/ui/First_Run_Hint.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/Texts.h"
#include "game/ui/UImanager.h"

using json = nlohmann::ordered_json;

namespace dump {

namespace {

// Names the moment of the run the dump was taken in. The tests run in order and the first that
// holds wins, so a screen that covers the run is named before the flight beneath it. Changing the
// order changes the answer wherever two states hold at once.
const char* Phase(const Game_Manager& g) {
    if (g.read_panel && g.read_panel->Owner().ActiveSelf()) return "loadout";
    auto* ui = UImanager::Instance.Get();
    // Tested before the finale, so a run whose end panel has come up reads "end" even while
    // On_Car_State is still set.
    if (ui && ui->end_panel && ui->end_panel->IsEnd) return "end";
    if (g.On_Car_State) return "finale";
    // Without a launcher only the bird can tell: an active one is already flying, a missing or
    // inactive one means that nothing has been set up yet.
    if (!g.Cur_shoot) return g.Player && g.Player->Owner().ActiveSelf() ? "free_flight" : "loadout";
    auto* item = g.Cur_shoot->Bird.Get();
    // Spawn_player is asked first, so an item that has let the bird out reads "free_flight" even
    // if is_Enbale is still set on it. A launcher with no item, or with one in none of the three
    // states, falls through to "launcher_ready".
    if (item && item->Spawn_player) return "free_flight";
    if (item && item->is_Enbale) return "projectile";
    if (item && item->Lost()) return "lost";
    return "launcher_ready";
}

// The markers on the view's edges, each with where along its edge it shows: screen x on the top and bottom edges,
// screen y on the right one (pixels).
json EdgeMarkers(const fw::World& w) {
    json out = json::array();
    auto all = w.FindComponents<Edge_Markers>();
    fw::Camera* cam = Game_Manager::Instance ? Game_Manager::Instance->MainCamera() : nullptr;
    // An empty list, not null, when nothing can be measured: the caller puts the result straight
    // under "edge_markers", which thus stays an array.
    if (all.empty() || !cam) return out;
    fw::Rect view;
    if (!Edge_Markers::View(view)) return out;
    // Only the first Edge_Markers component is read, even if the world holds several.
    for (const Edge_Markers::Marker& m : all.front()->Shown()) {
        using Edge = Edge_Markers::Edge;
        json j{{"kind", m.kind}, {"edge", Edge_Markers::Edge_Name(m.edge)}};
        // A marker moves along one axis of its edge, and only that one is kept from the
        // conversion. On the right edge the world x is the view's own right side; for the others
        // the 0 given as y just fills the place, since y is dropped.
        if (m.edge == Edge::Right)
            j["screen_y"] = cam->WorldToScreen({view.XMax(), m.y, 0}).y;
        else
            j["screen_x"] = cam->WorldToScreen({m.x, 0, 0}).x;
        out.push_back(j);
    }
    return out;
}

// Which course the run flies: "own", "daily YYYY-MM-DD" or "challenge".
std::string Course_Name() {
    // A plan of any kind but Daily and Challenge is told as "own", so a new kind of course needs
    // its own branch here to be told apart.
    const Course_Plan& p = Run_Course::Planned();
    return p.kind == Course_Plan::Kind::Daily       ? "daily " + p.date.Text()
           : p.kind == Course_Plan::Kind::Challenge ? "challenge"
                                                    : "own";
}

// A brace list of plain numbers becomes a JSON array, so this gives [x, y, z]. The objects
// elsewhere come from lists whose every element is a pair that starts with a string.
json Vec(fw::Vec3 v) {
    return json{v.x, v.y, v.z};
}

// The run's own numbers, read from the game manager; null while there is none. The world parameter
// goes unused but stays, because RegisterSections needs one signature for all its sections.
json RunSection(const fw::World&) {
    auto* g = Game_Manager::Instance.Get();
    if (!g) return nullptr;
    // The seed is a number or null. Both branches are wrapped in json because the conditional
    // operator needs one common type, and Seed() is dereferenced only after it has tested true.
    return json{{"score", g->Cur_Scroe},
                {"distance", g->Cur_Fly_Length},
                {"on_fly", g->on_fly},
                {"max_length", g->Max_Length},
                {"phase", Phase(*g)},
                {"shown_score", g->LastScore()},
                {"finale_built", g->On_Spaw_trail},
                {"ended", g->Ended},
                {"end_cause", g->End_Cause},
                {"seed", Run_Course::Seed() ? json(*Run_Course::Seed()) : json(nullptr)},
                {"course", Course_Name()}};
}

// The bird is reached through the manager, so the section is null until both exist. Its body,
// state machine and pose are each optional and give zeros or empty strings when absent, which
// keeps the keys the same from dump to dump.
json BirdSection(const fw::World&) {
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->Player) return nullptr;
    PlayerDataController& d = *g->Player;
    auto* m = d.GetComponent<PlayerStateMachine>();
    fw::Vec3 p = d.GetTransform().Position();
    fw::Vec2 v = d.Rb ? d.Rb->Velocity() : fw::Vec2{};
    fw::SceneObject* pose = d.ShownPose();
    // Skin and hat are two-way choices: any value other than the one tested is written as the
    // second name. A third skin or hat would need a case here and in LoadoutSection.
    return json{{"active", d.Owner().ActiveInHierarchy()},
                {"state", m ? m->CurrentStateName() : ""},
                {"x", p.x},
                {"y", p.y},
                {"vx", v.x},
                {"vy", v.y},
                {"gravity_scale", d.Rb ? d.Rb->GravityScale() : 0.0f},
                {"pose", pose ? pose->Name() : ""},
                {"skin", d.SkinType == PlayerSkinType::S_羽身 ? "羽身" : "木身"},
                {"hat", d.WeaponryType == PlayerWeaponryType::W_机关帽 ? "机关帽" : "草帽"},
                {"dead", d.On_Dead},
                {"poses",
                 [&] {
                     // int(c.pose) picks the name, so this list must follow the order of the pose
                     // enum's values; a pose added or moved there needs the same change here.
                     static const char* names[] = {"Rise", "Fall", "Glide", "Sleep"};
                     json list = json::array();
                     for (auto& c : d.PoseHistory())
                         list.push_back(json{{"time", c.time}, {"pose", names[int(c.pose)]}});
                     return list;
                 }()},
                {"death_frame",
                 [&] {
                     auto* c = d.GetComponent<Collider_Control>();
                     return c ? c->deathFrame : 0ull;
                 }()},
                {"items", {{"孔明灯", d.Had_Item_孔明灯}, {"离人泪", d.Had_Item_离人泪}}}};
}

// What is picked on the ready panel, which may differ from what the bird wears in BirdSection, as
// that one reads the bird's own fields. "shown" asks for the whole hierarchy, while Phase asks
// only for the panel's own flag, so the two can disagree when a parent is switched off.
json LoadoutSection(const fw::World&) {
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->read_panel) return nullptr;
    ReadyPanel& r = *g->read_panel;
    return json{{"shown", r.Owner().ActiveInHierarchy()},
                {"skin", r.SkinType == PlayerSkinType::S_羽身 ? "羽身" : "木身"},
                {"hat", r.WeaponryType == PlayerWeaponryType::W_机关帽 ? "机关帽" : "草帽"},
                {"launcher", r.I_FaSheTai}};
}

json LauncherSection(const fw::World&) {
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->Cur_shoot) return nullptr;
    Shooter_Control& s = *g->Cur_shoot;
    // The preview as the player sees it: world positions.
    json preview = json::array();
    const fw::LineRenderer* line = s.PreviewLine();
    // The test of the line sits in the loop's condition, so a launcher without a preview line
    // gives an empty list and a "preview_points" of 0.
    for (int i = 0; line && i < line->PositionCount(); ++i) {
        fw::Vec3 p = line->WorldPosition(i);
        preview.push_back(json{p.x, p.y});
    }
    return json{{"kind", s.Kind()},   {"rest_point", Vec(s.shoot_point)}, {"thrown", s.Shoot_Birde},
                {"state", s.State()}, {"pull", s.Cur_Pull_Length},        {"preview_points", preview.size()},
                {"preview", preview}};
}

// Null until the launcher holds an item. All three links are tested from left to right, as each
// one is reached through the one before it.
json ProjectileSection(const fw::World&) {
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->Cur_shoot || !g->Cur_shoot->Bird) return nullptr;
    Shoot_Item& i = *g->Cur_shoot->Bird;
    fw::Vec3 p = i.GetTransform().Position();
    return json{{"x", p.x},
                {"y", p.y},
                {"phase", i.Phase()},
                {"time_left", i.Cur_Shoot_Time},
                {"hits", i.Cur_Hit_Count},
                {"hit_budget", i.Max_Hit_Count}};
}

json EndPanelSection(const fw::World&) {
    auto* ui = UImanager::Instance.Get();
    if (!ui || !ui->end_panel) return nullptr;
    EndPanel& e = *ui->end_panel;
    // The score, seed and button texts are given even while the panel is hidden. The best score's
    // text and the new-best mark count only when active in the hierarchy, so a hidden one reads as
    // "" or false.
    return json{{"shown", e.Owner().ActiveInHierarchy()},
                {"variant", e.Variant()},
                {"score_text", e.TextScore ? e.TextScore->GetText() : ""},
                {"seed_text", e.TextSeed ? e.TextSeed->GetText() : ""},
                {"button_text", e.btn_text ? e.btn_text->GetText() : ""},
                {"best_text", e.TextBest && e.TextBest->Owner().ActiveInHierarchy() ? e.TextBest->GetText() : ""},
                {"new_best", e.NewBest && e.NewBest->ActiveInHierarchy()}};
}

json CourseSection(const fw::World& w) {
    if (!Game_Manager::Instance) return nullptr;
    json shatter = nullptr;
    // This pointer lives only inside the if, which is why the manager is fetched once more below.
    // The record is optional: "last_shatter" stays null until something has been shattered.
    if (auto* course = ObstacleManager::Instance.Get(); course && course->Last_Shatter) {
        const Shatter_Record& s = *course->Last_Shatter;
        // "pieces_made" is the difference of the two counts: 2 pieces before and 9 after give 7.
        shatter = json{{"kind", s.kind},
                       {"pieces_before", s.report.pieces_before},
                       {"pieces_made", s.report.pieces_after - s.report.pieces_before},
                       {"pieces_after", s.report.pieces_after},
                       {"triangles_before", s.report.triangles_before},
                       {"triangles_after", s.report.triangles_after},
                       {"empty_pieces", s.report.empty_pieces}};
    }
    // What the generator has placed so far, in order, gone or not: a seed's course, whatever the flight did.
    auto placed = [](const std::vector<Placed_Record>& list) {
        json out = json::array();
        for (const Placed_Record& p : list) out.push_back(json{{"kind", p.kind}, {"x", p.at.x}, {"y", p.at.y}});
        return out;
    };
    ObstacleManager* course = ObstacleManager::Instance.Get();
    // The three counts are of components in the world at the moment of the dump, so they can
    // differ from the lengths of the placed lists, which are records. Without an obstacle manager
    // those lists are empty arrays.
    return json{{"obstacles", w.FindComponents<ObstacleController>().size()},
                {"coins", w.FindComponents<CoinController>().size()},
                {"items", w.FindComponents<ItemController>().size()},
                {"last_shatter", shatter},
                {"placed", course ? placed(course->Placed) : json::array()},
                {"pickups_placed", course ? placed(course->Placed_Pickups) : json::array()},
                {"edge_markers", EdgeMarkers(w)}};
}

// Turns a corner and a size into four edges, with y growing upwards: x 2, y 1, width 4 and height
// 3 give left 2, right 6, bottom 1 and top 4.
json Box(fw::Rect r) {
    return json{{"left", r.x}, {"right", r.x + r.width}, {"bottom", r.y}, {"top", r.y + r.height}};
}

json BackgroundSection(const fw::World&) {
    auto* bg = BackGrpund_Manager::Instance.Get();
    if (!bg) return nullptr;
    // The x of the first entry that still exists, or null if none does. The parameter is auto
    // because the layers' lists hold different types, and the return type is written out because
    // one return gives a number and the other nullptr.
    auto first = [](auto& list) -> json {
        for (auto& s : list)
            if (s) return s->GetTransform().LocalPosition().x;
        return nullptr;
    };
    // The same pick as above but from the drawn position, so that a reader can compare where a
    // strip is kept with where it is shown.
    auto firstDrawn = [](auto& list) -> json {
        for (auto& s : list)
            if (s) return s->GetTransform().DrawnPosition().x;
        return nullptr;
    };
    return json{{"enabled", bg->on_enbale},
                {"screen_size", bg->Screen_size},
                {"screen_height", bg->Screen_Height},
                {"near_first_x", first(bg->Shor_Back_list)},
                {"middle_first_x", first(bg->Middle_Back_list)},
                {"far_first_x", first(bg->Far_Back_list)},
                {"near_first_drawn_x", firstDrawn(bg->Shor_Back_list)},
                {"middle_first_drawn_x", firstDrawn(bg->Middle_Back_list)},
                {"far_first_drawn_x", firstDrawn(bg->Far_Back_list)},
                {"strips",
                 [&] {
                     // Every strip's box as drawn, by layer: what of the view the scenery covers.
                     json out = json::array();
                     // Takes a renderer that may be null and skips it, so the loops below can pass
                     // on an entry that is gone without a test of their own.
                     auto add = [&](const char* layer, fw::SpriteRenderer* r) {
                         if (r) out.push_back(json{{"layer", layer}, {"box", Box(r->Bounds())}});
                     };
                     // Near and middle entries are components that carry their renderer in sprtie,
                     // while the far list holds the renderers themselves. Boxes are written in the
                     // order near, middle, far.
                     for (auto& c : bg->Shor_Back_list) add("near", c ? c->sprtie.Get() : nullptr);
                     for (auto& c : bg->Middle_Back_list) add("middle", c ? c->sprtie.Get() : nullptr);
                     for (auto& r : bg->Far_Back_list) add("far", r.Get());
                     return out;
                 }()},
                {"near_speed", Vec(bg->Shor_Back_speed)},
                {"middle_speed", Vec(bg->middle_Back_speed)},
                {"far_speed", Vec(bg->far_Back_speed)}};
}

// The finale as it is drawn, in world units: the track's points, the car, the station (its deck's top carries the
// rails; its stilts stand on the town's ground), every picture of the city with its box, and the main camera's
// view with the play field inside it (the bands of a tall window cover the rest). Null before it is built.
json FinaleSection(const fw::World&) {
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->car_control) return nullptr;
    Car_Control& car = *g->car_control;
    // Stays an empty array when the car has no Trail, while the station and the city below are
    // null when absent.
    json track = json::array();
    if (car.Trail)
        for (int i = 0; i < car.Trail->PositionCount(); ++i) {
            fw::Vec3 p = car.Trail->WorldPosition(i);
            track.push_back(json{p.x, p.y});
        }
    // Needs both the deck and the stilts, since the boxes of both are read; with only one of them
    // the station is told as null.
    json station = nullptr;
    if (Finale_Station* s = car.station.Get(); s && s->Deck && s->Stilts)
        station = json{{"deck", Box(s->Deck->Bounds())},
                       {"deck_top", s->Deck->GetTransform().Position().y},
                       {"stilts", Box(s->Stilts->Bounds())},
                       {"arrived", s->Arrived},
                       {"pennants_flying", [&] {
                            // Adds up the live particles of all pennants, counting a missing
                            // pennant as none, so above 0 means that at least one is flying.
                            size_t n = 0;
                            for (auto& p : s->Pennants) n += p ? p->AliveCount() : 0;
                            return n;
                        }()}};
    json city = nullptr;
    if (M_City_Control* c = car.m_city.Get()) {
        json pictures = json::array();
        // Takes in renderers at any depth under the city, then leaves out the inactive ones, so
        // the list holds only pictures that are switched on.
        for (fw::SpriteRenderer* r : c->Owner().GetComponentsInChildren<fw::SpriteRenderer>())
            if (r->Owner().ActiveInHierarchy())
                pictures.push_back(json{{"name", r->Owner().Name()}, {"box", Box(r->Bounds())}});
        fw::Vec3 at = c->GetTransform().Position();
        city = json{{"x", at.x}, {"y", at.y}, {"closing", c->Bird_Take}, {"pictures", pictures}};
    }
    json view = nullptr;
    if (fw::Camera* cam = g->MainCamera()) {
        // Two opposite corners of the picture are enough for the whole view: pixel (0, 0) gives
        // left and bottom, the full pixel size gives right and top.
        fw::Vec3 a = cam->ScreenToWorld({0, 0, 0});
        fw::Vec3 b = cam->ScreenToWorld({float(cam->PixelWidth()), float(cam->PixelHeight()), 0});
        // The camera's size is divided by View_Scale to get half the height of the play field.
        // With a view from -10 to 10, a size of 10 and a scale of 1.25, the middle is 0 and the
        // field runs from -8 to 8. The lower bound on the scale keeps a zero from dividing.
        float middle = 0.5f * (a.y + b.y), field = cam->OrthographicSize() / std::max(g->View_Scale, 1e-6f);
        view = json{{"left", a.x},
                    {"right", b.x},
                    {"bottom", a.y},
                    {"top", b.y},
                    {"field_bottom", middle - field},
                    {"field_top", middle + field}};
    }
    fw::Vec3 carAt = car.GetTransform().Position();
    return json{{"track", track},
                {"car", {{"x", carAt.x}, {"y", carAt.y}, {"riding", car.On_Enbale}, {"speed", car.Cur_Speed}}},
                {"station", station},
                {"city", city},
                {"view", view}};
}

json UiSection(const fw::World& w) {
    // Screens that are shown, each with the buttons a script can click on it.
    json panels = json::array();
    // Screens are looked up by object name and told in this order; a name that isn't found is left
    // out. A renamed or new screen must be changed here too.
    for (const char* name : {"MainMenu", "HUD", "ReadyPanel", "SettingPanel", "EndPanel", "PlayerDataSettings"}) {
        fw::SceneObject* o = w.Find(name);
        if (!o) continue;
        json buttons = json::array();
        // Only activity is asked, so a button that is shown but can't be pressed is listed too,
        // unlike in WidgetsSection and LayoutSection.
        for (fw::Button* b : o->GetComponentsInChildren<fw::Button>())
            if (b->Owner().ActiveInHierarchy()) buttons.push_back(b->Owner().Name());
        panels.push_back(json{{"name", name}, {"buttons", buttons}});
    }
    return panels;
}

json SaveSection(const fw::World&) {
    auto* t = Temp_Data::Instance.Get();
    if (!t) return nullptr;
    fw::DeviceStorage* storage = fw::GetDeviceStorage();
    // Skin and weapon are the enum's numbers here, not the names that BirdSection writes.
    // "reduced_motion" is the stored field, while "reduced_motion_in_play" is what
    // Reduced_Motion() answers now. "kept_in" is empty when the device has no storage.
    return json{{"skin", int(t->skin)},
                {"weapon", int(t->weapon)},
                {"shooter_id", t->shooter_id},
                {"bgm_volum", t->bgm_volum},
                {"sfx_volum", t->sfx_volum},
                {"best_score", t->best_score},
                {"hint_seen", t->hint_seen},
                {"reduced_motion", t->reduced_motion},
                {"language", Texts::Code(t->language)},
                {"developer", t->developer},
                {"reduced_motion_in_play", Temp_Data::Reduced_Motion()},
                {"kept_in", storage ? storage->Where(Temp_Data::Document) : ""}};
}

json HintSection(const fw::World& w) {
    auto hints = w.FindComponents<First_Run_Hint>();
    if (hints.empty()) return nullptr;
    First_Run_Hint& h = *hints.front();
    // The hand counts as shown by its colour's alpha, so one that has faded out fully, or that
    // doesn't exist, reads as false.
    float hand = h.Hand ? h.Hand->GetColor().a : 0;
    return json{{"stage", h.Stage_Name()},
                {"hand", hand > 0},
                {"take_over", h.Take_Over_Asked()},
                {"tap", h.Tap_Shown()},
                {"hold", h.Hold_Shown()}};
}

// Null means that there is no menu or no text to read; an empty "best_text" means that the text
// exists but is hidden.
json MenuSection(const fw::World& w) {
    auto menus = w.FindComponents<MainMenuPanel>();
    if (menus.empty() || !menus.front()->Text_Best) return nullptr;
    fw::Text& best = *menus.front()->Text_Best;
    return json{{"best_text", best.Owner().ActiveInHierarchy() ? best.GetText() : ""}};
}

// Maps each widget's name to its centre on the screen, for a script that wants to point at it.
// Without a UI system the result is an empty object, not null.
json WidgetsSection(const fw::World& w) {
    json out = json::object();
    auto* ui = w.GetSystem<fw::UISystem>();
    if (!ui) return out;
    for (fw::Selectable* s : w.FindComponents<fw::Selectable>()) {
        fw::Vec2 at;
        // Widgets that can't be used, or for which no centre is found, are left out; `at` is read
        // only after ScreenCentre has said yes. The name is the key, so of two widgets with the
        // same name the later one replaces the earlier.
        if (s->IsInteractable() && ui->ScreenCentre(s->Owner(), at)) out[s->Owner().Name()] = json{at.x, at.y};
    }
    return out;
}

// The screen (the canvas's child) an element of the UI belongs to: "HUD", "SettingPanel", ...
std::string ScreenOf(const fw::SceneObject& o) {
    // Climbs until the parent carries a Canvas: for a Label in Score in HUD under the canvas it
    // passes Score and stops at HUD. With no canvas above, it ends at the topmost object and gives
    // that name.
    const fw::Transform* t = &o.GetTransform();
    while (t->Parent() && !t->Parent()->Owner().GetComponent<fw::Canvas>()) t = t->Parent();
    return t->Owner().Name();
}

// Where the element is on the screen: pixels from the bottom left, as the pointer counts them.
json ScreenRect(const fw::UISystem::Node& n) {
    // The rectangle is first taken into canvas units as an upright box, then scaled to pixels: a
    // box of 10, 20, 100, 40 at a scale of 1.5 gives [15, 30, 150, 60].
    fw::Rect b = n.toCanvas.Bounds(n.rect);
    return json{b.x * n.scale, b.y * n.scale, b.width * n.scale, b.height * n.scale};
}

// An element is drawn if the alpha handed in, which LayoutSection takes from the UI node, is above
// zero and at least one of its graphics is enabled with a colour that isn't fully transparent. An
// object without graphics is never drawn, though its children may be.
bool Drawn(const fw::SceneObject& o, float alpha) {
    if (alpha <= 0) return false;
    for (fw::Graphic* g : o.GetComponents<fw::Graphic>())
        if (g->Enabled() && g->GetColor().a > 0) return true;
    return false;
}

// Where the UI lies on the screen and what it says: every button that can be pressed, every element drawn and every
// drawn text with its words, each by the screen it belongs to with its rectangle [x, y, width, height] in pixels from
// the bottom left; and the screen's covered edges.
json LayoutSection(const fw::World& w) {
    auto* ui = w.GetSystem<fw::UISystem>();
    if (!ui) return nullptr;
    fw::Input::Insets in = fw::Input::SafeArea();
    json buttons = json::array(), drawn = json::array(), texts = json::array();
    for (const fw::UISystem::Node& n : ui->Nodes()) {
        // A node refers to its object by a handle that can come back null, so this test must stay
        // ahead of every use of the object.
        const fw::SceneObject* o = n.object.Get();
        if (!o) continue;
        std::string screen = ScreenOf(*o);
        json rect = ScreenRect(n);
        json e{{"name", o->Name()}, {"screen", screen}, {"rect", rect}};
        // Buttons are collected before the test for drawing: one that can be pressed but has no
        // visible graphic of its own still appears under "buttons", though not under "drawn".
        if (auto* b = o->GetComponent<fw::Button>(); b && b->IsInteractable()) buttons.push_back(e);
        if (!Drawn(*o, n.alpha)) continue;
        drawn.push_back(e);
        // A button's or a tile's words are named after it.
        if (auto* t = o->GetComponent<fw::Text>(); t && !t->GetText().empty()) {
            // Only an object named exactly "Label" borrows its parent's name: a Label under Start
            // is told as "Start". Without a parent it keeps its own.
            const fw::Transform* parent = o->GetTransform().Parent();
            std::string name = o->Name() == "Label" && parent ? parent->Owner().Name() : o->Name();
            texts.push_back(json{{"name", name}, {"screen", screen}, {"text", t->GetText()}, {"rect", rect}});
        }
    }
    return json{{"screen", {fw::Input::ScreenWidth(), fw::Input::ScreenHeight()}},
                {"safe_area", {{"left", in.left}, {"right", in.right}, {"top", in.top}, {"bottom", in.bottom}}},
                {"buttons", buttons},
                {"drawn", drawn},
                {"texts", texts}};
}

// What the game shows of its moments: the values taken coins leave rising, the crashed bird's dazed look, the
// fireworks of a win and the confetti of a new best.
json EffectsSection(const fw::World& w) {
    // Without a game manager the whole section is null. Past this point each effect stands for
    // itself: the coins give a list that may be empty, the other three stay null until there is
    // something to tell.
    if (!Game_Manager::Instance) return nullptr;
    json pops = json::array();
    for (Coin_Pop* p : w.FindComponents<Coin_Pop>()) {
        if (!p->Shown()) continue;
        fw::Vec3 at = p->Value_Position();
        pops.push_back(json{{"text", p->Text()},
                            {"x", at.x},
                            {"y", at.y},
                            {"alpha", p->Alpha()},
                            {"sparkles", p->sparkle ? p->sparkle->AliveCount() : 0}});
    }
    json dazed = nullptr;
    // The manager was tested at the top, so only the bird and its look can be missing here. The
    // object is built only while the look is shown, so its "shown" is true whenever "dazed" isn't
    // null.
    if (PlayerDataController* bird = Game_Manager::Instance->Player.Get())
        if (auto* look = bird->GetComponent<Dead_Look>(); look && look->Shown()) {
            json stars = json::array();
            for (const auto& s : look->stars)
                if (s && s->Owner().ActiveInHierarchy()) {
                    fw::Vec3 p = s->GetTransform().Position();
                    // Tells whether the star is sorted above order 10: one at 11 is in front, one
                    // at 10 is not.
                    stars.push_back(json{{"x", p.x}, {"y", p.y}, {"front", s->SortingOrder() > 10}});
                }
            dazed = json{
                {"shown", true},
                {"eyes", look->eyes && look->eyes->ActiveInHierarchy()},
                {"stars", stars},
                {"flash", look->flash && look->flash->Owner().ActiveInHierarchy() ? look->flash->GetColor().a : 0.0f},
                {"tumbled", look->Tumbled()},
                {"model_angle", bird->Modle ? bird->Modle->LocalEulerZ() : 0.0f}};
        }
    json fireworks = nullptr;
    if (auto all = w.FindComponents<Celebration>(); !all.empty())
        fireworks = json{
            {"started", all.front()->Started()}, {"bursts", all.front()->Fired()}, {"sparks", all.front()->Sparks()}};
    json confetti = nullptr;
    if (auto* ui = UImanager::Instance.Get(); ui && ui->end_panel && ui->end_panel->Shower)
        confetti = json{{"falling", ui->end_panel->Shower->Falling()}, {"pieces", ui->end_panel->Shower->Shown()}};
    return json{{"coin_pops", pops}, {"dazed", dazed}, {"fireworks", fireworks}, {"confetti", confetti}};
}

// Lists the plays in the order the audio system keeps them; without that system the list is empty,
// not null.
json SoundsSection(const fw::World& w) {
    auto* audio = w.GetSystem<fw::AudioSystem>();
    json plays = json::array();
    if (!audio) return plays;
    for (auto& p : audio->Plays()) plays.push_back(json{{"type", p.type}, {"name", p.name}, {"time", p.time}});
    return plays;
}

}  // namespace

// Can be called more than once: the flag lets only the first call register, so no section is
// handed over twice.
void RegisterSections() {
    static bool done = false;
    if (done) return;
    done = true;
    using fw::StateDump;
    // The braces form one list, so every pair must have the same type. That holds because each
    // section is a plain function that takes a const fw::World& and returns json; one with another
    // signature would not compile here.
    for (auto [name, section] : {
             std::pair{"run", &RunSection},
             std::pair{"bird", &BirdSection},
             std::pair{"loadout", &LoadoutSection},
             std::pair{"launcher", &LauncherSection},
             std::pair{"projectile", &ProjectileSection},
             std::pair{"end_panel", &EndPanelSection},
             std::pair{"course", &CourseSection},
             std::pair{"background", &BackgroundSection},
             std::pair{"finale", &FinaleSection},
             std::pair{"ui", &UiSection},
             std::pair{"save", &SaveSection},
             std::pair{"hint", &HintSection},
             std::pair{"menu", &MenuSection},
             std::pair{"widgets", &WidgetsSection},
             std::pair{"layout", &LayoutSection},
             std::pair{"effects", &EffectsSection},
             std::pair{"sounds", &SoundsSection},
         })
        StateDump::Register(name, section);
    // Inside the same guard, so the ghost and challenge sections are registered once as well,
    // after those above.
    RegisterCourseSections();
}

}  // namespace dump

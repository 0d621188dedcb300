// The templates a run copies from: the slingshot with its projectile, pick-ups, ground, the lantern, the finale.
#include "content/Parts.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Art.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "game/bird/Koming_light_control.h"
#include "game/course/CoinController.h"
#include "game/course/Coin_Pop.h"
#include "game/course/ItemController.h"
#include "game/course/MapManager.h"
#include "game/launch/Celebration.h"
#include "game/launch/Finale.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"

using fw::Color;
using fw::Vec3;

namespace content {

namespace {

// Assembles the objects a run uses as patterns: slingshot and projectile, coin, item, ground,
// lantern and finale. Physics and speed values come mostly from Tuning, while art offsets and draw
// orders are written here. A root carries the logic, and its pictures hang below it as children,
// so a drawing can move on its own. Animation clips find those children by name, so renaming a
// child means changing its clip too. The finale depends on order: its track has to be laid out
// before the city can be placed at its end.
fw::LineRenderer& Band(fw::World& w, fw::Transform& parent, std::string name, Vec3 anchor, int order) {
    fw::SceneObject& o = Child(w, &parent, std::move(name), anchor);
    auto& line = o.AddComponent<fw::LineRenderer>();
    line.SetPositionCount(2);
    // Both points start on the anchor, so the band has no length until something moves them.
    line.SetPosition(0, {});
    line.SetPosition(1, {});
    // Points are relative to the band's own object, so they stay right wherever a copy of the
    // slingshot is placed.
    line.SetUseWorldSpace(false);
    line.SetWidth(0.13f, 0.11f);
    line.SetColors(Color::Hex(0x9a3b2e), Color::Hex(0x7c2a22));
    line.SetSortingOrder(order);
    return line;
}

// A gentle looping bob (and a slow turn) for pick-ups, so they read as alive.
void Bob(fw::World&, fw::SceneObject& o, const std::string& child, float height, float seconds) {
    auto& an = o.AddComponent<fw::Animator>();
    auto& clip = an.AddState("idle", true);
    // The first and last keys are both 0, so the loop closes without a jump. For the coin the
    // picture rises to 0.12 at 0.6 seconds and is back at 1.2. The key sets the child's height
    // outright, so the picture should rest at 0.
    clip.Key(child, fw::AnimatedProperty::PositionY,
             fw::AnimationCurve::SmoothThrough({{0, 0}, {seconds * 0.5f, height}, {seconds, 0}}));
    an.SetDefaultState("idle");
}

}  // namespace

// Body, collider and logic sit on the pod itself, with the picture under a separate model object.
// The caller keeps the returned Shoot_Item as the launcher's projectile.
Shoot_Item& AddProjectile(fw::World& w, fw::Transform& parent, const Tuning& t, Vec3 at) {
    fw::SceneObject& pod = Child(w, &parent, "Projectile", at);
    auto& rb = pod.AddComponent<fw::RigidBody2D>();
    rb.SetMass(t.projectileMass);
    rb.SetGravityScale(t.projectileGravity);
    // Physics may move the pod but not spin it; any turning is left to the model.
    rb.SetFreezeRotation(true);
    auto& col = pod.AddComponent<fw::CircleCollider2D>();
    col.SetRadius(0.45f);
    // A trigger reports what it touches without being pushed back by it.
    col.SetTrigger(true);
    auto& item = pod.AddComponent<Shoot_Item>();
    item.Max_Shoot_Time = t.Max_Shoot_Time;
    item.Fly_Normal_velocity = t.Fly_Normal_velocity;
    item.rb = &rb;
    item.Collider = &col;
    fw::SceneObject& model = Child(w, &pod.GetTransform(), "Modle");
    AddSprite(w, &model.GetTransform(), "Pod", "projectile_pod", {0, -0.28f, 0}, 9);
    item.Modle = &model.GetTransform();
    return item;
}

Shooter_Control& SlingshotTemplate(fw::World& w, const Tuning& t) {
    fw::SceneObject& root = w.CreateTemplate("Slingshot");
    auto& sc = root.AddComponent<Shooter_Control>();
    fw::Transform& rt = root.GetTransform();
    AddSprite(w, &rt, "Frame", "slingshot_frame", {}, 8);
    sc.Max_Pull_Length = t.Max_Pull_Length;
    sc.shoot_root = &Child(w, &rt, "shoot_root", {0, 2.18f, 0});

    auto& back = Band(w, rt, "Band_Back", {-0.39f, 2.27f, 0}, 7);
    auto& front = Band(w, rt, "Band_Front", {0.38f, 2.27f, 0}, 12);
    for (auto* line : {&back, &front}) {
        auto& band = line->Owner().AddComponent<Line_Control>();
        band.Push_Line = line;
        band.Max_Lenght = t.bandMaxLength;
        sc.line_Controls.push_back(&band);
    }
    // The front band throws: the one nearer the player is first in the list.
    std::swap(sc.line_Controls[0], sc.line_Controls[1]);

    auto& pouch = AddSprite(w, &rt, "Bullet_slot", "slingshot_pouch", {0, 2.18f, 0}, 11);
    sc.Bullet_slot = &pouch.Owner();

    auto& arc = PreviewLine(w, rt, {0, 2.18f, 0});
    sc.shoot_line = &arc;

    sc.Bird = &AddProjectile(w, rt, t, {0, 2.18f, 0});
    return sc;
}

fw::SceneObject& CoinTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Coin");
    root.SetTag("Coin");
    auto& col = root.AddComponent<fw::CircleCollider2D>();
    col.SetRadius(0.32f);
    col.SetTrigger(true);
    auto& coin = root.AddComponent<CoinController>();
    AddSprite(w, &root.GetTransform(), "Picture", "coin", {}, 5);
    Bob(w, root, "Picture", 0.12f, 1.2f);

    // Taken, it leaves a twinkle of gold and its value climbing away.
    fw::SceneObject& pop = Child(w, &root.GetTransform(), "Pop");
    auto& shown = pop.AddComponent<Coin_Pop>();
    fw::ParticleBurst::Settings s;
    s.count = 16;
    s.speedMin = 1.5f;
    s.speedMax = 3.8f;
    s.lifetimeMin = 0.35f;
    s.lifetimeMax = 0.7f;
    s.sizeStart = 0.42f;
    s.sizeEnd = 0.05f;
    s.colorStart = Color::Hex(0xfff3b0);
    s.colorEnd = Color::Hex(0xffc93a, 0);
    s.gravity = {0, -2};
    s.drag = 2.5f;
    s.sprite = fw::Art::Get("debris_spark");
    auto& sparkle = Child(w, &pop.GetTransform(), "Sparkle").AddComponent<fw::ParticleBurst>(s);
    sparkle.SetSortingOrder(13);
    shown.sparkle = &sparkle;
    pop.SetActive(false);
    coin.pop = &shown;
    return root;
}

// One builder serves both skill items. The argument sets exactly one of the two flags, along with
// the matching name and picture, so an item cannot be both kinds.
fw::SceneObject& ItemTemplate(fw::World& w, bool lantern) {
    fw::SceneObject& root = w.CreateTemplate(lantern ? "Item_孔明灯" : "Item_离人泪");
    root.SetTag("Item");
    auto& col = root.AddComponent<fw::CircleCollider2D>();
    col.SetRadius(0.42f);
    col.SetTrigger(true);
    auto& item = root.AddComponent<ItemController>();
    item.Koming_Light = lantern;
    item.li_ren_lei = !lantern;
    AddSprite(w, &root.GetTransform(), "Picture", lantern ? "item_lantern" : "item_tear", {}, 5);
    Bob(w, root, "Picture", 0.18f, 1.6f);
    return root;
}

// The root marks the left edge of a tile, and the strip is centred half a length to its right. A
// copy placed at minus one length therefore ends where a tile at 0 begins.
fw::SceneObject& GroundTemplate(fw::World& w, const Tuning& t) {
    fw::SceneObject& root = w.CreateTemplate("Ground");
    root.AddComponent<MapController>();
    const fw::Sprite& strip = fw::Art::Get("ground_strip");
    // For a tile 40 long and a strip 10 wide this gives 4. Without valid art it stays 1, which
    // avoids dividing by an unusable width.
    float repeats = strip.Valid() ? t.groundTileLength / strip.WorldSize().x : 1;
    // A foreground strip that shows when the bird dives low (the scenery follows the camera, the ground does not).
    auto& s = AddSprite(w, &root.GetTransform(), "Strip", "ground_strip", {t.groundTileLength * 0.5f, -6.15f, 0}, 4);
    s.GetTransform().SetLocalScale({repeats, 1, 1});
    // Repeating the texture by the same factor as the scale cancels the stretch, so each repeat
    // keeps its natural width.
    s.SetTextureScale({repeats, 1});
    return root;
}

Koming_light_control& LanternTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Koming_light");
    auto& k = root.AddComponent<Koming_light_control>();
    auto& s = AddSprite(w, &root.GetTransform(), "Lantern", "lantern_big", {0, 0.35f, 0}, 12);
    k.spirte = &s;
    auto& an = root.AddComponent<fw::Animator>();
    auto& clip = an.AddState("konmin_light", true);
    // Swings the lantern from -4 to 4 degrees and back in 1.8 seconds, ending on the angle it
    // began with so the loop is smooth.
    clip.Key("Lantern", fw::AnimatedProperty::RotationZ,
             fw::AnimationCurve::SmoothThrough({{0, -4}, {0.9f, 4}, {1.8f, -4}}));
    k.an = &an;
    return k;
}

Trail_Line& FinaleTemplate(fw::World& w, const Tuning& t) {
    fw::SceneObject& root = w.CreateTemplate("Finale");
    auto& line = root.AddComponent<fw::LineRenderer>();
    line.SetUseWorldSpace(false);
    line.SetWidth(0.5f, 0.5f);
    line.SetSprite(fw::Art::Get("track_rail"));
    line.SetSortingOrder(3);
    auto& track = root.AddComponent<Trail_Line>();
    track.lineRenderer = &line;
    track.Angle = t.trackAngle;
    track.start_lenght = t.trackStart;
    track.end_lenght = t.trackEnd;
    track.All_Length = t.trackAll;
    track.Head = &Child(w, &root.GetTransform(), "Head");
    track.End = &Child(w, &root.GetTransform(), "End");

    fw::SceneObject& carObj = Child(w, &root.GetTransform(), "Car");
    carObj.SetTag("Car");
    auto& car = carObj.AddComponent<Car_Control>();
    auto& carCol = carObj.AddComponent<fw::BoxCollider2D>();
    // The nest catches a bird that comes by roughly at its height.
    carCol.SetSize({1.6f, 4.0f});
    carCol.SetOffset({0, 0.5f});
    carCol.SetTrigger(true);
    car.Trail = &line;
    car.Max_Speed = t.carMaxSpeed;
    car.Add_Speed = t.carAddSpeed;
    fw::SceneObject& model = Child(w, &carObj.GetTransform(), "Car_modle");
    AddSprite(w, &model.GetTransform(), "Body", "coaster_car", {0, 0.45f, 0}, 9);
    car.Car_modle = &model.GetTransform();
    car.Rool = &AddSprite(w, &model.GetTransform(), "Rool", "coaster_wheel", {-0.45f, 0.02f, 0}, 10).GetTransform();
    car.Player_Set = &Child(w, &model.GetTransform(), "Player_Set", {0, 0.75f, 0}).GetTransform();
    track.car = &car;

    // The city beyond the end of the track; its layers rise into place as the camera pulls back. The streets beside
    // it reach far to the left (and a little to the right), so the widest view the closing move frames, 21 : 9,
    // meets no edge of the town; they wait below the view's bottom edge until the closing move begins (seen from
    // the ramp they would float), then rise with the rest.
    track.Creat_Trail();
    const Vec3 end = track.End->GetTransform().LocalPosition();
    fw::SceneObject& city = Child(w, &root.GetTransform(), "City", end + Vec3{10, -4, 0});
    auto& mc = city.AddComponent<M_City_Control>();
    struct Layer {
        const char* art;
        float sink;
        int order;
        const char* street;  // repeats beside the layer; none beside the castle's own towers
        float streetSink;    // deep enough that the whole street starts below the view
    } layers[] = {{"city_back", 4.0f, -9, "city_back", 9.2f},
                  {"city_mid", 2.6f, -8, nullptr, 0},
                  {"city_front", 1.2f, -6, "city_row", 4.5f}};
    for (const Layer& l : layers) {
        auto& s = AddSprite(w, &city.GetTransform(), l.art, l.art, {0, -l.sink, 0}, l.order);
        mc.back_spirte.push_back(&s.GetTransform());
        const float tile = l.street ? fw::Art::Get(l.street).WorldSize().x : 0;
        if (!(tile > 0)) continue;
        const float half = 0.5f * s.SpriteSize().x;
        // The streets slide as one layer (a layer slides to the city's origin).
        fw::SceneObject& streets =
            Child(w, &city.GetTransform(), std::string(l.art) + "_streets", {0, -l.streetSink, 0});
        for (auto [side, reach] : {std::pair{-1.0f, 36.0f}, std::pair{1.0f, 12.0f}}) {
            float repeats = std::ceil(reach / tile);
            auto& street = AddSprite(w, &streets.GetTransform(), std::string(l.art) + (side < 0 ? "_left" : "_right"),
                                     l.street, {side * (half + 0.5f * repeats * tile), 0, 0}, l.order);
            street.GetTransform().SetLocalScale({repeats, 1, 1});
            street.SetTextureScale({repeats, 1});
        }
        streets.SetActive(false);
        mc.back_spirte.push_back(&streets.GetTransform());
        mc.Shown_On_Take.push_back(&streets);
    }

    // The station the ride pulls into: its deck under the rails' last stretch, its stilts down to the town's
    // ground, behind the houses and before the towers.
    fw::SceneObject& stationObj = Child(w, &root.GetTransform(), "Station", end + Vec3{-0.3f, 0.05f, 0});
    auto& station = stationObj.AddComponent<Finale_Station>();
    station.Deck = &AddSprite(w, &stationObj.GetTransform(), "Deck", "station_deck", {}, 2);
    station.Stilts = &AddSprite(w, &stationObj.GetTransform(), "Stilts", "station_stilts", {0, -0.14f, 0}, -7);
    const fw::Color bunting[] = {fw::Color::Hex(0x55b4ff), fw::Color::Hex(0xffc93a), fw::Color::Hex(0x7cc25c),
                                 fw::Color::Hex(0xdc5246)};
    int n = 0;
    for (fw::Color c : bunting) {
        fw::SceneObject& o =
            Child(w, &stationObj.GetTransform(), "Pennants" + std::to_string(n), {-1.2f + 0.8f * n, 1.9f, 0});
        fw::ParticleBurst::Settings p;
        p.count = 14;
        p.speedMin = 3;
        p.speedMax = 6.5f;
        p.lifetimeMin = 1.1f;
        p.lifetimeMax = 1.8f;
        p.sizeStart = 0.26f;
        p.sizeEnd = 0.2f;
        p.colorStart = c;
        p.colorEnd = fw::Color{c.r, c.g, c.b, 0};
        p.gravity = {0, -5};
        p.direction = 90 + 25.0f * (1.5f - float(n));
        p.spread = 100;
        p.drag = 0.9f;
        p.sprite = fw::Art::Get("station_pennant");
        auto& burst = o.AddComponent<fw::ParticleBurst>(p);
        burst.SetSortingOrder(11);
        station.Pennants.push_back(&burst);
        ++n;
    }
    car.Brake_Length = 7;
    car.station = &station;

    mc.Target_point = &Child(w, &city.GetTransform(), "Target_point", {2, 6, 0}).GetTransform();
    mc.city_right = &Child(w, &city.GetTransform(), "city_right", {8, 0, 0}).GetTransform();
    mc.Player_set = &Child(w, &city.GetTransform(), "Player_set", {-10, 5.0f, 0}).GetTransform();
    mc.Camera_size = 8;
    auto& an = city.AddComponent<fw::Animator>();
    auto& clip = an.AddState("take_anim", false);
    clip.Key("Player_set", fw::AnimatedProperty::PositionX, fw::AnimationCurve::EaseInOut(0, -10, 3.2f, 2.6f));
    clip.Key("Player_set", fw::AnimatedProperty::PositionY,
             fw::AnimationCurve::SmoothThrough({{0, 5.0f}, {1.6f, 8.2f}, {3.2f, 6.2f}}));
    clip.AddEvent(0.05f, "Bird_Take_action");
    mc.animator = &an;
    car.m_city = &mc;
    return track;
}

void BuildCelebration(fw::World& w) {
    fw::SceneObject& root = w.Create("Celebration");
    auto& party = root.AddComponent<Celebration>();
    // Roof red, tear blue, coin gold, grass green and blush pink, deepened to stand out against the evening sky.
    for (unsigned c : {0xff4f45, 0x3fa2ff, 0xffc21a, 0x63c94a, 0xff6fb8}) {
        fw::ParticleBurst::Settings f;
        f.count = 56;
        f.speedMin = 3.6f;
        f.speedMax = 4.6f;  // close speeds: the sparks open as a ring
        f.lifetimeMin = 0.9f;
        f.lifetimeMax = 1.4f;
        f.sizeStart = 0.62f;
        f.sizeEnd = 0.2f;
        f.colorStart = Color::Hex(c);
        f.colorEnd = Color::Hex(c, 0);
        f.gravity = {0, -2.2f};
        f.drag = 1.6f;
        f.sprite = fw::Art::Get("firework_spark");
        auto& firework = Child(w, &root.GetTransform(), "Firework_" + std::to_string(party.fireworks.size()))
                             .AddComponent<fw::ParticleBurst>(f);
        firework.SetSortingOrder(15);
        party.fireworks.emplace_back(&firework);
    }
}

}  // namespace content

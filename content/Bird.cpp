// The bird, the camera rig and the scenery.
#include <memory>
#include <tuple>

#include "content/Parts.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Embedded.h"
#include "engine/scene/Log.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/Dead_Look.h"
#include "game/bird/PlayerData.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerInputController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/run/Collider_Control.h"

namespace fw {
void LinkEmbedded_fw_content();
}

using fw::Color;
using fw::Vec3;

namespace content {

// The csv is parsed on the first call and the result is kept in a function static, so later calls
// hand out the same table. A parse failure is kept as well: it is logged once, null comes back
// from then on and nothing is tried again. Callers must therefore test the pointer, as BuildBird
// does before it reads the rows.
std::shared_ptr<const PlayerSOData> BirdTable() {
    fw::LinkEmbedded_fw_content();
    static std::shared_ptr<const PlayerSOData> table = []() -> std::shared_ptr<const PlayerSOData> {
        std::string_view text = fw::Embedded::Find("PlayerSOData.csv");
        std::string error;
        auto parsed = PlayerSOData::FromCsv(text, error);
        if (!parsed) {
            fw::Log::Error("PlayerSOData.csv: " + error);
            return nullptr;
        }
        // The parsed table is moved into shared const storage, so its holders read one copy and
        // cannot change a row for each other.
        return std::make_shared<const PlayerSOData>(std::move(*parsed));
    }();
    return table;
}

namespace {

// Hangs a streak on `parent` at the local offset `at`. Its width runs from `width` down to 0 while
// the colour runs from `from` to `to`.
fw::TrailRenderer& AddTrail(fw::World& w, fw::Transform& parent, std::string name, Vec3 at, float width, Color from,
                            Color to, float time) {
    fw::SceneObject& o = Child(w, &parent, std::move(name), at);
    auto& t = o.AddComponent<fw::TrailRenderer>();
    t.SetTime(time);
    t.SetWidth(width, 0);
    t.SetColors(from, to);
    // Starts silent, so no streak is drawn until something turns emission on.
    t.SetEmitting(false);
    // Below the poses (10) and the hats (11), so a streak passes behind the bird.
    t.SetSortingOrder(6);
    return t;
}

// Makes the four pose pictures of one body and writes each through `out` straight into the
// caller's own reference. The slots must come in the order rise, fall, glide, sleep, since the
// index alone ties a picture to its field.
void Poses(fw::World& w, fw::SceneObject& body, const char* look, fw::Ref<fw::SceneObject>* out[4]) {
    const char* poses[] = {"rise", "fall", "glide", "sleep"};
    const char* names[] = {"Rise_", "Fall_", "Glide_", "Sleep"};
    // Wrapped in a string_view so that the letters are compared; == on two plain char pointers
    // would compare addresses.
    bool wood = std::string_view(look) == "wood";
    for (int i = 0; i < 4; ++i) {
        // The sleep pose carries its underscore in the wood suffix alone, as the controller's
        // fields do: i = 3 gives "Sleep_木身" with art "bird_wood_sleep", but "Sleep羽身" with
        // "bird_feather_sleep".
        std::string name = std::string(names[i]) + (wood ? (i == 3 ? "_木身" : "木身") : "羽身");
        auto& s = AddSprite(w, &body.GetTransform(), name, std::string("bird_") + look + "_" + poses[i], {}, 10);
        s.Owner().SetActive(false);
        *out[i] = &s.Owner();
    }
}

}  // namespace

// Builds the whole bird at `at` and returns its data controller, which holds the references to
// bodies, poses, hats and trails. The components are added first because the later steps store
// pointers to them.
PlayerDataController& BuildBird(fw::World& w, const Tuning& t, Vec3 at) {
    fw::SceneObject& bird = w.Create("Player");
    bird.SetTag("Player");
    bird.GetTransform().SetPosition(at);
    auto& rb = bird.AddComponent<fw::RigidBody2D>();
    rb.SetMass(t.birdMass);
    rb.SetFreezeRotation(true);
    auto& collider = bird.AddComponent<fw::CircleCollider2D>();
    collider.SetRadius(t.birdRadius);
    auto& machine = bird.AddComponent<PlayerStateMachine>();
    auto& data = bird.AddComponent<PlayerDataController>();
    bird.AddComponent<PlayerInputController>();
    auto& contacts = bird.AddComponent<Collider_Control>();
    contacts.colider = &collider;
    contacts.playerStateMachine = &machine;

    // May be null when the table failed to parse; the copy below is then skipped and the
    // controller keeps its own default values.
    data.SOData = BirdTable();
    // The authored values are the feathered body's row, so a bird that flies before any loadout feels right.
    if (data.SOData)
        for (const PlayerData& row : data.SOData->Datas)
            if (row.Name == "羽身") {
                data.ForwardSpeed = row.ForwardSpeed;
                data.RiseForce = row.RiseForce;
                data.RiseInterval = row.RiseInterval;
                data.FallSpeed = row.FallSpeed;
                data.GlideDuration = row.GlideDuration;
                data.GlideFallSpeed = row.GlideFallSpeed;
                data.GlideForwardSpeed = row.GlideForwardSpeed;
                break;
            }
    // These two durations come from the tuning, not the table, so they are set whether or not a
    // row was found.
    data.State_Duration_孔明灯 = t.lanternDuration;
    data.State_Duration_离人泪 = t.rampageDuration;

    // Bodies, hats, eyes and trails hang under Model, while the crash stars and flash hang from
    // the bird itself, so turning or scaling Model leaves those two alone.
    fw::SceneObject& model = Child(w, &bird.GetTransform(), "Model");
    data.Modle = &model.GetTransform();
    fw::SceneObject& feather = Child(w, &model.GetTransform(), "Body_羽身");
    fw::SceneObject& wood = Child(w, &model.GetTransform(), "Body_木身");
    data.Body_羽身 = &feather;
    data.Body_木身 = &wood;
    // Both arrays follow the pose order in Poses; swapping two entries would show the wrong
    // picture without any error.
    fw::Ref<fw::SceneObject>* f[4] = {&data.Rise_羽身, &data.Fall_羽身, &data.Glide_羽身, &data.Sleep羽身};
    fw::Ref<fw::SceneObject>* k[4] = {&data.Rise_木身, &data.Fall_木身, &data.Glide_木身, &data.Sleep_木身};
    Poses(w, feather, "feather", f);
    Poses(w, wood, "wood", k);
    // The feathered body stays on, matching the row copied above, and so does its gadget hat; the
    // other body and hats start off.
    wood.SetActive(false);
    data.Hat_木帽_羽身 = &AddSprite(w, &model.GetTransform(), "Hat_木帽_羽身", "hat_gadget_feather", {}, 11).Owner();
    data.Hat_木帽_木身 = &AddSprite(w, &model.GetTransform(), "Hat_木帽_木身", "hat_gadget_wood", {}, 11).Owner();
    data.Hat_草帽 = &AddSprite(w, &model.GetTransform(), "Hat_草帽", "hat_straw", {}, 11).Owner();
    data.Hat_木帽_木身->SetActive(false);
    data.Hat_草帽->SetActive(false);

    // A crash: a flash at the bird, spiral eyes over the pose's own (under the hat), stars circling its head and
    // a tumble as it drops. The eyes share the poses' canvas, so the bird's drawn size is the same with them.
    auto& dead = bird.AddComponent<Dead_Look>();
    dead.data = &data;
    auto& eyes = AddSprite(w, &model.GetTransform(), "Dazed_Eyes", "bird_dazed_eyes", {}, 10);
    eyes.Owner().SetActive(false);
    dead.eyes = &eyes.Owner();
    for (int i = 0; i < 3; ++i) {
        auto& star = AddSprite(w, &bird.GetTransform(), "Dazed_Star" + std::to_string(i), "dazed_star", {}, 12);
        star.Owner().SetActive(false);
        dead.stars.emplace_back(&star);
    }
    auto& crash = AddSprite(w, &bird.GetTransform(), "Crash_Flash", "impact_flash", {}, 13);
    crash.Owner().SetActive(false);
    dead.flash = &crash;

    // The three trails sit at negative x, behind the body's centre: one broad warm streak and two
    // thin white ones at different heights.
    data.trail_Shoot = &AddTrail(w, model.GetTransform(), "trail_Shoot", {-0.45f, -0.05f, 0}, 0.32f,
                                 Color::Hex(0xfff1c1, 0.85f), Color::Hex(0xffb35c, 0), 0.45f);
    data.trail_glide_1 = &AddTrail(w, model.GetTransform(), "trail_glide_1", {-0.15f, 0.32f, 0}, 0.07f,
                                   Color::Hex(0xffffff, 0.8f), Color::Hex(0xffffff, 0), 0.5f);
    data.trail_glide_2 = &AddTrail(w, model.GetTransform(), "trail_glide_2", {-0.2f, -0.08f, 0}, 0.07f,
                                   Color::Hex(0xffffff, 0.8f), Color::Hex(0xffffff, 0), 0.5f);
    return data;
}

// Returns the rig's transform and passes the sky's out through `backdrop`. Camera and sky are both
// children of the rig, so moving the rig carries them together. BuildBackground looks up "Main
// Camera" by name, so this must run first where the bands are wanted.
fw::Transform& BuildCameraRig(fw::World& w, fw::Transform*& backdrop) {
    fw::SceneObject& rig = w.Create("Camera_Root");
    rig.GetTransform().SetPosition({4, 0, 0});
    fw::SceneObject& camObj = Child(w, &rig.GetTransform(), "Main Camera", {0, 0, -10});
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<fw::Camera>();
    cam.SetOrthographicSize(5);
    cam.SetBackgroundColor(Color::Hex(0xffd7a8));
    // Order -100 keeps the sky behind the farthest hills, which draw at -60.
    auto& sky = AddSprite(w, &rig.GetTransform(), "Camera_back", "sky_backdrop", {0, 0, 20}, -100);
    backdrop = &sky.GetTransform();
    return rig.GetTransform();
}

namespace {
// One scenery picture with its clouds. Cloud positions are relative to the strip, so they travel
// with it, and they draw one order above it: the town at -40 has its clouds at -39.
Cloud_Contriol& Strip(fw::World& w, fw::Transform& parent, std::string name, const char* art, Vec3 at, int order,
                      std::initializer_list<std::pair<const char*, Vec3>> clouds) {
    auto& s = AddSprite(w, &parent, std::move(name), art, at, order);
    auto& strip = s.Owner().AddComponent<Cloud_Contriol>();
    strip.sprtie = &s;
    int i = 0;
    for (auto& [cloudArt, where] : clouds) {
        auto& c = AddSprite(w, &s.GetTransform(), "Cloud" + std::to_string(i++), cloudArt, where, order + 1);
        strip.cloud.push_back(&c.Owner());
    }
    return strip;
}
}  // namespace

// Lays three bands of scenery, each of three pictures listed from left to right. The offsets are
// relative to the root at x = 4, so the hills at -24, 0 and 24 stand at -20, 4 and 28 in the
// world.
BackGrpund_Manager& BuildBackground(fw::World& w) {
    fw::SceneObject& root = w.Create("BackGrpund_Manager");
    root.GetTransform().SetPosition({4, 0, 10});
    auto& bg = root.AddComponent<BackGrpund_Manager>();
    fw::Transform& t = root.GetTransform();
    for (int i = 0; i < 3; ++i) {
        auto& far = AddSprite(w, &t, "Far" + std::to_string(i), "bg_far_hills", {-24.0f + 24.0f * i, -4.2f, 0}, -60);
        bg.Far_Back_list.push_back(&far);
    }
    for (int i = 0; i < 3; ++i) {
        bg.Middle_Back_list.push_back(&Strip(w, t, "Middle" + std::to_string(i), "bg_mid_town",
                                             {-20.0f + 20.0f * i, -4.6f, 0}, -40,
                                             {{"cloud", {-4.5f, 8.0f, 0}}, {"cloud_long", {5.0f, 9.0f, 0}}}));
    }
    for (int i = 0; i < 3; ++i) {
        bg.Shor_Back_list.push_back(&Strip(w, t, "Near" + std::to_string(i), "bg_near_bushes",
                                           {-20.0f + 20.0f * i, -5.3f, 0}, -20, {{"cloud_small", {2.0f, 7.6f, 0}}}));
    }
    // The bands of a tall window, over everything of the world.
    if (fw::SceneObject* camera = w.Find("Main Camera")) {
        // Children of the camera, so they stay put in the view as it moves. Without a camera in
        // the world both references are left unset.
        bg.Band_Top = &AddSprite(w, &camera->GetTransform(), "Band_Top", "view_band", {}, 200);
        bg.Band_Bottom = &AddSprite(w, &camera->GetTransform(), "Band_Bottom", "view_band", {}, 200);
        bg.Band_Top->Owner().SetActive(false);
        bg.Band_Bottom->Owner().SetActive(false);
    }
    return bg;
}

// A still counterpart of BuildBackground for the menu: it makes its own camera rig and plain
// sprites, with no manager or strip components.
void BuildMenuBackdrop(fw::World& w) {
    // Needed for the rig's out parameter; the menu makes no further use of it.
    fw::Transform* sky = nullptr;
    BuildCameraRig(w, sky);
    fw::SceneObject& scenery = Child(w, nullptr, "Scenery", {4, 0, 10});
    // Each strip repeats three times across, so the widest phone (more than twice as wide as high) sees no edge.
    for (auto [name, art, at, order] : {std::tuple{"Far", "bg_far_hills", fw::Vec3{0, -4.2f, 0}, -60},
                                        std::tuple{"Middle", "bg_mid_town", fw::Vec3{1, -4.6f, 0}, -40},
                                        std::tuple{"Near", "bg_near_bushes", fw::Vec3{0, -5.3f, 0}, -20}}) {
        fw::SpriteRenderer& strip = AddSprite(w, &scenery.GetTransform(), name, art, at, order);
        // The scale and the texture repeat below must change together: three times the width with
        // three repeats keeps each picture at its normal width, while the scale alone would
        // stretch one picture threefold.
        strip.GetTransform().SetLocalScale({3, 1, 1});
        strip.SetTextureScale({3, 1});
    }
    // Order -35 puts both clouds in front of the town (-40) and behind the bushes (-20).
    AddSprite(w, &scenery.GetTransform(), "Cloud", "cloud", {-5, 3.4f, 0}, -35);
    AddSprite(w, &scenery.GetTransform(), "Cloud2", "cloud_long", {5.5f, 2.6f, 0}, -35);
}

}  // namespace content

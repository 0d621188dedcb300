// The obstacle templates of the run: a stone pillar, a swinging hammer, a crusher across the whole band and a
// water wheel. Every picture that breaks is a sliceable piece (a flat textured mesh) under a shatter object, so a
// smash cuts it into shards that fly off.
#include "content/Obstacles.h"

#include <algorithm>
#include <cmath>

#include "content/Parts.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/MeshCollider3D.h"
#include "engine/render/Art.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "game/course/ObstacleController.h"
#include "game/course/ObstacleManager.h"
#include "game/course/Obstacle_Close.h"
#include "game/course/Water_Car_Obstacle.h"
#include "game/course/hummer_rotate.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"
#include "game/slicing/Boom_Action.h"
#include "game/slicing/SliceObject.h"

using fw::Vec2;
using fw::Vec3;
namespace layout = content::obstacle_layout;

namespace content {

namespace {

// Drawn behind coins (5) and the bird (10), and behind the ground strip (4) so bottom obstacles stand in it.
constexpr int kBackOrder = 2;
constexpr int kFrontOrder = 3;
constexpr int kCuts = 3;
// A column never holds more tiles than this (a region is at most 14 units high).
constexpr int kMaxTiles = 64;

// The world size of a picture, or `fallback` when the art does not have it.
Vec2 ArtSize(const fw::Sprite& s, Vec2 fallback) {
    return s.Valid() ? s.WorldSize() : fallback;
}

// A column of whole tiles from `top` down to `bottom`, the lowest one cut short, each showing the whole picture:
// a picture that tiles in y keeps its look at any height.
fw::Mesh TiledColumn(float width, float bottom, float top, float tile) {
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<int> tris;
    float hx = width / 2;
    float y1 = top;
    for (int i = 0; i < kMaxTiles && tile > 0 && y1 > bottom + 1e-4f; ++i) {
        float y0 = std::max(bottom, y1 - tile);
        float v0 = 1 - (y1 - y0) / tile;
        int b = int(v.size());
        v.insert(v.end(), {{-hx, y0, 0}, {hx, y0, 0}, {hx, y1, 0}, {-hx, y1, 0}});
        uv.insert(uv.end(), {{0, v0}, {1, v0}, {1, 1}, {0, 1}});
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        y1 = y0;
    }
    fw::Mesh m;
    m.SetVertices(std::move(v));
    m.SetUV(std::move(uv));
    m.SetTriangles(std::move(tris));
    m.RecalculateNormals();
    return m;
}

// A sliceable piece of picture: the mesh drawn with the sprite, and the mesh collider that cuts keep up to date.
SliceObject& AddPiece(fw::World& w, fw::Transform& parent, std::string name, const fw::Sprite& sprite,
                      const fw::Mesh& mesh, int order, Vec3 at = {}) {
    fw::SceneObject& o = Child(w, &parent, std::move(name), at);
    o.AddComponent<fw::MeshFilter>(mesh);
    auto& r = o.AddComponent<fw::MeshRenderer>(sprite);
    r.SetSortingOrder(order);
    // Without its picture a mesh would draw as a flat white block; the art has already said what is missing.
    if (!sprite.Valid()) r.SetColor({1, 1, 1, 0});
    o.AddComponent<fw::MeshCollider3D>().SetMesh(mesh);
    return o.AddComponent<SliceObject>();
}

Boom_Action& AddShatter(fw::World& w, fw::Transform& parent, Vec3 at = {}) {
    auto& boom = Child(w, &parent, "Shatter", at).AddComponent<Boom_Action>();
    boom.Slice_count = kCuts;
    return boom;
}

fw::BoxCollider2D& AddBox(fw::SceneObject& o, Vec2 size, Vec2 offset) {
    o.SetTag("Obstacle");
    auto& box = o.AddComponent<fw::BoxCollider2D>();
    box.SetSize(size);
    box.SetOffset(offset);
    // Obstacles report touches and never push: shards and falling heads pass through whatever they meet.
    box.SetTrigger(true);
    return box;
}

// --- behaviours that keep the pictures right --------------------------------------------------------------

// Fits the pillar's pieces to the model that the obstacle stretches: a tiled stone column up to the collider's
// top and the cap over it. The model of a short pillar keeps a length of 5 around the middle of its height; the
// picture still ends where the collider does and its surplus goes below the base, off the screen.
class PillarPicture : public fw::Behaviour {
    FW_COMPONENT(PillarPicture)
    fw::Ref<ObstacleController> obstacle;
    fw::Ref<Boom_Action> shatter;
    fw::Ref<SliceObject> column;
    fw::Ref<SliceObject> cap;
    float tile = 1;
    float capHeight = 0.6f;

    void OnFirstFrame() override { Fit(); }
    void OnFrame() override { Fit(); }

    void Fit() {
        if (!obstacle || !shatter || shatter->onhit) return;  // shards keep the shape they were cut to
        float bottom = 0, top = obstacle->Height;
        if (obstacle->model) {
            bottom = obstacle->model->LocalPosition().y;
            top = std::min(bottom + obstacle->model->LocalScale().y, obstacle->Height);
        }
        float shift = shatter->GetTransform().LocalPosition().y;
        if (bottom == fittedBottom_ && top == fittedTop_ && shift == fittedShift_) return;
        fittedBottom_ = bottom;
        fittedTop_ = top;
        fittedShift_ = shift;
        float capBottom = top + layout::kPillarCapRise - capHeight;
        if (column) {
            // The column's top edge hides under the cap's neck.
            fw::Mesh m = TiledColumn(layout::kPillarWidth, bottom - shift, capBottom + 0.12f - shift, tile);
            column->SetMeshFilter(m.Vertices(), m.UV(), m.Triangles());
        }
        if (cap) cap->GetTransform().SetLocalPosition({0, capBottom - shift, 0});
    }

  private:
    float fittedBottom_ = NAN, fittedTop_ = NAN, fittedShift_ = NAN;
};

// What follows a shatter: a burst of sparks where the smash landed, and for a picture on a part that moves (the
// hammer's arm, a falling piston head), the shatter object moves under a part that never turns or falls, so the
// shards fly on their own instead of being carried along.
class ShatterFollowUp : public fw::Behaviour {
    FW_COMPONENT(ShatterFollowUp)
    fw::Ref<Boom_Action> shatter;
    fw::Ref<fw::Transform> holder;  // none: the shards stay where they are
    fw::Ref<fw::ParticleBurst> sparks;
    fw::Ref<fw::SpriteRenderer> flash;  // a bright star where the smash landed, for a tenth of a second

    void OnFrame() override {
        if (!shatter || !shatter->onhit) return;
        if (holder && shatter->GetTransform().Parent() != holder.Get())
            shatter->GetTransform().SetParent(holder.Get(), true);
        Flash();
        if (burst_ || !sparks) return;
        burst_ = true;
        Vec3 at = Impact();
        sparks->GetTransform().SetPosition(at);
        sparks->Play();
        if (flash) {
            flash->GetTransform().SetPosition({at.x, at.y, flash->GetTransform().Position().z});
            flash->Owner().SetActive(true);
        }
    }
    static constexpr float kFlashTime = 0.1f;

  private:
    // The point of the picture nearest the body that smashed it (the one the camera follows).
    Vec3 Impact() const {
        Vec3 from = shatter->GetTransform().Position();
        if (Game_Manager* gm = Game_Manager::Instance.Get(); gm && gm->Camera_Followe_Target)
            from = gm->Camera_Followe_Target->Position();
        Vec3 best = shatter->GetTransform().Position();
        float bestDistance = INFINITY;
        for (fw::MeshRenderer* r : shatter->Owner().GetComponentsInChildren<fw::MeshRenderer>()) {
            fw::Rect b = r->Bounds();
            Vec3 p{fw::Clamp(from.x, b.x, b.XMax()), fw::Clamp(from.y, b.y, b.YMax()), 0};
            float d = fw::Distance(p, from);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        return best;
    }
    // Grows and fades out; calmer motion keeps it small and dim.
    void Flash() {
        if (!flash || !flash->Owner().ActiveSelf()) return;
        flashAge_ += GetWorld().FrameTime();
        float k = fw::Clamp01(flashAge_ / kFlashTime);
        if (k >= 1) {
            flash->Owner().SetActive(false);
            return;
        }
        bool calm = Temp_Data::Reduced_Motion();
        float size = (calm ? 0.5f : 0.8f) + (calm ? 0.2f : 0.7f) * k;
        flash->GetTransform().SetLocalScale({size, size, 1});
        fw::Color c = flash->GetColor();
        flash->SetColor({c.r, c.g, c.b, (calm ? Temp_Data::Reduced_Flash : 1.0f) * (1 - k)});
    }
    bool burst_ = false;
    float flashAge_ = 0;
};

// Sparks are the game's flashes: dimmed when the player asks for calmer play.
class Flash_Dim : public fw::Behaviour {
    FW_COMPONENT(Flash_Dim)
    fw::Ref<fw::ParticleBurst> burst;
    void OnFrame() override {
        if (!burst) return;
        float a = Temp_Data::Reduced_Motion() ? Temp_Data::Reduced_Flash : 1.0f;
        fw::Color c = burst->GetColor();
        if (c.a != a) burst->SetColor({c.r, c.g, c.b, a});
    }
};

// Warm sparks, so they read against the pale sky and the grey stone alike. A smash throws the bigger ones; the
// crusher's crush throws finer, quicker ones.
struct SparkLook {
    float lifeMin, lifeMax, sizeStart, sizeEnd;
    unsigned startColour, endColour;
    float gravity, drag;
};
constexpr SparkLook kSmashSparks{0.35f, 0.75f, 0.45f, 0.08f, 0xffe08a, 0xff7a2a, -8, 1.5f};
constexpr SparkLook kCrushSparks{0.3f, 0.65f, 0.34f, 0.06f, 0xfff3c4, 0xff8a2a, -6, 2.5f};

fw::ParticleBurst& AddSparks(fw::World& w, fw::Transform& parent, std::string name, const SparkLook& look) {
    fw::ParticleBurst::Settings s;
    s.count = 18;
    s.speedMin = 2.5f;
    s.speedMax = 6.5f;
    s.lifetimeMin = look.lifeMin;
    s.lifetimeMax = look.lifeMax;
    s.sizeStart = look.sizeStart;
    s.sizeEnd = look.sizeEnd;
    s.colorStart = fw::Color::Hex(look.startColour);
    s.colorEnd = fw::Color::Hex(look.endColour, 0);
    s.gravity = {0, look.gravity};
    s.drag = look.drag;
    s.sprite = fw::Art::Get("debris_spark");
    auto& burst = Child(w, &parent, std::move(name)).AddComponent<fw::ParticleBurst>(s);
    burst.SetSortingOrder(6);
    burst.Owner().AddComponent<Flash_Dim>().burst = &burst;
    return burst;
}

fw::ParticleBurst& AddDebris(fw::World& w, fw::Transform& parent) {
    return AddSparks(w, parent, "Debris", kSmashSparks);
}

ShatterFollowUp& FollowUp(fw::SceneObject& on, Boom_Action& shatter, fw::ParticleBurst& sparks,
                          fw::Transform* holder = nullptr) {
    auto& f = on.AddComponent<ShatterFollowUp>();
    f.shatter = &shatter;
    f.sparks = &sparks;
    f.holder = holder;
    fw::World& w = on.GetWorld();
    auto& flash = AddSprite(w, &on.GetTransform(), "Smash_Flash", "impact_flash", {}, 7);
    flash.Owner().SetActive(false);
    f.flash = &flash;
    return f;
}

// The hammer's arm picture lies under the shatter object with the post, so one smash breaks the whole hammer; until
// then it turns with the arm.
class ArmPicture : public fw::Behaviour {
    FW_COMPONENT(ArmPicture)
    fw::Ref<Boom_Action> shatter;
    fw::Ref<fw::Transform> arm;
    fw::Ref<fw::Transform> picture;

    void OnFrame() override { Follow(); }
    void AfterFrame() override { Follow(); }
    void Follow() {
        if (shatter && !shatter->onhit && arm && picture) picture->SetLocalRotation(arm->LocalRotation());
    }
};

// A picture that tiles in y, stretched by its object's scale, shows more repeats instead of a stretched picture.
class TileAlongY : public fw::Behaviour {
    FW_COMPONENT(TileAlongY)
    fw::Ref<fw::SpriteRenderer> sprite;

    void OnFirstFrame() override { Apply(); }
    void AfterFrame() override { Apply(); }
    void Apply() {
        if (!sprite) return;
        float repeats = std::fabs(sprite->GetTransform().LossyScale().y);
        if (!(repeats > 0.01f) || !std::isfinite(repeats)) return;
        if (std::fabs(sprite->TextureScale().y - repeats) > 1e-4f) sprite->SetTextureScale({1, repeats});
    }
};

// A part of a bigger obstacle (the hammer's post, the water wheel's pillar): touching it is touching the whole. It
// is solid only while the whole obstacle's own collider is and while the part has a size.
class ObstaclePart : public ObstacleController {
    FW_COMPONENT(ObstaclePart)
    fw::Ref<ObstacleController> whole;

    void Hit_Obstacle(Vec3 point) override {
        if (auto* own = GetComponent<fw::Collider2D>()) own->SetEnabled(false);
        if (whole) whole->Hit_Obstacle(point);
    }
    void Set_Obstacle_Height(float /*height*/) override {}
    void OnFirstFrame() override {
        ObstacleController::OnFirstFrame();
        UpdateSolid();
    }
    void OnFrame() override {
        ObstacleController::OnFrame();
        if (!Recycled()) UpdateSolid();
    }

  private:
    void UpdateSolid() {
        auto* own = GetComponent<fw::Collider2D>();
        if (!own) return;
        auto* wholeCollider = whole ? whole->GetComponent<fw::Collider2D>() : nullptr;
        Vec3 s = GetTransform().LossyScale();
        bool solid = wholeCollider && wholeCollider->Enabled() && std::fabs(s.x) > 1e-3f && std::fabs(s.y) > 1e-3f;
        if (own->Enabled() != solid) own->SetEnabled(solid);
    }
};

// --- the templates ----------------------------------------------------------------------------------------

fw::SceneObject& PillarTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Obstacle_Pillar");
    fw::Transform& rt = root.GetTransform();
    auto& box = AddBox(root, {1, 1}, {0, 0.5f});
    auto& o = root.AddComponent<ObstacleController>();
    o.Height = 10;  // as tall as a region gets: the generator measures footprints with the region's height
    o.Width = 1.3f;
    o.colide = &box;
    o.model = &Child(w, &rt, "Model").GetTransform();
    Boom_Action& shatter = AddShatter(w, rt);
    o.boom = &shatter;

    const fw::Sprite& stone = fw::Art::Get("obstacle_pillar");
    const fw::Sprite& capArt = fw::Art::Get("obstacle_pillar_cap");
    float k = layout::kPillarWidth / ArtSize(stone, {1, 1}).x;
    Vec2 capSize = ArtSize(capArt, {1.2f, 0.6f}) * k;
    auto& picture = root.AddComponent<PillarPicture>();
    picture.obstacle = &o;
    picture.shatter = &shatter;
    picture.tile = ArtSize(stone, {1, 1}).y * k;
    picture.capHeight = capSize.y;
    fw::Sprite capPivoted = capArt;
    capPivoted.pivot = {0.5f, 0};
    picture.column = &AddPiece(w, shatter.GetTransform(), "Column", stone, fw::Mesh{}, kBackOrder);
    picture.cap = &AddPiece(w, shatter.GetTransform(), "Cap", capArt, SpriteMesh(capPivoted, capSize), kFrontOrder);

    o.Set_Obstacle_Height(o.Height);
    picture.Fit();
    FollowUp(root, shatter, AddDebris(w, rt));
    return root;
}

fw::SceneObject& HammerTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Obstacle_Hammer");
    fw::Transform& rt = root.GetTransform();
    auto& hammer = root.AddComponent<hummer_rotate>();
    float s = layout::kHammerScale;
    float headRadius = 0.38f;
    hammer.Height = (layout::kHammerHubHeight + layout::kHammerHeadReach + headRadius) * s;
    hammer.Width = 2 * (layout::kHammerHeadReach + headRadius) * s;
    hammer.curver = fw::AnimationCurve::EaseInOut(0, 0, 1, 1);

    fw::SceneObject& model = Child(w, &rt, "Model");
    model.GetTransform().SetLocalScale({s, s, 1});
    fw::Transform& mt = model.GetTransform();
    hammer.model = &mt;

    fw::Transform& arm = Child(w, &mt, "Arm", {0, layout::kHammerHubHeight, 0}).GetTransform();
    hammer.modle = &arm;
    fw::SceneObject& head = Child(w, &arm, "Head", {layout::kHammerHeadReach, 0, 0});
    head.SetTag("Obstacle");
    auto& headCollider = head.AddComponent<fw::CircleCollider2D>();
    headCollider.SetRadius(0.32f);
    headCollider.SetTrigger(true);
    auto& humer = head.AddComponent<Obstacle_Humer>();
    humer.owenr = &hammer;
    humer.colide = &headCollider;

    fw::SceneObject& post = Child(w, &mt, "Post");
    auto& postCollider = AddBox(post, {0.36f, 2.4f}, {0, 1.3f});
    auto& part = post.AddComponent<ObstaclePart>();
    part.whole = &humer;
    part.colide = &postCollider;

    // Post and arm break together: one shatter at the hub holds both pictures.
    Boom_Action& shatter = AddShatter(w, mt, {0, layout::kHammerHubHeight, 0});
    hammer.boom = &shatter;
    humer.boom = &shatter;
    part.boom = &shatter;
    const fw::Sprite& postArt = fw::Art::Get("hammer_post");
    const fw::Sprite& armArt = fw::Art::Get("hammer_arm");
    AddPiece(w, shatter.GetTransform(), "PostPicture", postArt, SpriteMesh(postArt, ArtSize(postArt, {0.6f, 3})),
             kBackOrder, {0, -layout::kHammerHubHeight, 0});
    SliceObject& armPiece = AddPiece(w, shatter.GetTransform(), "ArmPicture", armArt,
                                     SpriteMesh(armArt, ArtSize(armArt, {3, 0.8f})), kFrontOrder);

    auto& follow = root.AddComponent<ArmPicture>();
    follow.shatter = &shatter;
    follow.arm = &arm;
    follow.picture = &armPiece.GetTransform();
    FollowUp(root, shatter, AddDebris(w, rt), &mt);
    return root;
}

fw::SceneObject& CrusherTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Obstacle_Crusher");
    fw::Transform& rt = root.GetTransform();
    auto& crusher = root.AddComponent<Obstacle_Close>();
    crusher.Height = 2 * layout::kCrusherEdge;
    crusher.Width = 1.8f;
    crusher.aim_time = 2;
    // The slam accelerates into the meeting point at 0.3 of the motion (the crush sound's moment), holds a beat,
    // then the pistons draw back and are open again when the motion ends.
    crusher.Cuver = fw::AnimationCurve{{0, 0, 0, 0}, {0.3f, 1, 6, 0}, {0.42f, 1, 0, 0}, {1, 0, 0, 0}};

    const float edge = layout::kCrusherEdge, face = layout::kCrusherRestFace, thick = layout::kCrusherHeadThickness;
    const fw::Sprite& rodArt = fw::Art::Get("crusher_rod");
    const fw::Sprite& headArt = fw::Art::Get("crusher_head");
    Vec2 rodSize = ArtSize(rodArt, {0.64f, 0.64f});
    Vec2 headSize = ArtSize(headArt, {1.6f, 0.7f});

    fw::ParticleBurst& debris = AddDebris(w, rt);
    auto half = [&](bool top) {
        float side = top ? 1.0f : -1.0f;
        // The rod stands on the band's edge and grows towards the middle; its length is its y scale.
        fw::SceneObject& rod = Child(w, &rt, top ? "Rod_Top" : "Rod_Bottom", {0, side * edge, 0});
        if (top) rod.GetTransform().SetLocalEulerZ(180);
        rod.GetTransform().SetLocalScale({1, edge - face, 1});
        auto& rodCollider = AddBox(rod, {0.44f, 1}, {0, 0.5f});
        auto& rodSon = rod.AddComponent<Obstacle_Close_son>();
        rodSon.is_top = top;
        rodSon.owner = &crusher;
        rodSon.colide = &rodCollider;
        auto& rodPicture = AddSprite(w, &rod.GetTransform(), "Picture", "crusher_rod", {0, 0.5f, 0}, kBackOrder);
        rodPicture.GetTransform().SetLocalScale({1, 1 / rodSize.y, 1});
        rodPicture.Owner().AddComponent<TileAlongY>().sprite = &rodPicture;

        // The head's origin is its crushing face: that is the point the crusher moves to the meeting height.
        fw::SceneObject& head = Child(w, &rt, top ? "Head_Top" : "Head_Bottom", {0, side * face, 0});
        auto& headCollider = AddBox(head, {headSize.x - 0.2f, thick - 0.14f}, {0, side * (thick / 2 - 0.02f)});
        auto& headSon = head.AddComponent<Obstacle_Close_son>();
        headSon.is_top = top;
        headSon.owner = &crusher;
        headSon.colide = &headCollider;
        Boom_Action& shatter = AddShatter(w, head.GetTransform(), {0, side * thick / 2, 0});
        // The striped face of the picture points at the other head.
        if (!top) shatter.GetTransform().SetLocalEulerZ(180);
        AddPiece(w, shatter.GetTransform(), "Picture", headArt, SpriteMesh(headArt, {headSize.x, thick}), kFrontOrder);
        headSon.boom = &shatter;
        rodSon.boom = &shatter;
        FollowUp(head, shatter, debris, &rt);
        return std::pair<fw::Transform*, fw::Transform*>{&rod.GetTransform(), &head.GetTransform()};
    };
    auto [topRod, topHead] = half(true);
    auto [bottomRod, bottomHead] = half(false);
    crusher.top_obstacle = topRod;
    crusher.Top_Hummer_top = topHead;
    crusher.Bottom_obstacle = bottomRod;
    crusher.Top_Hummer_bottom = bottomHead;

    auto& burst = AddSparks(w, rt, "Sparks", kCrushSparks);
    crusher.pars = &burst;
    return root;
}

fw::SceneObject& WaterWheelTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Obstacle_WaterWheel");
    fw::Transform& rt = root.GetTransform();
    root.SetTag("Obstacle");
    auto& circle = root.AddComponent<fw::CircleCollider2D>();
    // A big mill wheel, so that it reaches up into view from its stand; the collider is a little inside its rim.
    const float big = 1.5f;
    circle.SetRadius(1.3f);
    circle.SetTrigger(true);
    auto& wheel = root.AddComponent<Water_Car_Obstacle>();
    wheel.Height = 10;
    wheel.Width = 4;
    wheel.colide = &circle;

    auto& pillar = AddSprite(w, &rt, "Pillar", "waterwheel_pillar", {}, kBackOrder);
    wheel.Pillr = &pillar;
    pillar.Owner().AddComponent<TileAlongY>().sprite = &pillar;
    auto& pillarCollider = AddBox(pillar.Owner(), {0.7f, ArtSize(pillar.GetSprite(), {1, 1}).y}, {});
    auto& part = pillar.Owner().AddComponent<ObstaclePart>();
    part.whole = &wheel;
    part.colide = &pillarCollider;

    fw::Transform& assembly = Child(w, &rt, "Wheels").GetTransform();
    wheel.root = &assembly;
    Boom_Action& shatter = AddShatter(w, assembly);
    wheel.boom = &shatter;
    part.boom = &shatter;
    const fw::Sprite& wheelArt = fw::Art::Get("waterwheel_wheel");
    SliceObject& main = AddPiece(w, shatter.GetTransform(), "Main_Wheel", wheelArt,
                                 SpriteMesh(wheelArt, ArtSize(wheelArt, {2, 2}) * big), kFrontOrder);
    wheel.Main_Water_Car = &main.GetTransform();
    auto& second = AddSprite(w, &assembly, "Second_Wheel", "waterwheel_wheel_small", {1.3f, 0.75f, 0}, kBackOrder);
    second.GetTransform().SetLocalScale({1.4f, 1.4f, 1});
    wheel.Secend_Water_Car = &second.GetTransform();
    // The housing's brass boss sits on the main wheel's axle.
    auto& housing = AddSprite(w, &assembly, "Housing", "waterwheel_hub", {0, 0.1f, 0}, kFrontOrder);
    housing.GetTransform().SetLocalScale({1.35f, 1.35f, 1});
    wheel.centent_menue = &housing.GetTransform();
    FollowUp(root, shatter, AddDebris(w, rt));

    // Laid out as the generator would for a region 6 high (that call also mirrors the second wheel at random,
    // which a template must not draw).
    const float H = 6, lift = H - wheel.WheelSize() - 0.3f;
    circle.SetOffset({0, lift});
    pillar.GetTransform().SetLocalScale({1, H - wheel.WheelSize(), 1});
    pillar.GetTransform().SetLocalPosition({0, (H - wheel.WheelSize()) / 2, 0});
    assembly.SetLocalPosition({0, lift, 0});
    return root;
}

}  // namespace

fw::Mesh SpriteMesh(const fw::Sprite& sprite, Vec2 size) {
    if (!(size.x > 0 && size.y > 0)) size = ArtSize(sprite, {1, 1});
    float x0 = -sprite.pivot.x * size.x, y0 = -sprite.pivot.y * size.y;
    fw::Mesh m;
    m.SetVertices({{x0, y0, 0}, {x0 + size.x, y0, 0}, {x0 + size.x, y0 + size.y, 0}, {x0, y0 + size.y, 0}});
    m.SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    m.RecalculateNormals();
    return m;
}

std::vector<fw::SceneObject*> ObstacleTemplates(fw::World& w) {
    return {&PillarTemplate(w), &HammerTemplate(w), &CrusherTemplate(w), &WaterWheelTemplate(w)};
}

void AuthorObstacles(fw::World& w, ObstacleManager& om) {
    om.obstaclePrefabs.clear();
    for (fw::SceneObject* t : ObstacleTemplates(w)) om.obstaclePrefabs.push_back(t);
    om.IsStopSpawnObstacle = false;
    // The obstacles draw the corridor on the screen instead of standing out of sight below and above it: their bases
    // half a unit beyond the band's outer limits, so a pillar ends half a unit short of the corridor's edge, and an
    // opening of at most 7 (the screen shows 10), so both sides of it show. The narrowest gap between two pillars is
    // still 5, seven birds high.
    om.bottomObstacleY = -7.5f;
    om.topObstacleY = 7.5f;
    om._maxWidth = 7;
    // Most segments get their pillars, so the corridor reads at a glance.
    om.obstacleSpawnChance = 0.8f;
}

}  // namespace content

/*
 * Copies the four obstacle templates into a small world and checks their shape, motion, scoring
 * and shattering as frames go by. Course is the shared setup: it resets the log and the random
 * seed, makes the run manager and the bird, then builds the templates that Place copies. Tests of
 * placed obstacles usually take a new Course for each case, because a smash changes both the score
 * and the obstacle. Sizes are compared in the obstacle's own frame, so one check serves upright
 * and hanging copies. The final test plays a complete game scene instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "content/Content.h"
#include "content/Obstacles.h"
#include "content/Parts.h"
#include "dump/Dump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputActions.h"
#include "engine/platform/StateDump.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/MeshCollider3D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Art.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/ObstacleController.h"
#include "game/course/ObstacleManager.h"
#include "game/course/Obstacle_Close.h"
#include "game/course/Water_Car_Obstacle.h"
#include "game/course/hummer_rotate.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"
#include "tests/content/scenes/Game.h"
#include "tests/game/slicing/GamePictures.h"
#include "game/run/Temp_Data.h"
#include "game/slicing/Boom_Action.h"
#include "game/slicing/SliceObject.h"

using fw::Vec2;
using fw::Vec3;
namespace layout = content::obstacle_layout;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The values are indexes into Course::templates and into the tests' tables of kind names, so they
// must follow the order in which ObstacleTemplates returns its objects.
enum Kind { kPillar = 0, kHammer = 1, kCrusher = 2, kWheel = 3 };

// Counts only lines equal to the whole text, not lines that contain it.
int Lines(std::string_view text) {
    int n = 0;
    for (const fw::LogLine& l : fw::Log::Lines()) n += l.text == text;
    return n;
}

// Joins the messages instead of counting them, so a failed comparison with "" prints what went
// wrong.
std::string Errors() {
    std::string out;
    for (const fw::LogLine& l : fw::Log::Lines())
        if (l.level == fw::LogLevel::Error) out += l.text + "\n";
    return out;
}

// The obstacle templates with a run manager to score into and a bird for them to watch; the art is measured, not
// drawn.
struct Course {
    Course() {
        // The log and the random generator belong to the process, not to this world. Without the
        // reset, errors from an earlier case would be counted here and the random course would
        // depend on which tests ran before.
        fw::Log::Clear();
        fw::Random::Seed(5);
        // Loaded art outlives a Course, so only the first one in the process pays for it.
        if (fw::Art::Count() == 0) fw::LoadDefaultArt(false);
        gm = &world.Create("Game_Manager").AddComponent<Game_Manager>();
        // The smash test expects exactly this score after one hit; a second award would make it
        // 40.
        gm->hit_obstac_score = 20;
        fw::SceneObject& b = world.Create("Bird");
        b.SetTag("Player");
        bird = &b.AddComponent<PlayerDataController>();
        gm->Player = bird;
        templates = content::ObstacleTemplates(world);
    }

    // A copy placed the way the generator places it: stretched to `height` on a base at ±7.5 (the crusher at y = 0).
    fw::SceneObject& Place(Kind kind, float height, bool flip = false, float x = 40) {
        // The crusher is not stretched: height and flip have no effect on it.
        if (kind == kCrusher) return world.Instantiate(*templates[kind], Vec3{x, 0, 0}, fw::Quat::Identity());
        // A hanging obstacle is turned half round about its base at the top. A pillar of height 4
        // then reaches from 7.5 down to 3.5, while an upright one reaches from -7.5 up to -3.5.
        fw::SceneObject& o = world.Instantiate(*templates[kind], Vec3{x, flip ? 7.5f : -7.5f, 0},
                                               flip ? fw::Quat::EulerZ(180) : fw::Quat::Identity());
        o.GetComponent<ObstacleController>()->Set_Obstacle_Height(height);
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }

    fw::World world;
    Game_Manager* gm = nullptr;
    PlayerDataController* bird = nullptr;
    std::vector<fw::SceneObject*> templates;
};

std::vector<SliceObject*> Pieces(const fw::SceneObject& o) {
    return o.GetComponentsInChildren<SliceObject>();
}

// The box around every piece of picture, in the obstacle's own frame.
fw::Rect PictureBox(const fw::SceneObject& o) {
    // The first vertex starts the box. Starting from zero would stretch the box to the obstacle's
    // origin even when no picture reaches it. With no pieces the result is an empty box at the
    // origin.
    bool first = true;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (SliceObject* s : Pieces(o))
        for (const Vec3& v : s->GetComponent<fw::MeshFilter>()->GetMesh().Vertices()) {
            // From the piece to the world, then back into the obstacle, so where the obstacle
            // stands and whether it hangs cancel out.
            Vec3 p = o.GetTransform().InverseTransformPoint(s->GetTransform().TransformPoint(v));
            x0 = first ? p.x : std::min(x0, p.x);
            x1 = first ? p.x : std::max(x1, p.x);
            y0 = first ? p.y : std::min(y0, p.y);
            y1 = first ? p.y : std::max(y1, p.y);
            first = false;
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

using slicing_test::DrawnArea;

// A collider's box as simulated, in the obstacle's own frame.
fw::Rect ColliderBox(const fw::SceneObject& o, const fw::Collider2D& c) {
    fw::Rect r = c.Bounds();
    Vec3 a = o.GetTransform().InverseTransformPoint({r.x, r.y, 0});
    Vec3 b = o.GetTransform().InverseTransformPoint({r.XMax(), r.YMax(), 0});
    // A half turn swaps the corners: the world's lower left becomes the upper right in the
    // obstacle's frame. Taking the smaller coordinate and the absolute difference keeps width and
    // height positive either way.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

}  // namespace

TEST(ObstacleTemplates, EachTouchFindsItsObstacleAndEachPictureCanShatter) {
    Course c;
    ASSERT_EQ(c.templates.size(), 4u);
    EXPECT_TRUE(dynamic_cast<hummer_rotate*>(c.templates[kHammer]->GetComponent<ObstacleController>()));
    EXPECT_TRUE(c.templates[kCrusher]->GetComponent<Obstacle_Close>());
    EXPECT_TRUE(c.templates[kWheel]->GetComponent<Water_Car_Obstacle>());
    for (fw::SceneObject* t : c.templates) {
        SCOPED_TRACE(t->Name());
        auto* root = t->GetComponent<ObstacleController>();
        ASSERT_TRUE(root);
        EXPECT_GT(root->Height, 0);
        EXPECT_GT(root->Width, 0);
        int tagged = 0;
        for (fw::Collider2D* col : t->GetComponentsInChildren<fw::Collider2D>(true)) {
            if (!col->CompareTag("Obstacle")) continue;
            ++tagged;
            // The bird smashes through the behaviour beside the collider it touched; nothing on an obstacle pushes.
            auto* o = col->GetComponent<ObstacleController>();
            ASSERT_TRUE(o) << col->Owner().Name();
            EXPECT_TRUE(o->boom) << col->Owner().Name();
            EXPECT_TRUE(col->IsTrigger());
        }
        EXPECT_GT(tagged, 0);
        auto shatters = t->GetComponentsInChildren<Boom_Action>(true);
        ASSERT_FALSE(shatters.empty());
        for (Boom_Action* b : shatters) {
            EXPECT_EQ(b->Slice_count, 3);
            auto pieces = b->Owner().GetComponentsInChildren<SliceObject>(true);
            ASSERT_FALSE(pieces.empty());
            for (SliceObject* s : pieces) {
                const fw::Mesh& m = s->GetComponent<fw::MeshFilter>()->GetMesh();
                EXPECT_TRUE(m.TrianglesValid());
                EXPECT_EQ(m.UV().size(), m.Vertices().size());
                // Present only while the piece is whole: the smash test finds it gone one frame
                // after the hit, with a RigidBody2D there instead.
                EXPECT_TRUE(s->GetComponent<fw::MeshCollider3D>());
                EXPECT_TRUE(s->GetComponent<fw::MeshRenderer>()->GetSprite().Valid()) << s->Owner().Name();
            }
        }
    }
}

TEST(ObstacleTemplates, EveryPartThatKillsNamesItsWholeObstacle) {
    // A hammer's post or a water wheel's pillar kills as a hammer or a wheel, not as a pillar.
    Course c;
    // The contact handler is called directly with each collider, so no flight has to be steered
    // into every part.
    auto& contacts = c.bird->Owner().AddComponent<Collider_Control>();
    const char* kinds[] = {"pillar", "hammer", "crusher", "water_wheel"};
    for (Kind kind : {kPillar, kHammer, kCrusher, kWheel}) {
        fw::SceneObject& o = c.Place(kind, 6.4f);
        int parts = 0;
        for (fw::Collider2D* col : o.GetComponentsInChildren<fw::Collider2D>(true)) {
            if (!col->CompareTag("Obstacle")) continue;
            ++parts;
            // Emptied for each part, so the "death" read below was written by this touch and not
            // by the one before.
            c.gm->Ended.clear();
            contacts.ondead = false;
            contacts.OnTriggerContact(*col);
            EXPECT_EQ(c.gm->Ended, "death") << col->Owner().Name();
            EXPECT_EQ(c.gm->End_Cause, kinds[kind]) << col->Owner().Name();
        }
        // A pillar may be a single collider. The other kinds must have at least two, or the test
        // would not have tried a part besides the main one.
        EXPECT_GT(parts, kind == kPillar ? 0 : 1) << kinds[kind];
    }
}

TEST(ObstacleTemplates, SpriteMeshSpansThePictureAroundItsPivot) {
    fw::Sprite s;
    s.sizePixels = {300, 100};
    s.pixelsPerUnit = 100;
    s.pivot = {0.1f, 0};
    // 300 by 100 pixels at 100 per unit is 3 by 1 units. The pivot sits a tenth of the way along
    // the width, so the left edge lies at -0.1 * 3 = -0.3, and at the very bottom, so the lower
    // edge lies at 0.
    fw::Mesh m = content::SpriteMesh(s);
    fw::Rect b = m.Bounds();
    EXPECT_FLOAT_EQ(b.x, -0.3f);
    EXPECT_FLOAT_EQ(b.y, 0);
    EXPECT_FLOAT_EQ(b.width, 3);
    EXPECT_FLOAT_EQ(b.height, 1);
    // Counter-clockwise seen from the front, texture coordinates at the matching corners.
    ASSERT_EQ(m.Triangles().size(), 6u);
    EXPECT_GT(m.Normals()[0].z, 0);
    for (size_t i = 0; i < 4; ++i) {
        Vec3 v = m.Vertices()[i];
        Vec2 uv = m.UV()[i];
        // Maps the left edge, x = -0.3, to 0 and the right edge, x = 2.7, to 1. The mesh is one
        // unit high from 0, so v equals y.
        EXPECT_FLOAT_EQ(uv.x, (v.x + 0.3f) / 3);
        EXPECT_FLOAT_EQ(uv.y, v.y);
    }
    // A size passed in replaces the one worked out from the pixels.
    fw::Mesh sized = content::SpriteMesh(s, {1.5f, 2});
    EXPECT_FLOAT_EQ(sized.Bounds().width, 1.5f);
    EXPECT_FLOAT_EQ(sized.Bounds().height, 2);
}

TEST(ObstacleTemplates, ThePillarStretchesToTheRegionAndStaysWholeUntilSmashed) {
    for (float h : {1.5f, 4.0f, 9.5f}) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "height " << h << (flip ? " above" : " below"));
            Course c;
            fw::SceneObject& o = c.Place(kPillar, h, flip);
            c.Frames(2);
            fw::Rect body = ColliderBox(o, *o.GetComponent<fw::Collider2D>());
            EXPECT_NEAR(body.y, 0, 1e-3f);
            EXPECT_NEAR(body.YMax(), h, 1e-3f);
            // The picture reaches a little beyond the collider at its tip and sides; a short pillar's surplus goes
            // below its base, off the screen.
            fw::Rect pic = PictureBox(o);
            EXPECT_GT(pic.YMax(), h);
            EXPECT_LT(pic.YMax(), h + 0.3f);
            EXPECT_LE(pic.y, 1e-3f);
            EXPECT_GT(pic.width, body.width);
            EXPECT_LT(pic.width, body.width + 0.5f);
            // Stretched by whole stones, not by a stretched picture.
            auto* column = o.GetTransform().Find("Shatter/Column");
            ASSERT_TRUE(column);
            const fw::Mesh& m = column->Owner().GetComponent<fw::MeshFilter>()->GetMesh();
            fw::Rect mb = m.Bounds();
            // Two triangles, so six indices, make one quad.
            size_t quads = m.Triangles().size() / 6;
            // One quad for each started stone: a column 3.4 widths high needs four. The small
            // subtraction absorbs rounding, so a ratio of 3.0004 still counts as three and not
            // four.
            EXPECT_EQ(quads, size_t(std::ceil(mb.height / layout::kPillarWidth - 1e-3f)));
            // Two more seconds without a hit: the column and its tip must remain two pieces, and
            // no failed cut may have been logged.
            c.Frames(120);
            EXPECT_EQ(Pieces(o).size(), 2u);
            EXPECT_EQ(Lines("不完整切割") + Lines("无效切割，没有交点"), 0);
        }
    }
}

TEST(ObstacleTemplates, TheWaterWheelLiftsItsWheelsAndTilesItsPillar) {
    struct Case {
        float h;
        bool pillar;
    } cases[] = {{1.5f, false}, {2.0f, true}, {7.0f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.h);
        Course c;
        fw::SceneObject& o = c.Place(kWheel, k.h);
        c.Frames(2);
        auto& wheel = *o.GetComponent<Water_Car_Obstacle>();
        fw::Rect hub = ColliderBox(o, *wheel.colide);
        // With a pillar, the wheel's centre sits its size and a further 0.3 below the obstacle's
        // height: at height 7 that is 6.7 less the wheel size. At 1.5 there is no room for a
        // pillar and the centre stays on the base.
        float lift = k.pillar ? k.h - wheel.WheelSize() - 0.3f : 0;
        EXPECT_NEAR(hub.y + hub.height / 2, lift, 1e-3f);
        // The turning wheel is centred on the collider, which is a little smaller than it.
        Vec3 centre = o.GetTransform().InverseTransformPoint(wheel.Main_Water_Car->Position());
        EXPECT_NEAR(centre.y, lift, 1e-3f);
        fw::Rect pic = PictureBox(o);
        EXPECT_GT(pic.width, hub.width);
        auto* pillarCollider = wheel.Pillr->GetComponent<fw::Collider2D>();
        // Without a visible pillar its collider must be off too, or the bird would die on empty
        // air.
        EXPECT_EQ(pillarCollider->Enabled(), k.pillar);
        if (k.pillar) {
            // The pillar's collider covers what is drawn of it, and the picture shows whole stones, not a stretch.
            fw::Rect post = ColliderBox(o, *pillarCollider);
            fw::Rect drawn = wheel.Pillr->Bounds();
            EXPECT_NEAR(post.height, drawn.height, 1e-3f);
            EXPECT_NEAR(post.y + post.height / 2, wheel.Pillr->GetTransform().LocalPosition().y, 1e-3f);
            // The texture repeats as often as the pillar is scaled: at a scale of 2.5 it shows 2.5
            // repeats, each the same size as before.
            EXPECT_NEAR(wheel.Pillr->TextureScale().y, wheel.Pillr->GetTransform().LocalScale().y, 1e-4f);
        }
        c.Frames(120);
        EXPECT_NE(wheel.Main_Water_Car->LocalEulerZ(), 0);
        EXPECT_EQ(Pieces(o).size(), 1u);
    }
}

TEST(ObstacleTemplates, TheHammerKeepsItsSizeAndSwingsItsPictureEasedInAndOut) {
    Course c;
    fw::SceneObject& o = c.Place(kHammer, 3);
    fw::Rect before = PictureBox(o);
    c.Frames(1);
    // Three times the height it was placed with. A pillar would grow; the hammer must ignore it.
    o.GetComponent<ObstacleController>()->Set_Obstacle_Height(9);
    EXPECT_FLOAT_EQ(PictureBox(o).height, before.height);
    auto& h = *o.GetComponent<hummer_rotate>();
    fw::Transform& armPicture = *o.GetTransform().Find("Model/Shatter/ArmPicture");
    // Run to the first swing, then a tenth of it: eased in, the arm has turned far less than a tenth of its half turn.
    int guard = 0;
    while (h.curCD < h.Cycle() - kDt && ++guard < 600) c.Frames(1);
    // The loop stops just short of the full cycle; these frames carry the hammer over into the
    // swing.
    c.Frames(2);
    // Rotate_speed serves here as the swing's length in seconds. A swing of 1.25 s has a tenth of
    // 7.5 frames, cut to 7.
    int tenth = int(h.Rotate_speed * 0.1f / kDt);
    c.Frames(tenth);
    float early = h.modle->LocalEulerZ();
    EXPECT_GT(early, 0);
    // At constant speed a tenth of the half turn would be about 18 degrees, so staying under 10
    // shows the slow start.
    EXPECT_LT(early, 10);
    // The picture has a transform of its own, so it has to be turned along with h.modle, or the
    // player would see the arm in one place and be hit in another.
    EXPECT_NEAR(armPicture.LocalEulerZ(), early, 1e-3f);
    c.Frames(int(h.Rotate_speed / kDt) - tenth);
    // A half turn may be read as 180 or as -180, so only its size is compared.
    EXPECT_NEAR(std::fabs(h.modle->LocalEulerZ()), 180, 1);
    EXPECT_NEAR(std::fabs(armPicture.LocalEulerZ()), 180, 1);
    EXPECT_EQ(Pieces(o).size(), 2u);
}

TEST(ObstacleTemplates, TheCrusherSlamsAtItsHeightAndOpensWithinOneMotion) {
    Course c;
    fw::SceneObject& o = c.Place(kCrusher, 0, false, 5);  // near enough to the bird to close at once
    auto& cr = *o.GetComponent<Obstacle_Close>();
    c.Frames(2);
    // Everything below counts its frames from the start of the motion, so it must have begun by
    // now.
    ASSERT_TRUE(cr.On_Eebale);
    // The closing takes the first 0.3 of aim_time and the opening the rest. The crusher was placed
    // at y = 0, so world positions can be compared with cr.height as they are.
    c.Frames(int(cr.aim_time * 0.3f / kDt));
    // Both faces at the meeting height when the crush sound's moment comes, the rods reaching them.
    EXPECT_NEAR(cr.Top_Hummer_top->Position().y, cr.height, 0.15f);
    EXPECT_NEAR(cr.Top_Hummer_bottom->Position().y, cr.height, 0.15f);
    // The end of a rod that faces the meeting point: the lower edge of the top rod's collider, the
    // upper edge of the bottom one's.
    auto rodEnd = [&](const fw::Ref<fw::Transform>& rod, bool top) {
        fw::Rect r = rod->Owner().GetComponent<fw::Collider2D>()->Bounds();
        return top ? r.y : r.YMax();
    };
    c.Frames(2);
    EXPECT_NEAR(rodEnd(cr.top_obstacle, true), cr.height, 0.2f);
    EXPECT_NEAR(rodEnd(cr.Bottom_obstacle, false), cr.height, 0.2f);
    EXPECT_TRUE(cr.pars->IsPlaying());
    // Open again by the end of the motion, well before the next closing.
    c.Frames(int(cr.aim_time * 0.7f / kDt) + 2);
    EXPECT_NEAR(cr.Top_Hummer_top->Position().y, layout::kCrusherRestFace, 0.05f);
    EXPECT_NEAR(cr.Top_Hummer_bottom->Position().y, -layout::kCrusherRestFace, 0.05f);
    // The wait before the next slam must leave the bird a real gap, here more than half a second.
    EXPECT_GT(cr.Countdown(), 0.5f);
    EXPECT_EQ(Pieces(o).size(), 2u);
}

TEST(ObstacleTemplates, ASmashCutsThePiecesScoresOnceAndThrowsThemAFrameLater) {
    struct Case {
        Kind kind;
        const char* part;   // the object whose collider the bird touched ("" for the obstacle itself)
        const char* other;  // another tagged part of the same obstacle touched right after
    } cases[] = {
        {kPillar, "", ""},
        {kHammer, "Model/Arm/Head", "Model/Post"},
        {kHammer, "Model/Post", "Model/Arm/Head"},
        {kCrusher, "Head_Top", "Rod_Top"},
        {kCrusher, "Rod_Bottom", "Head_Bottom"},
        {kWheel, "", "Pillar"},
        {kWheel, "Pillar", ""},
    };
    const char* kinds[] = {"pillar", "hammer", "crusher", "water_wheel"};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.kind << " " << k.part);
        Course c;
        // The sections must be registered before StateDump::Build is called, since the test reads
        // the "course" section from its result.
        dump::RegisterSections();
        c.world.Create("ObstacleManager").AddComponent<ObstacleManager>();
        fw::SceneObject& o = c.Place(k.kind, 10);  // as tall as the generator makes them
        c.Frames(2);
        // An empty path stands for the obstacle itself; any other is looked up from its root.
        auto partOf = [&](const char* path) -> fw::SceneObject& {
            return path[0] ? o.GetTransform().Find(path)->Owner() : o;
        };
        fw::SceneObject& hit = partOf(k.part);
        auto* behaviour = hit.GetComponent<ObstacleController>();
        ASSERT_TRUE(behaviour);
        Boom_Action* shatter = behaviour->boom.Get();
        ASSERT_TRUE(shatter);
        // Taken before the hit, because the cutting is finished by the time Hit_Obstacle returns.
        // The pieces are counted under the Boom_Action's owner, which need not be the part that
        // was touched.
        size_t before = shatter->Owner().GetComponentsInChildren<SliceObject>().size();
        // One unit to the left, the side the bird flies in from, and a little above the part's
        // centre.
        Vec3 at = hit.GetTransform().Position() + Vec3{-1, 0.3f, 0};
        behaviour->Hit_Obstacle(at);

        EXPECT_FLOAT_EQ(c.gm->Cur_Scroe, 20);
        EXPECT_FALSE(hit.GetComponent<fw::Collider2D>()->Enabled());
        std::vector<SliceObject*> pieces = shatter->Owner().GetComponentsInChildren<SliceObject>();
        EXPECT_GT(pieces.size(), before);
        for (SliceObject* s : pieces) {
            // The cut pieces lie still in this frame. One frame later each has a body and can fly.
            EXPECT_FALSE(s->GetComponent<fw::RigidBody2D>());
            EXPECT_GT(DrawnArea(s->GetComponent<fw::MeshFilter>()->GetMesh()), 1e-4f) << "an empty piece";
        }
        // The dump tells what the shatter made: every picture is cut, none into empty pieces.
        nlohmann::ordered_json shown = fw::StateDump::Build(c.world)["course"]["last_shatter"];
        ASSERT_TRUE(shown.is_object());
        EXPECT_EQ(shown["kind"], kinds[k.kind]);
        EXPECT_EQ(shown["pieces_before"], before);
        EXPECT_EQ(shown["pieces_after"], pieces.size());
        EXPECT_GT(shown["triangles_after"], shown["triangles_before"]);
        EXPECT_EQ(shown["empty_pieces"], 0);

        // Touching the same or another part again changes nothing.
        behaviour->Hit_Obstacle(at);
        if (*k.other) partOf(k.other).GetComponent<ObstacleController>()->Hit_Obstacle(at);
        EXPECT_FLOAT_EQ(c.gm->Cur_Scroe, 20);
        EXPECT_EQ(shatter->Owner().GetComponentsInChildren<SliceObject>().size(), pieces.size());

        c.Frames(1);
        // Sparks where the smash landed.
        fw::Transform* debris = o.GetTransform().Find("Debris");
        ASSERT_TRUE(debris);
        EXPECT_TRUE(debris->Owner().GetComponent<fw::ParticleBurst>()->IsPlaying());
        // Where the shards are once they have been thrown, to measure their flight from. The
        // pointers collected at the hit are used until the end of the case, so the shards must
        // still exist a second later.
        std::vector<Vec3> places;
        for (SliceObject* s : pieces) {
            EXPECT_TRUE(s->GetComponent<fw::RigidBody2D>());
            EXPECT_FALSE(s->GetComponent<fw::MeshCollider3D>());
            places.push_back(s->GetTransform().Position());
        }
        // The shards fly off under gravity.
        c.Frames(60);
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_GT(fw::Distance(pieces[i]->GetTransform().Position(), places[i]), 1);
        EXPECT_EQ(Errors(), "");
    }
}

TEST(ObstacleTemplates, ASmashedCrusherHalfStopsWhereItWasHitFallsFromThereAndNoLongerTouches) {
    struct Case {
        const char* part;
        bool top;
    } cases[] = {{"Head_Top", true}, {"Rod_Top", true}, {"Head_Bottom", false}, {"Rod_Bottom", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.part);
        Course c;
        fw::SceneObject& o = c.Place(kCrusher, 0, false, 5);  // near enough to the bird to close at once
        auto& cr = *o.GetComponent<Obstacle_Close>();
        c.Frames(2);
        ASSERT_TRUE(cr.On_Eebale);
        // Mid-slam: the heads are on their way to the meeting point.
        c.Frames(int(cr.aim_time * 0.2f / kDt));
        fw::Transform& head = *(k.top ? cr.Top_Hummer_top : cr.Top_Hummer_bottom);
        fw::Transform& rod = *(k.top ? cr.top_obstacle : cr.Bottom_obstacle);
        fw::Transform& otherHead = *(k.top ? cr.Top_Hummer_bottom : cr.Top_Hummer_top);
        float hitAt = head.Position().y;
        // Makes sure the head has really left its rest place by 0.3 or more. Hit at rest, it would
        // pass the checks below without showing that it stops midway.
        ASSERT_LT(std::fabs(hitAt), layout::kCrusherRestFace - 0.3f);
        // Kept to show later that the closing motion no longer stretches the rod of a smashed
        // half.
        Vec3 rodScale = rod.LocalScale();

        fw::SceneObject& hit = o.GetTransform().Find(k.part)->Owner();
        hit.GetComponent<ObstacleController>()->Hit_Obstacle(hit.GetTransform().Position() + Vec3{-1, 0.3f, 0});
        // The hit must not snap the head back to rest or on to the meeting point.
        EXPECT_NEAR(head.Position().y, hitAt, 1e-4f);
        // Neither the head nor the rod of the smashed half touches anything any more; the other half still does.
        for (fw::Transform* part : {&head, &rod})
            for (fw::Collider2D* col : part->Owner().GetComponents<fw::Collider2D>()) EXPECT_FALSE(col->Enabled());
        EXPECT_TRUE(otherHead.Owner().GetComponent<fw::Collider2D>()->Enabled());

        c.Frames(20);
        // Fallen from where it was hit, a third of a second's fall under gravity.
        EXPECT_LT(head.Position().y, hitAt - 0.2f);
        // Twenty frames are a third of a second. With gravity at 9.81 a free fall covers 0.5 *
        // 9.81 / 9, about 0.55, well inside the two limits. A head still driven by the slam, or
        // thrown hard, would miss them.
        EXPECT_GT(head.Position().y, hitAt - 1.2f);
        EXPECT_EQ(rod.LocalScale(), rodScale);
        // Physics has run since the hit, so the colliders must now be out of the simulation as
        // well as switched off.
        for (fw::Transform* part : {&head, &rod})
            for (fw::Collider2D* col : part->Owner().GetComponents<fw::Collider2D>()) EXPECT_FALSE(col->Simulated());
    }
}

TEST(ObstacleTemplates, CalmerMotionDimsEverySparkBurst) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm);
        Course c;
        // The setting is made before the obstacles are placed and run their first frame, so every
        // burst can take it up.
        c.world.Create("Temp_Data").AddComponent<Temp_Data>().reduced_motion = calm;
        std::vector<fw::SceneObject*> placed;
        for (Kind k : {kPillar, kHammer, kCrusher, kWheel}) placed.push_back(&c.Place(k, 6));
        c.Frames(1);
        int bursts = 0;
        for (fw::SceneObject* o : placed)
            for (fw::ParticleBurst* b : o->GetComponentsInChildren<fw::ParticleBurst>(true)) {
                // Only the opacity is compared: full normally, Reduced_Flash with calmer motion.
                EXPECT_FLOAT_EQ(b->GetColor().a, calm ? Temp_Data::Reduced_Flash : 1.0f) << b->Owner().Name();
                ++bursts;
            }
        EXPECT_GE(bursts, 5);  // each smash's sparks and the crusher's
    }
}

TEST(ObstacleTemplates, APilotedRunThroughEveryKindOfObstacleWritesNoErrors) {
    ct::Game game("Test_Game", true, 3);
    fw::World& world = game.world;
    std::set<std::string> kinds;
    float farthest = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        game.Frames(1);
        // A look at the roots every 30 frames is enough, as an obstacle stays on the course for
        // longer than that. The set drops repeats, and copies must keep their template's name: a
        // number added to each would give more than four kinds.
        if (frame % 30 == 0)
            for (fw::SceneObject* r : world.Roots())
                if (r->GetComponent<ObstacleController>()) kinds.insert(r->Name());
        // The manager or its bird may be absent in a frame, so both are tested first. The largest
        // distance is kept, so a later frame with the bird further back does not lower it.
        if (Game_Manager* gm = Game_Manager::Instance.Get(); gm && gm->Player)
            farthest = std::max(farthest, gm->Player->GetTransform().Position().x);
    }
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(kinds.size(), 4u);
    // Well past the point where crushers and water wheels join in.
    EXPECT_GT(farthest, 200);
}

/*
 * Builds obstacles by hand in a bare world and checks how they take a height, move and react to
 * being smashed. Small builders wire the parts and hand back the component under test. Each test
 * then sets a height or steps frames and reads transforms, colliders, logs and sounds. Tests that
 * need the player, the score or the sounds also create a TestRun on the same world before
 * stepping. Where an obstacle draws its speed, distance or side at random, the checks compare
 * against the drawn value or its range, or replay the draw from the same seed.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Random.h"
#include "engine/tween/Tween.h"
#include "game/course/ObstacleController.h"
#include "game/course/Obstacle_Close.h"
#include "game/course/Water_Car_Obstacle.h"
#include "game/course/hummer_rotate.h"
#include "game/slicing/Boom_Action.h"
#include "tests/game/course/CourseFixture.h"

using namespace fw;
using course_test::LogCount;
using course_test::TestRun;

namespace {

// Hangs the shatter effect under the given parent and links it to the obstacle. The parameter is
// the base controller, so hammer heads, crusher halves and water wheels can be passed as well. The
// returned reference lets a test follow the effect after a hit moves it.
Boom_Action& AddBoom(World& w, ObstacleController& o, Transform& parent) {
    Boom_Action& boom = w.Create("Boom", &parent).AddComponent<Boom_Action>();
    o.boom = &boom;
    return boom;
}

ObstacleController& Pillar(World& w) {
    SceneObject& root = w.Create("Pillar");
    root.SetTag("Obstacle");
    auto& o = root.AddComponent<ObstacleController>();
    o.colide = &root.AddComponent<BoxCollider2D>();
    o.model = &w.Create("Model", &root.GetTransform()).GetTransform();
    AddBoom(w, o, root.GetTransform());
    return o;
}

// Compares each axis within 1e-5, since the expected values come from float arithmetic; the label
// tells which vector failed.
void ExpectVec(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

}  // namespace

// The model is never shorter than 5, while the collider takes the height as given. For a height of
// 2 the model keeps a scale of 5 and moves to (2 - 5) / 2 = -1.5, while the box is 2 tall with its
// offset at 1. From 5 upward the model's scale is the height and its position stays at zero.
TEST(Obstacle, HeightStretchesTheModelAndCollider) {
    struct Case {
        float h;
        Vec3 scale, position;
    } cases[] = {
        {2, {1, 5, 1}, {0, -1.5f, 0}},  // short: a body of 5, its middle at h/2
        {5, {1, 5, 1}, {0, 0, 0}},      // both branches agree
        {8, {1, 8, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        World w;
        ObstacleController& o = Pillar(w);
        o.Set_Obstacle_Height(c.h);
        EXPECT_FLOAT_EQ(o.Height, c.h);
        ExpectVec(o.model->LocalScale(), c.scale, "model scale");
        ExpectVec(o.model->LocalPosition(), c.position, "model position");
        // The controller holds its collider by a general type, so the box's size can be read only
        // after a cast.
        auto* box = dynamic_cast<BoxCollider2D*>(o.colide.Get());
        EXPECT_EQ(box->Size(), (Vec2{1, c.h}));
        EXPECT_EQ(box->Offset(), (Vec2{0, c.h / 2}));
        ExpectVec(o.boom->GetTransform().LocalPosition(), {0, c.h / 2, 0}, "shatter");
    }
}

TEST(Obstacle, NonFiniteHeightChangesNothing) {
    World w;
    ObstacleController& o = Pillar(w);
    o.Set_Obstacle_Height(3);
    // A NaN that got through would spread into the scale and offsets computed from it. The call
    // has to leave both the stored height and the model as the height of 3 set them.
    o.Set_Obstacle_Height(std::nanf(""));
    EXPECT_FLOAT_EQ(o.Height, 3);
    ExpectVec(o.model->LocalScale(), {1, 5, 1}, "model scale");
}

TEST(Obstacle, SmashTurnsTheColliderOffShattersAndPlaysACrash) {
    World w;
    TestRun run(w);
    ObstacleController& o = Pillar(w);
    run.Frames(1);
    o.Hit_Obstacle({1, 2, 0});
    EXPECT_FALSE(o.colide->Enabled());
    EXPECT_TRUE(o.boom->onhit);
    EXPECT_FLOAT_EQ(run.gm->Cur_Scroe, 20);
    EXPECT_EQ(run.CrashSounds(), 1);
    EXPECT_FALSE(o.Owner().PendingDestroy());  // smashing does not remove it
}

TEST(Obstacle, HammerSwingsHalfATurnEachWayAndStopsWhereItIsWhenHit) {
    Random::Seed(4);
    World w;
    TestRun run(w);
    SceneObject& root = w.Create("Hammer");
    auto& hammer = root.AddComponent<hummer_rotate>();
    hammer.modle = &w.Create("Arm", &root.GetTransform()).GetTransform();
    // The head is a child of the arm, so it is carried round by the swing, and so is the shatter
    // effect below it until the hit.
    SceneObject& headObject = w.Create("Head", hammer.modle.Get());
    auto& head = headObject.AddComponent<Obstacle_Humer>();
    head.owenr = &hammer;
    head.colide = &headObject.AddComponent<CircleCollider2D>();
    Boom_Action& boom = AddBoom(w, head, headObject.GetTransform());

    hammer.Set_Obstacle_Height(6);
    EXPECT_FLOAT_EQ(hammer.Height, 1);  // hammers keep their template size

    run.Frames(1);
    // Rotate_speed is the duration of a swing in seconds, so a larger value turns more slowly.
    // With draws from 2 to 4, a cycle lasts 2.5 to 4.5 seconds.
    EXPECT_GE(hammer.Rotate_speed, 2);
    EXPECT_LE(hammer.Rotate_speed, 4);
    EXPECT_FLOAT_EQ(hammer.Cycle(), hammer.Rotate_speed + 0.5f);

    // The first swing starts once a whole cycle has passed, and turns +180 over Rotate_speed.
    auto& tweens = EnsureTweens(w);
    // The longest cycle, 4.5 seconds, is about 270 frames, so the limit of 400 ends the loop only
    // if no swing starts. The frame already run above is not counted, which the tolerance of two
    // frames allows for.
    int frames = 0;
    while (!tweens.IsTweening(*hammer.modle) && frames < 400) run.Frames(1), ++frames;
    EXPECT_NEAR(frames * course_test::kDt, hammer.Cycle(), 2 * course_test::kDt);
    // The direction flips as a swing starts, not as it ends: during the first forward swing the
    // flag already announces the backward one.
    EXPECT_TRUE(hammer.NextSwingBackward());
    run.Frames(int(hammer.Rotate_speed * 60) + 2);
    // The absolute value accepts half a turn whether the angle is reported as 180 or -180.
    EXPECT_NEAR(std::fabs(hammer.modle->LocalEulerZ()), 180, 0.5f);

    // The next swing goes back; a hit halfway freezes the arm.
    while (!tweens.IsTweening(*hammer.modle)) run.Frames(1);
    EXPECT_FALSE(hammer.NextSwingBackward());
    // Thirty frames for each second of the swing's duration is half of it, so the arm is well away
    // from both ends when it is hit.
    run.Frames(int(hammer.Rotate_speed * 30));
    float held = hammer.modle->LocalEulerZ();
    // Read before the hit, because the hit changes the effect's parent and the world position must
    // survive that change.
    Vec3 boomAt = boom.GetTransform().Position();
    head.Hit_Obstacle({0, 0, 0});
    EXPECT_FALSE(tweens.IsTweening(*hammer.modle));
    EXPECT_NEAR(hammer.modle->LocalEulerZ(), held, 1e-3f);
    // The shatter leaves the head for the head's parent, where it was.
    EXPECT_EQ(boom.GetTransform().Parent(), hammer.modle.Get());
    ExpectVec(boom.GetTransform().Position(), boomAt, "shatter");
    EXPECT_FALSE(head.colide->Enabled());
    // An angle that matches right after the hit could still drift; ten more frames show that
    // nothing goes on turning the arm.
    run.Frames(10);
    EXPECT_NEAR(hammer.modle->LocalEulerZ(), held, 1e-3f);
}

namespace {

// A crusher with two mirrored halves, each a rod and a smashable head. The rods sit at 7 and -7,
// which matches the Height of 14, and the heads start at 3 and -3, between them. The pointers
// refer to components created in the world, so the struct must not be used after that world is
// gone.
struct Crusher {
    explicit Crusher(World& w) {
        SceneObject& root = w.Create("Crusher");
        close = &root.AddComponent<Obstacle_Close>();
        close->Height = 14;
        // Rod and head are both children of the root rather than one of the other, so stretching a
        // rod does not stretch or move its head.
        auto half = [&](const char* rod, const char* head, bool top) {
            Transform& r = w.Create(rod, &root.GetTransform()).GetTransform();
            r.SetLocalPosition({0, top ? 7.0f : -7.0f, 0});
            SceneObject& h = w.Create(head, &root.GetTransform());
            h.SetTag("Obstacle");
            h.GetTransform().SetLocalPosition({0, top ? 3.0f : -3.0f, 0});
            auto& son = h.AddComponent<Obstacle_Close_son>();
            // Tells the halves apart when one is hit: the top one sets Top_hit on the owner, the
            // other down_hit.
            son.is_top = top;
            son.owner = close;
            son.colide = &h.AddComponent<BoxCollider2D>();
            AddBoom(w, son, h.GetTransform());
            return std::pair<Transform*, Obstacle_Close_son*>{&r, &son};
        };
        auto [topRod, topSon] = half("TopRod", "TopHead", true);
        auto [bottomRod, bottomSon] = half("BottomRod", "BottomHead", false);
        close->top_obstacle = topRod;
        close->Top_Hummer_top = &topSon->GetTransform();
        close->Bottom_obstacle = bottomRod;
        close->Top_Hummer_bottom = &bottomSon->GetTransform();
        close->pars = &w.Create("Dust", &root.GetTransform()).AddComponent<ParticleBurst>();
        top = topSon;
        bottom = bottomSon;
    }
    Obstacle_Close* close;
    Obstacle_Close_son* top;
    Obstacle_Close_son* bottom;
};

}  // namespace

TEST(Obstacle, CrusherTriggersAheadOfTheBirdAndClosesEveryThreeSeconds) {
    Random::Seed(8);
    World w;
    TestRun run(w);
    run.player->ForwardSpeed = 5;
    Crusher c(w);
    c.close->GetTransform().SetPosition({100, 0, 0});
    run.Frames(1);
    Obstacle_Close& close = *c.close;
    EXPECT_FLOAT_EQ(close.Close_time, 0.6f);
    // At a forward speed of 5 the speed adds 18, so the trigger distance lies between 26 and 30.
    EXPECT_GE(close.Enbale_distance, 8 + 3.6f * 5);
    EXPECT_LE(close.Enbale_distance, 12 + 3.6f * 5);
    EXPECT_GE(close.height, -5);
    EXPECT_LE(close.height, 5);

    // Half a unit outside the trigger distance. Even advancing at 5 units a second, the bird would
    // gain only 0.25 in the three frames, so it stays outside.
    run.Bird().SetPosition({100 - close.Enbale_distance - 0.5f, 0, 0});
    run.Frames(3);
    EXPECT_FALSE(close.On_Eebale);
    run.Bird().SetPosition({100 - close.Enbale_distance + 0.01f, 0, 0});
    run.Frames(1);
    EXPECT_TRUE(close.On_Eebale);
    auto& tweens = EnsureTweens(w);
    EXPECT_FALSE(tweens.IsTweening(*close.Top_Hummer_top));
    run.Frames(1);  // the first closing starts on the next frame
    EXPECT_TRUE(tweens.IsTweening(*close.Top_Hummer_top));
    EXPECT_TRUE(tweens.IsTweening(*close.Bottom_obstacle));
    // The crush sound is a delayed call, pending from the start of the closing until the halves
    // meet.
    EXPECT_TRUE(close.IsInvoking("Play_auido_hit"));

    run.Frames(40);  // past 0.6 s: the crush at the meeting point
    EXPECT_EQ(run.Plays("活塞挤压"), 1);
    ExpectVec(close.pars->GetTransform().LocalPosition(), {0, close.height, 0}, "effect");
    EXPECT_TRUE(close.pars->IsPlaying());

    // With the 40 frames before, 130 frames or about 2.17 seconds have passed since the closing
    // began.
    run.Frames(90);  // the 2 s motion is over
    EXPECT_NEAR(close.Top_Hummer_top->Position().y, close.height, 1e-4f);
    EXPECT_NEAR(close.Top_Hummer_bottom->Position().y, close.height, 1e-4f);
    // Each rod reaches from its fixed end to the meeting point. With a meeting height of 2, the
    // top rod is 7 - 2 = 5 long and the bottom one 2 + 7 = 9, together the full 14.
    EXPECT_NEAR(close.top_obstacle->LocalScale().y, 7 - close.height, 1e-4f);
    EXPECT_NEAR(close.Bottom_obstacle->LocalScale().y, close.height + 7, 1e-4f);
    // This comes to 230 frames, about 3.83 seconds: past the second crush at 3.6 but well before a
    // third at 6.6.
    run.Frames(60 + 40);  // 3 s after the first, the second closing and its crush
    EXPECT_EQ(run.Plays("活塞挤压"), 2);
}

TEST(Obstacle, CrusherHalfSmashedBeforeTheTriggerLetsTheOtherCloseSilently) {
    Random::Seed(12);
    World w;
    TestRun run(w);
    Crusher c(w);
    c.close->GetTransform().SetPosition({100, 0, 0});
    run.Frames(1);
    Obstacle_Close& close = *c.close;
    Vec3 rodScale = close.top_obstacle->LocalScale();
    // The bird is still far from the crusher, so this half is lost before any closing has started.
    // Its head gets a rigid body and drops, and its rod must keep the scale saved above.
    c.top->Hit_Obstacle({99, 0, 0});
    EXPECT_TRUE(close.Top_hit);
    EXPECT_FALSE(close.down_hit);
    EXPECT_EQ(LogCount("Obstacle_Close_son"), 1);
    EXPECT_NE(close.Top_Hummer_top->Owner().GetComponent<RigidBody2D>(), nullptr);
    EXPECT_FALSE(c.top->colide->Enabled());

    run.Bird().SetPosition({100, 0, 0});
    run.Frames(3 * 60);
    EXPECT_EQ(run.Plays("活塞挤压"), 0);
    EXPECT_EQ(close.top_obstacle->LocalScale(), rodScale);
    EXPECT_LT(close.Top_Hummer_top->Position().y, 3 - 1);  // falling
    // The next closing is due at about three seconds, so the rod may just have begun to move
    // again; the tolerance is therefore much wider than in the undamaged case.
    EXPECT_NEAR(close.Bottom_obstacle->LocalScale().y, close.height + 7, 0.2f);

    // Smashing the lower half mid-motion freezes its rod where it is.
    run.Frames(30);
    Vec3 frozen = close.Bottom_obstacle->LocalScale();
    c.bottom->Hit_Obstacle({99, 0, 0});
    EXPECT_EQ(LogCount("HIT_down_obstacle"), 1);
    EXPECT_TRUE(close.down_hit);
    EXPECT_EQ(close.Bottom_obstacle->LocalScale(), frozen);
    EXPECT_NE(close.Top_Hummer_bottom->Owner().GetComponent<RigidBody2D>(), nullptr);
    // Four seconds is longer than the interval between closings, so a repeat that was still active
    // would have changed the rod's scale by now.
    run.Frames(4 * 60);
    EXPECT_EQ(close.Bottom_obstacle->LocalScale(), frozen);
}

namespace {

// A water wheel whose two wheels and hub share one assembly, so lifting the assembly raises them
// together. The pillar hangs from the outer root instead and is scaled and placed on its own.
struct Wheel {
    explicit Wheel(World& w) {
        SceneObject& rootObject = w.Create("WaterWheel");
        rootObject.SetTag("Obstacle");
        wheel = &rootObject.AddComponent<Water_Car_Obstacle>();
        wheel->colide = &rootObject.AddComponent<CircleCollider2D>();
        Transform& assembly = w.Create("Assembly", &rootObject.GetTransform()).GetTransform();
        wheel->root = &assembly;
        wheel->Main_Water_Car = &w.Create("Wheel1", &assembly).GetTransform();
        wheel->Secend_Water_Car = &w.Create("Wheel2", &assembly).GetTransform();
        wheel->Secend_Water_Car->SetLocalPosition({0.6f, 0.2f, 0});
        wheel->centent_menue = &w.Create("Hub", &assembly).GetTransform();
        Sprite pillar;
        pillar.sizePixels = {40, 200};  // 2 units tall
        wheel->Pillr = &w.Create("Pillar", &rootObject.GetTransform()).AddComponent<SpriteRenderer>(pillar);
        AddBoom(w, *wheel, rootObject.GetTransform());
    }
    Water_Car_Obstacle* wheel;
};

}  // namespace

TEST(Obstacle, WaterWheelHeightLiftsTheWheelsOverAPillar) {
    // The wheel needs 1.9 of the height for itself. At 5.9 the remaining 4 gives the 2-unit pillar
    // a scale of 2, and the wheels rise to 3.7. At 2.0 only 0.1 remains, so the scale is held at
    // 0.3 instead of 0.05, and the wheels sit at -0.2. At 1.9 or less there is no pillar and
    // nothing is lifted.
    struct Case {
        float h;
        float pillarScale;  // 0: hidden
        float top;          // the wheels' height and the collider's offset
    } cases[] = {
        {1.9f, 0, 0},
        {1.0f, 0, 0},
        {2.0f, 0.3f, 2.0f - 1.9f - 0.3f},  // a pillar of at least 0.3
        {5.9f, 2.0f, 5.9f - 1.9f - 0.3f},
    };
    for (const Case& c : cases) {
        World w;
        Wheel wh(w);
        Water_Car_Obstacle& o = *wh.wheel;
        o.Set_Obstacle_Height(c.h);
        Transform& pillar = o.Pillr->GetTransform();
        if (c.pillarScale == 0) {
            EXPECT_EQ(pillar.LocalScale(), (Vec3{0, 0, 0})) << c.h;
            EXPECT_EQ(pillar.LocalPosition(), (Vec3{0, 0, 0})) << c.h;
        } else {
            ExpectVec(pillar.LocalScale(), {1, c.pillarScale, 1}, "pillar scale");
            ExpectVec(pillar.LocalPosition(), {0, (c.h - 1.9f) / 2, 0}, "pillar position");
        }
        ExpectVec(o.root->LocalPosition(), {0, c.top, 0}, "wheels");
        EXPECT_NEAR(o.colide->Offset().y, c.top, 1e-5f);
        EXPECT_FLOAT_EQ(o.Height, 1);  // the wheel keeps its template height
        // No frame has run, so the side has not been drawn yet and the second wheel keeps its
        // authored place within the assembly.
        ExpectVec(o.Secend_Water_Car->LocalPosition(), {0.6f, 0.2f, 0}, "second wheel");
    }
}

TEST(Obstacle, WaterWheelTakesItsSideFromTheCourse) {
    // Placed by the generator, the wheel's side is the course's draw, taken once; placed by hand, the shared
    // generator's at its first frame.
    for (uint64_t seed : {77u, 78u, 79u, 80u}) {
        World w;
        Wheel placed(w), loose(w);
        // Two streams with the same seed give the same draws, so one can predict what the wheel
        // takes from the other.
        RandomStream course(seed), expect(seed);
        placed.wheel->Place_On_Course(course);
        float side = expect.Index(2) == 0 ? -0.6f : 0.6f;
        EXPECT_FLOAT_EQ(placed.wheel->Secend_Water_Car->LocalPosition().x, side) << seed;
        Random::Seed(seed);
        bool mirrored = Random::Index(2) == 0;
        // The prediction used up a draw, so the generator is seeded again before the frame. The
        // loose wheel gets the predicted value only if the placed wheel, created before it, draws
        // nothing in that frame.
        Random::Seed(seed);
        w.Frame(1.0f / 60);
        EXPECT_FLOAT_EQ(loose.wheel->Secend_Water_Car->LocalPosition().x, mirrored ? -0.6f : 0.6f) << seed;
        // The first frame must not draw again for a wheel that was given its side when it was
        // placed.
        EXPECT_FLOAT_EQ(placed.wheel->Secend_Water_Car->LocalPosition().x, side) << seed;
    }
}

TEST(Obstacle, WaterWheelTurnsUntilSmashedOnceAndThenFallsApart) {
    World w;
    TestRun run(w);
    Wheel wh(w);
    Water_Car_Obstacle& o = *wh.wheel;
    o.Set_Obstacle_Height(4);
    run.Frames(30);
    // Thirty frames are half a second, so the main wheel turns at 30 degrees a second and the
    // second at 40 the other way.
    EXPECT_NEAR(o.Main_Water_Car->LocalEulerZ(), 15, 0.01f);
    EXPECT_NEAR(o.Secend_Water_Car->LocalEulerZ(), -20, 0.01f);

    Vec3 point{-3, 0, 0};
    Vec3 second = o.Secend_Water_Car->Position();
    o.Hit_Obstacle(point);
    // The repeated hit must have no effect: the logs, the score of 20 and the crash sound below
    // are those of a single smash.
    o.Hit_Obstacle(point);
    EXPECT_EQ(LogCount("Hit_Obstacle"), 1);
    EXPECT_EQ(LogCount("Hit_Action"), 1);
    EXPECT_FLOAT_EQ(run.gm->Cur_Scroe, 20);
    EXPECT_EQ(run.CrashSounds(), 1);
    EXPECT_FALSE(o.colide->Enabled());
    auto* body = o.Secend_Water_Car->Owner().GetComponent<RigidBody2D>();
    ASSERT_NE(body, nullptr);
    // The second wheel is thrown away from the hit point, at a velocity equal to its offset from
    // that point, so a more distant hit throws it faster. No frame has run since the hit, so
    // gravity has not changed the value yet.
    EXPECT_NEAR(body->Velocity().x, second.x - point.x, 1e-4f);
    EXPECT_NEAR(body->Velocity().y, second.y - point.y, 1e-4f);
    EXPECT_NE(o.Pillr->Owner().GetComponent<RigidBody2D>(), nullptr);
    EXPECT_NE(o.centent_menue->Owner().GetComponent<RigidBody2D>(), nullptr);
    // The main wheel gets no body: it stays in place and merely stops turning, while the other
    // parts fall.
    EXPECT_EQ(o.Main_Water_Car->Owner().GetComponent<RigidBody2D>(), nullptr);

    float turned = o.Main_Water_Car->LocalEulerZ();
    // A wheel still turning would gain 15 degrees in these frames.
    run.Frames(30);
    EXPECT_FLOAT_EQ(o.Main_Water_Car->LocalEulerZ(), turned);
}

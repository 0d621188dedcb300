#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/render/LineRenderer.h"
#include "engine/scene/Random.h"
#include "game/course/ObstacleController.h"
#include "game/course/ObstacleManager.h"
#include "game/course/hummer_rotate.h"
#include "tests/game/course/CourseFixture.h"

using namespace fw;
using course_test::kDt;

namespace {

// A generator with a followed body; obstacle templates are plain obstacles named "T0", "T1", ...
struct Generator {
    explicit Generator(World& w) : world(w) {
        body = &w.Create("Body").GetTransform();
        manager = &w.Create("ObstacleManager").AddComponent<ObstacleManager>();
        // Assigned directly, so a test can start from an empty corridor; Inite_Obastacle would lay
        // five segments at once.
        manager->_player = body;
    }
    SceneObject& Template(float height, float width) {
        // The name must be made before the push_back below: the count so far is the index the
        // template will get, so "T2" is the entry at index 2.
        SceneObject& t = world.CreateTemplate("T" + std::to_string(manager->obstaclePrefabs.size()));
        auto& o = t.AddComponent<ObstacleController>();
        o.Height = height;
        o.Width = width;
        manager->obstaclePrefabs.push_back(&t);
        return t;
    }
    void Templates(int n, float height = 3, float width = 1) {
        for (int i = 0; i < n; ++i) Template(height, width);
    }
    std::vector<SceneObject*> Obstacles() const {
        std::vector<SceneObject*> out;
        // Filtering by component leaves out the body, the manager and the pick-ups. Templates are
        // not among the roots, or the counts compared with spawnedObstacles would not match.
        for (SceneObject* r : world.Roots())
            if (r->GetComponent<ObstacleController>()) out.push_back(r);
        return out;
    }
    std::map<std::string, int> CountByName() const {
        std::map<std::string, int> n;
        // A name that was never placed has no entry. Test absence with count(), because reading
        // n["T2"] would insert a 0 and change size().
        for (SceneObject* o : Obstacles()) ++n[o->Name()];
        return n;
    }
    // Segments one after another through the frame step, the body kept at the last corridor point.
    void Segments(int n) {
        for (int i = 0; i < n; ++i) {
            // With the body at _x, the corridor's end is always inside the look-ahead of 30, so n
            // frames give n segments unless Stop_spawn is set.
            body->SetPosition({manager->_x, 0, 0});
            world.Frame(kDt);
        }
    }

    World& world;
    Transform* body = nullptr;
    ObstacleManager* manager = nullptr;
};

}  // namespace

TEST(ObstacleManager, EdgesAreClampedAndTheOpeningKeptBetweenItsWidths) {
    // Edges stay between -7 and 7 and the opening between 4 and 10. {3, 1} has its middle at 2, so
    // it becomes 2 - 2 = 0 and 2 + 2 = 4. {5, 7} is only 2 wide with no room above, so the lower
    // edge goes to 7 - 4 = 3. {-7, 7} is 14 wide and is cut to 10 around 0.
    struct Case {
        float a, b;  // the last edges; with no random step they are the candidates
        float lower, upper;
    } cases[] = {
        {3, 1, 0, 4},      // crossed: opened around their middle
        {5, 7, 3, 7},      // the upper edge at the top holds the lower one at 3
        {-7, 7, -5, 5},    // too wide: narrowed around the middle
        {-9, -8, -7, -3},  // below the floor: clamped, then opened upward
        {-2, 3, -2, 3},    // already fine
    };
    for (const Case& c : cases) {
        World w;
        Generator g(w);
        g.manager->_offsetRange = 0;
        g.manager->_a = c.a;
        g.manager->_b = c.b;
        g.Segments(1);
        ASSERT_EQ(g.manager->lowerPoints.size(), 1u);
        EXPECT_FLOAT_EQ(g.manager->lowerPoints[0].y, c.lower) << c.a << ", " << c.b;
        EXPECT_FLOAT_EQ(g.manager->upperPoints[0].y, c.upper) << c.a << ", " << c.b;
        EXPECT_FLOAT_EQ(g.manager->lowerPoints[0].x, 10);
    }
}

TEST(ObstacleManager, RandomWalkKeepsTheCorridorInvariants) {
    Random::Seed(7);
    World w;
    Generator g(w);
    ObstacleManager& m = *g.manager;
    // High enough that none of the 400 points is trimmed, which keeps index i at x = 10 * (i + 1).
    m._maxSegments = 1000;
    g.Segments(400);
    ASSERT_EQ(m.lowerPoints.size(), 400u);
    ASSERT_EQ(m.upperPoints.size(), 400u);
    for (size_t i = 0; i < m.lowerPoints.size(); ++i) {
        Vec2 lo = m.lowerPoints[i], up = m.upperPoints[i];
        EXPECT_EQ(lo.x, up.x);
        EXPECT_FLOAT_EQ(lo.x, 10.0f * float(i + 1));
        // The slack is for float rounding when an edge is computed from the other or from their
        // middle.
        EXPECT_GE(up.y - lo.y, 4 - 1e-5f);
        EXPECT_LE(up.y - lo.y, 10 + 1e-5f);
        EXPECT_GE(lo.y, -7);
        EXPECT_LE(up.y, 7);
    }
    // _a and _b are where the next segment starts from, so they must hold the corrected edges that
    // were stored, not the raw candidates.
    EXPECT_EQ(m.lowerPoints.back(), (Vec2{m._x, m._a}));
    EXPECT_EQ(m.upperPoints.back(), (Vec2{m._x, m._b}));
}

TEST(ObstacleManager, StageWeights) {
    World w;
    Generator g(w);
    g.Templates(4);
    // Templates 2 and 3 have their own weight per stage and the others share the rest evenly: in
    // the middle stage 1 - 0.15 - 0.15 = 0.7, so 0.35 each. A boundary belongs to the stage it
    // opens, so 1/3 is already middle and 2/3 late. Progress below 0 counts as early and above 1
    // as late.
    struct Case {
        float progress;
        std::vector<float> weights;
    } cases[] = {
        {-0.5f, {0.5f, 0.5f, 0, 0}},          {0, {0.5f, 0.5f, 0, 0}},
        {0.3333333f, {0.5f, 0.5f, 0, 0}},     {1.0f / 3.0f, {0.35f, 0.35f, 0.15f, 0.15f}},
        {0.5f, {0.35f, 0.35f, 0.15f, 0.15f}}, {2.0f / 3.0f, {0.25f, 0.25f, 0.25f, 0.25f}},
        {1.5f, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        std::vector<float> got = g.manager->ObstacleWeights(c.progress);
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.weights[i]) << c.progress << " #" << i;
    }
    // Five templates share the rest three ways.
    g.Template(3, 1);
    std::vector<float> five = g.manager->ObstacleWeights(0.9f);
    // 0.9 is late, so 1 - 0.25 - 0.25 = 0.5 is split between templates 0, 1 and 4.
    EXPECT_FLOAT_EQ(five[0], 0.5f / 3);
    EXPECT_FLOAT_EQ(five[4], 0.5f / 3);
}

TEST(ObstacleManager, EarlyStageNeverPlacesTemplatesTwoAndThree) {
    Random::Seed(3);
    World w;
    Generator g(w);
    g.Templates(4, 3, 0.5f);
    // Makes every region try for an obstacle; one that would overlap an earlier footprint is still
    // left out.
    g.manager->obstacleSpawnChance = 1;
    g.Segments(60);  // the body stays within the first third of 3000
    auto n = g.CountByName();
    EXPECT_GT(n["T0"], 10);
    EXPECT_GT(n["T1"], 10);
    EXPECT_EQ(n.count("T2"), 0u);
    EXPECT_EQ(n.count("T3"), 0u);
}

TEST(ObstacleManager, WithOneOrTwoTemplatesTheFirstIsAlwaysChosen) {
    for (int templates : {1, 2}) {
        Random::Seed(11);
        World w;
        Generator g(w);
        g.Templates(templates, 3, 0.5f);
        g.manager->obstacleSpawnChance = 1;
        g.manager->obstacle2Weight_late = g.manager->obstacle3Weight_late = 0;
        g.manager->_x = 5000;  // late stage, where a rest of 1 / 0 would be shared
        g.Segments(30);
        auto n = g.CountByName();
        EXPECT_GT(n["T0"], 10) << templates;
        EXPECT_EQ(n.size(), 1u) << templates;
    }
}

TEST(ObstacleManager, FullHeightTemplateStandsUprightAtZeroWithTheWholeBandAsFootprint) {
    Random::Seed(5);
    World w;
    Generator g(w);
    // Three is the smallest number of templates that includes index 2, the full-height one.
    g.Templates(3, 1.5f, 1);
    g.manager->obstacle2Weight_early = 1;  // the rest is 0: every choice is template 2
    g.manager->obstacleSpawnChance = 1;
    g.manager->obstacleXOffset = 0.2f;
    g.Segments(20);
    std::vector<SceneObject*> placed = g.Obstacles();
    ASSERT_FALSE(placed.empty());
    for (SceneObject* o : placed) {
        EXPECT_EQ(o->Name(), "T2");
        EXPECT_FLOAT_EQ(o->GetTransform().Position().y, 0);
        EXPECT_NEAR(o->GetTransform().EulerZ(), 0, 1e-4);
        EXPECT_FLOAT_EQ(o->GetComponent<ObstacleController>()->Height, 1.5f);  // never resized
    }
    // One per segment at most: the region above cannot overlap the band-wide footprint of the one below.
    EXPECT_EQ(placed.size(), g.manager->spawnedObstacles.size());
    EXPECT_LE(placed.size(), 20u);
    for (const Rect& r : g.manager->spawnedObstacles) {
        // The footprint does not follow the template's Height of 1.5: it covers the band from -7
        // to 7, so nothing else fits beside it at the same x.
        EXPECT_FLOAT_EQ(r.y, -7);
        EXPECT_FLOAT_EQ(r.height, 14);
    }
}

TEST(ObstacleManager, ObstaclesStandOnTheirBaseStretchedToTheRegionAndNeverOverlap) {
    Random::Seed(21);
    World w;
    Generator g(w);
    g.Templates(4, 100, 1.5f);  // taller than any region
    g.manager->obstacleSpawnChance = 1;
    // Keeps all 150 points, because the segment index worked out from an obstacle's x below is
    // only right while nothing is trimmed from the front.
    g.manager->_maxSegments = 1000;
    g.Segments(150);
    const ObstacleManager& m = *g.manager;
    const auto& rects = m.spawnedObstacles;
    ASSERT_GT(rects.size(), 100u);
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) ASSERT_FALSE(rects[i].Overlaps(rects[j])) << i << " " << j;

    // Each non-full-height obstacle: base at ±9, flipped above the band, height of its whole region.
    int below = 0, above = 0;
    for (SceneObject* o : g.Obstacles()) {
        if (o->Name() == "T2") continue;
        Vec3 p = o->GetTransform().Position();
        // Recovers the segment from the position: x = 28.4 gives 2.84, rounded to 3, so index 2,
        // whose point is at 30. This works because the sideways offset is at most 2, less than
        // half the spacing of 10.
        size_t seg = size_t(std::lround(p.x / 10)) - 1;
        ASSERT_LT(seg, m.lowerPoints.size());
        EXPECT_NEAR(p.x, m.lowerPoints[seg].x, 2.0001f);
        float height = o->GetComponent<ObstacleController>()->Height;
        if (p.y < 0) {
            ++below;
            EXPECT_FLOAT_EQ(p.y, -9);
            EXPECT_NEAR(o->GetTransform().EulerZ(), 0, 1e-4);
            // The region below runs from the floor at -7 to the lower edge, so an edge at -4 gives
            // a height of 3. The base at -9 lies 2 outside the band.
            EXPECT_FLOAT_EQ(height, m.lowerPoints[seg].y + 7);
        } else {
            ++above;
            EXPECT_FLOAT_EQ(p.y, 9);
            // A half turn may read as 180 or as -180, hence the absolute value.
            EXPECT_NEAR(std::fabs(o->GetTransform().EulerZ()), 180, 1e-3);
            EXPECT_FLOAT_EQ(height, 7 - m.upperPoints[seg].y);
        }
    }
    EXPECT_GT(below, 10);
    EXPECT_GT(above, 10);
    // Footprints of ordinary obstacles extend up from their base, also for the flipped ones.
    for (const Rect& r : rects) {
        // A height of 14 marks the full-height template. An ordinary region is at most 14 - 4 = 10
        // high, since the opening takes at least 4.
        if (r.height != 14) {
            EXPECT_EQ(std::fabs(r.y), 9) << r.y;
        }
    }
}

TEST(ObstacleManager, RegionWithoutHeightGetsNoObstacle) {
    World w;
    Generator g(w);
    g.Templates(1, 3, 1);
    g.manager->obstacleSpawnChance = 1;
    g.manager->_offsetRange = 0;
    g.manager->_a = -7;  // the lower edge on the floor: nothing fits below it
    // The opening of 7 lies between 4 and 10, so both edges stay as set here.
    g.manager->_b = 0;
    g.Segments(1);
    std::vector<SceneObject*> placed = g.Obstacles();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0]->GetTransform().Position().y, 9);
    // The region above is 7 - 0 = 7 high, and the template's Height of 3 is raised to that: short
    // templates are stretched just as tall ones are cut.
    EXPECT_FLOAT_EQ(placed[0]->GetComponent<ObstacleController>()->Height, 7);
}

TEST(ObstacleManager, PickUpsAndSwitches) {
    Random::Seed(2);
    World w;
    Generator g(w);
    ObstacleManager& m = *g.manager;
    SceneObject& coin = w.CreateTemplate("Coin");
    SceneObject& lantern = w.CreateTemplate("Lantern");
    SceneObject& tear = w.CreateTemplate("Tear");
    m._coinPrefab = &coin;
    m._itemPrefabs = {&lantern, &tear};
    m._coinSpawnChance = 1;
    m.itemSpawnChance = 1;
    g.Templates(1);
    // Stops obstacles only; coins and items have switches of their own and must go on.
    m.IsStopSpawnObstacle = true;
    g.Segments(20);
    std::map<std::string, int> n;
    for (SceneObject* r : w.Roots()) {
        ++n[r->Name()];
        if (r->Name() == "Coin" || r->Name() == "Lantern" || r->Name() == "Tear") {
            Vec3 p = r->GetTransform().Position();
            size_t seg = size_t(std::lround(p.x / 10)) - 1;
            EXPECT_GE(p.y, m.lowerPoints[seg].y);
            EXPECT_LE(p.y, m.upperPoints[seg].y);
        }
    }
    // With both chances at 1, each of the 20 segments gets one coin and one item, the item being
    // either of the two templates.
    EXPECT_EQ(n["Coin"], 20);
    EXPECT_EQ(n["Lantern"] + n["Tear"], 20);
    EXPECT_GT(n["Lantern"], 0);
    EXPECT_GT(n["Tear"], 0);
    EXPECT_EQ(n.count("T0"), 0u);

    m.IsStopSpawnCoin = m.IsStopSpawnItme = true;
    g.Segments(5);
    // The 2 are the roots Body and ObstacleManager. The total stays 20 + 20 + 2 = 42, although
    // five more segments were laid.
    EXPECT_EQ(int(w.Roots().size()), n["Coin"] + n["Lantern"] + n["Tear"] + 2);
}

TEST(ObstacleManager, StartLaysFiveSegmentsAndThenReadsTheCourseLength) {
    Random::Seed(9);
    World w;
    course_test::TestRun run(w);
    run.gm->Max_Length = 1800;
    Generator g(w);
    g.Templates(4, 2, 0.3f);
    ObstacleManager& m = *g.manager;
    m.obstacleSpawnChance = 1;
    m.obstacleXOffset = 0.01f;
    m.obstacle2Weight_mid = 1;   // due at 1210 to 1250 of 3000 while starting
    m.obstacle3Weight_late = 1;  // due at 1250 and on of 1800 afterwards
    m._x = 1240;
    g.body->SetPosition({1240, 0, 0});
    m.Inite_Obastacle(g.body);
    ASSERT_EQ(m.lowerPoints.size(), 5u);
    EXPECT_FLOAT_EQ(m.lowerPoints.front().x, 1250);
    EXPECT_FLOAT_EQ(m.lowerPoints.back().x, 1290);
    EXPECT_FLOAT_EQ(m.totalDistance, 1800);
    auto n = g.CountByName();
    EXPECT_EQ(n.size(), 1u);
    EXPECT_EQ(n["T2"], 5);

    g.body->SetPosition({1400, 0, 0});
    w.Frame(kDt);
    w.Frame(kDt);
    EXPECT_EQ(m.lowerPoints.size(), 7u);  // one segment a frame, however far behind
    n = g.CountByName();
    EXPECT_EQ(n["T2"], 5);
    EXPECT_GE(n["T3"], 2);
}

TEST(ObstacleManager, ASeedLaysOneCourseWhateverTheFlightAndTheOtherDraws) {
    // Two runs of one seed: one flies steadily; the other races far ahead (as a rampage does) while smashes,
    // sparks and skills keep drawing from the shared generator.
    struct Course {
        std::vector<Placed_Record> obstacles, pickups;
        std::vector<Vec2> lower;
        std::vector<float> swings;
    };
    auto lay = [](bool racing) {
        Random::Seed(5003);
        World w;
        Generator g(w);
        ObstacleManager& m = *g.manager;
        m._maxSegments = 1000;
        m.totalDistance = 1500;
        g.Templates(1, 4.5f, 1.1f);
        SceneObject& hammer = w.CreateTemplate("Hammer");
        hammer.AddComponent<hummer_rotate>().Width = 1.6f;
        m.obstaclePrefabs.push_back(&hammer);
        g.Templates(2, 14, 1.4f);
        SceneObject& coin = w.CreateTemplate("Coin");
        SceneObject& lantern = w.CreateTemplate("Lantern");
        SceneObject& tear = w.CreateTemplate("Tear");
        m._coinPrefab = &coin;
        m._itemPrefabs = {&lantern, &tear};
        for (int i = 0; i < 160; ++i) {
            g.body->SetPosition({racing ? m._x + 700.0f : m._x - 29.95f, 0, 0});
            if (racing) {
                for (int k = 0; k < 1 + i % 3; ++k) Random::Value();
            }
            w.Frame(kDt);
        }
        Course c{m.Placed, m.Placed_Pickups, m.lowerPoints, {}};
        for (hummer_rotate* h : w.FindComponents<hummer_rotate>()) c.swings.push_back(h->Rotate_speed);
        return c;
    };
    Course steady = lay(false), racing = lay(true);
    ASSERT_EQ(steady.lower.size(), 160u);
    EXPECT_EQ(steady.lower, racing.lower);
    ASSERT_GT(steady.obstacles.size(), 100u);
    EXPECT_EQ(steady.obstacles, racing.obstacles);
    ASSERT_GT(steady.pickups.size(), 80u);
    EXPECT_EQ(steady.pickups, racing.pickups);
    ASSERT_GT(steady.swings.size(), 10u);
    EXPECT_EQ(steady.swings, racing.swings);
    // The later stages were laid too (the full-height obstacle stands at 0), and the seed is what made the course.
    EXPECT_TRUE(std::any_of(steady.obstacles.begin(), steady.obstacles.end(),
                            [](const Placed_Record& p) { return p.at.y == 0 && p.kind == "pillar"; }));
    Random::Seed(5004);
    World w;
    Generator g(w);
    g.Segments(3);
    EXPECT_NE(g.manager->lowerPoints[2], steady.lower[2]);
}

TEST(ObstacleManager, NothingStandsInTheCarsRunInWhereverTheRigIs) {
    // The bird flies on past the course's end while the rig (and with it the finale's trigger) is held back, as a
    // rampage holds it: the generator keeps going, and must leave the car's run-in clear at every height.
    for (uint64_t seed : {133u, 5003u, 40u}) {
        Random::Seed(seed);
        World w;
        course_test::TestRun run(w);
        run.gm->Max_Length = 400;
        Generator g(w);
        ObstacleManager& m = *g.manager;
        m._maxSegments = 1000;
        m.obstacleSpawnChance = 1;
        g.Template(10, 1.3f);    // pillar
        g.Template(6.1f, 3.9f);  // hammer: its width is the head's whole swing
        g.Template(8, 1.8f);     // crusher, the whole band
        g.Template(10, 4);       // water wheel
        SceneObject& coin = w.CreateTemplate("Coin");
        m._coinPrefab = &coin;
        m._coinSpawnChance = 1;
        m.Inite_Obastacle(g.body);
        while (m._x < 480) {
            g.body->SetPosition({m._x - 29.95f, 0, 0});
            w.Frame(kDt);
        }
        float last = 0;
        for (const Rect& r : m.spawnedObstacles) {
            EXPECT_LE(r.XMax(), 380) << seed << ": footprint from " << r.x << " at " << r.y;
            last = std::max(last, r.XMax());
        }
        EXPECT_GT(last, 365) << seed;  // the course runs on up to the run-in
        float lastCoin = 0;
        for (const Placed_Record& p : m.Placed_Pickups) lastCoin = std::max(lastCoin, p.at.x);
        EXPECT_FLOAT_EQ(lastCoin, 400) << seed;  // coins lead into the car, and none lie beyond it
    }
}

TEST(ObstacleManager, GeneratesOnlyWithinTheLookAhead) {
    World w;
    Generator g(w);
    ObstacleManager& m = *g.manager;
    m.Inite_Obastacle(g.body);  // points up to x = 50
    g.body->SetPosition({20, 0, 0});
    w.Frame(kDt);
    EXPECT_FLOAT_EQ(m._x, 50);  // 50 is not less than 20 + 30
    g.body->SetPosition({20.5f, 0, 0});
    w.Frame(kDt);
    EXPECT_FLOAT_EQ(m._x, 60);
    // Without a followed body the corridor must not grow, even though the old body moves on to
    // 500, far beyond the last point.
    m._player = nullptr;
    g.body->SetPosition({500, 0, 0});
    w.Frame(kDt);
    EXPECT_FLOAT_EQ(m._x, 60);
}

TEST(ObstacleManager, TrimsOnePointAFrameUntilStopped) {
    World w;
    Generator g(w);
    ObstacleManager& m = *g.manager;
    m._maxSegments = 3;
    g.Segments(6);  // 6 generated, 2 trimmed (one per frame once there are more than 4)
    EXPECT_EQ(m.lowerPoints.size(), 4u);
    EXPECT_EQ(m.upperPoints.size(), 4u);
    // The points at 10 and 20 are gone, so trimming takes the oldest first.
    EXPECT_FLOAT_EQ(m.lowerPoints.front().x, 30);

    // Four points are too many for a limit of 1, so an unchanged count shows that Stop_spawn holds
    // back trimming as well as generating.
    m._maxSegments = 1;
    m.Stop_spawn = true;
    g.Segments(5);
    EXPECT_EQ(m.lowerPoints.size(), 4u);  // neither generated nor trimmed
    EXPECT_FLOAT_EQ(m._x, 60);
}

TEST(ObstacleManager, DebugLinesFollowTheEdgesOnlyWhenAskedFor) {
    World w;
    Generator g(w);
    ObstacleManager& m = *g.manager;
    m.Inite_Obastacle(g.body);
    w.Frame(kDt);
    EXPECT_TRUE(m.Owner().GetComponentsInChildren<LineRenderer>().empty());

    m.debugDraw = true;
    // Adds a point in the frame that draws, so the lines have to match the lists after they
    // changed.
    g.Segments(1);
    auto lines = m.Owner().GetComponentsInChildren<LineRenderer>();
    ASSERT_EQ(lines.size(), 2u);
    // The order of the two lines is not relied on; the red one is the lower edge.
    LineRenderer* lower = lines[0]->StartColor() == Color{1, 0, 0, 1} ? lines[0] : lines[1];
    LineRenderer* upper = lower == lines[0] ? lines[1] : lines[0];
    EXPECT_EQ(upper->StartColor(), (Color{0, 1, 0, 1}));
    ASSERT_EQ(lower->PositionCount(), int(m.lowerPoints.size()));
    for (int i = 0; i < lower->PositionCount(); ++i) {
        EXPECT_EQ(lower->GetPosition(i), (Vec3{m.lowerPoints[size_t(i)], 0}));
        EXPECT_EQ(upper->GetPosition(i), (Vec3{m.upperPoints[size_t(i)], 0}));
    }

    m.debugDraw = false;
    // The flag is looked at in each frame, so the lines are gone after the next one.
    w.Frame(kDt);
    EXPECT_TRUE(m.Owner().GetComponentsInChildren<LineRenderer>().empty());
}

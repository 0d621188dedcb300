/*
 * Checks when things on the course disappear and when ground is laid. The pickup tests run inside
 * a TestRun and watch objects through a Ref, which turns false once its object is destroyed. The
 * ground tests use the Ground builder instead, with a bird of their own and no run manager, and
 * compare the x positions of the tiles after single frames. Frame counts matter throughout, since
 * laying and removal take effect as frames run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/course/CoinController.h"
#include "game/course/ItemController.h"
#include "game/course/MapManager.h"
#include "game/course/ObstacleController.h"
#include "tests/game/course/CourseFixture.h"

using namespace fw;
using course_test::TestRun;

namespace {

// Every course object that follows the bird goes once it is farther behind than its offset, not at it.
template <class T>
void ExpectRecycledOnlyBeyond(float offset) {
    World w;
    TestRun run(w);
    SceneObject& o = w.Create("Thing");
    Ref<SceneObject> alive(&o);
    auto& behaviour = o.AddComponent<T>();
    EXPECT_FLOAT_EQ(behaviour.recycleOffset, offset);
    o.GetTransform().SetPosition({5, 0, 0});
    run.Bird().SetPosition({5 + offset, 0, 0});
    // With an offset of 20 the bird is at exactly 25, which a float holds without rounding, so
    // this really tests the boundary.
    run.Frames(3);
    EXPECT_TRUE(alive);
    run.Bird().SetPosition({5 + offset + 0.01f, 0, 0});
    run.Frames(1);
    EXPECT_FALSE(alive) << TypeName<T>();
}

}  // namespace

TEST(Pickups, RecyclingBehindTheBird) {
    ExpectRecycledOnlyBeyond<ObstacleController>(20);
    ExpectRecycledOnlyBeyond<CoinController>(20);
    ExpectRecycledOnlyBeyond<ItemController>(20);
}

TEST(Pickups, CoinScoresOnceAndGoes) {
    World w;
    TestRun run(w);
    SceneObject& o = w.Create("Coin");
    Ref<SceneObject> alive(&o);
    auto& coin = o.AddComponent<CoinController>();
    run.Frames(1);
    coin.Get_acion();
    coin.Get_acion();  // the projectile and the bird in the same step
    EXPECT_FLOAT_EQ(run.gm->Cur_Scroe, 10);
    // Being taken only marks the coin; the object is gone after the next frame.
    run.Frames(1);
    EXPECT_FALSE(alive);
}

TEST(Pickups, ItemGoesWithoutScore) {
    World w;
    TestRun run(w);
    SceneObject& o = w.Create("Item");
    Ref<SceneObject> alive(&o);
    auto& item = o.AddComponent<ItemController>();
    run.Frames(1);
    item.Get_Acrion();
    run.Frames(1);
    EXPECT_FALSE(alive);
    EXPECT_FLOAT_EQ(run.gm->Cur_Scroe, 0);
}

// No TestRun is created, so there is neither a score nor a bird to measure from. The item stays
// even at -1000, while the coin still goes because it was taken.
TEST(Pickups, WithoutARunManagerNothingIsRecycled) {
    World w;
    Ref<SceneObject> coin(&w.Create("Coin"));
    coin->AddComponent<CoinController>().Get_acion();  // no score to add: still taken
    Ref<SceneObject> far(&w.Create("Far"));
    far->AddComponent<ItemController>();
    far->GetTransform().SetPosition({-1000, 0, 0});
    w.Frame(course_test::kDt);
    EXPECT_FALSE(coin);
    EXPECT_TRUE(far);
}

namespace {

// The bird's tag is a parameter so that a test can leave the manager without a player to find. The
// tile is a template and does not show up among the world's roots, so Tiles counts only laid
// copies.
struct Ground {
    explicit Ground(World& w, const char* birdTag = "Player") : world(w) {
        bird = &w.Create("Bird").GetTransform();
        bird->Owner().SetTag(birdTag);
        tile = &w.CreateTemplate("Tile");
        tile->AddComponent<MapController>();
        map = &w.Create("MapManager").AddComponent<MapManager>();
        map->_mapPrefab = tile;
    }
    // Positions come in the order Roots lists them, and the tests compare whole vectors, so they
    // rely on that being the order of laying.
    std::vector<float> Tiles() const {
        std::vector<float> xs;
        for (SceneObject* r : world.Roots())
            if (r->GetComponent<MapController>()) xs.push_back(r->GetTransform().Position().x);
        return xs;
    }
    World& world;
    Transform* bird;
    SceneObject* tile;
    MapManager* map;
};

}  // namespace

TEST(Ground, TilesAreLaidOneAFrameAheadOfTheBird) {
    World w;
    Ground g(w);
    w.Frame(course_test::kDt);
    EXPECT_EQ(g.Tiles(), (std::vector<float>{0}));
    w.Frame(course_test::kDt);
    EXPECT_EQ(g.Tiles(), (std::vector<float>{0, 20}));
    w.Frame(course_test::kDt);
    EXPECT_EQ(g.Tiles().size(), 2u);
    // Moving on by one tile length of 20 allows exactly one more tile; the second frame below adds
    // none.
    g.bird->SetPosition({20, 0, 0});
    w.Frame(course_test::kDt);
    w.Frame(course_test::kDt);
    EXPECT_EQ(g.Tiles(), (std::vector<float>{0, 20, 40}));

    // This lays three tiles at once, without a frame and however far ahead of the bird they land.
    g.map->Inite_Map();
    EXPECT_EQ(g.Tiles(), (std::vector<float>{0, 20, 40, 60, 80, 100}));
}

TEST(Ground, TilesGoFiftyBehindTheBird) {
    World w;
    Ground g(w);
    w.Frame(course_test::kDt);
    g.bird->SetPosition({50, 0, 0});
    w.Frame(course_test::kDt);
    EXPECT_EQ(g.Tiles().front(), 0);  // exactly 50 behind: stays
    g.bird->SetPosition({50.01f, 0, 0});
    w.Frame(course_test::kDt);
    w.Frame(course_test::kDt);
    // The row is not empty: the tile at 20 is only 30.01 behind and becomes the first.
    EXPECT_NE(g.Tiles().front(), 0);
}

TEST(Ground, TilesLaidWhileTheBirdIsHiddenStillGoOnceItShows) {
    World w;
    Ground g(w);
    g.bird->Owner().SetActive(false);  // the loadout is open
    w.Frame(course_test::kDt);
    w.Frame(course_test::kDt);
    ASSERT_EQ(g.Tiles().size(), 2u);
    g.bird->Owner().SetActive(true);
    g.bird->SetPosition({200, 0, 0});
    w.Frame(course_test::kDt);
    // The old tiles are now 200 and 180 behind, far over the limit of 50, so they must have found
    // the bird after it was shown.
    w.Frame(course_test::kDt);
    std::vector<float> tiles = g.Tiles();
    // New tiles are being laid meanwhile, so the old positions are looked for instead of comparing
    // the whole row.
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 0.0f), 0);
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 20.0f), 0);
}

TEST(Ground, NoPlayerOrNoLengthLaysNothing) {
    {
        World w;
        Ground g(w, "Untagged");
        for (int i = 0; i < 3; ++i) w.Frame(course_test::kDt);
        EXPECT_TRUE(g.Tiles().empty());
    }
    {
        World w;
        Ground g(w);
        // With no length the next position would never advance. The message must appear once, not
        // in each of the three frames.
        g.map->_groundLenght = 0;
        for (int i = 0; i < 3; ++i) w.Frame(course_test::kDt);
        EXPECT_TRUE(g.Tiles().empty());
        EXPECT_EQ(course_test::LogCount("MapManager: the ground tile length must be positive; no tiles are laid"), 1);
    }
}

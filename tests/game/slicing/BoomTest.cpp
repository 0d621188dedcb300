/*
 * Checks what happens when an obstacle's picture is hit: the score goes up, every piece under the
 * shatter object is cut along random lines through its centre, and the parts are thrown away from
 * the hit once frames run. Most tests build their scene with Shatter, call Hit_Action and then
 * look at the pieces, the score and the log. The random generator and the log are shared by the
 * whole program, so tests that depend on them seed the one and clear the other before the hit. The
 * last test repeats the cut on the game's own pictures and compares the report with its own count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/RigidBody2D.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "game/run/Game_Manager.h"
#include "game/slicing/Boom_Action.h"
#include "tests/game/slicing/GamePictures.h"

using namespace fw;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Matches whole lines only, so a longer line that merely contains the text does not count.
int LogCount(std::string_view text) {
    int n = 0;
    for (const LogLine& l : Log::Lines()) n += l.text == text;
    return n;
}

// A shatter object at (10, 0) with square pieces of picture under it, centred on it.
struct Shatter {
    // With the default half of 1 each piece is a 2 by 2 square, an area of 4. Asking for 0 pieces
    // leaves the shatter object with nothing under it.
    explicit Shatter(World& w, float half = 1, int pieces = 1) : world(w) {
        gm = &w.Create("Game_Manager").AddComponent<Game_Manager>();
        gm->hit_obstac_score = 20;
        SceneObject& o = w.Create("Boom");
        o.GetTransform().SetPosition({10, 0, 0});
        boom = &o.AddComponent<Boom_Action>();
        for (int i = 0; i < pieces; ++i) {
            SceneObject& p = w.Create("Piece", &o.GetTransform());
            Mesh m;
            m.SetVertices({{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}});
            m.SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            m.SetTriangles({0, 1, 2, 0, 2, 3});
            p.AddComponent<MeshFilter>(m);
            p.AddComponent<MeshCollider3D>().SetMesh(m);
            p.AddComponent<SliceObject>();
        }
    }
    // Searches the children again on each call, so pieces made by a cut are included. A list taken
    // before a hit would miss them.
    std::vector<SliceObject*> Pieces() const { return boom->Owner().GetComponentsInChildren<SliceObject>(); }
    // Adds up areas in each mesh's own frame, so pushing the pieces apart does not change the sum.
    float Area() const {
        float a = 0;
        for (SliceObject* s : Pieces()) a += slicing_test::DrawnArea(s->GetComponent<MeshFilter>()->GetMesh());
        return a;
    }
    World& world;
    Game_Manager* gm;
    Boom_Action* boom;
};

}  // namespace

TEST(Boom, FirstHitScoresCutsEveryPieceAndThrowsThemAFrameLater) {
    Random::Seed(1);
    Log::Clear();
    World w;
    Shatter s(w);
    s.boom->Slice_count = 3;
    w.Frame(kDt);
    Vec3 hit{8, 1, 0};
    s.boom->Hit_Action(hit);
    EXPECT_EQ(LogCount("Hit_Action"), 1);
    EXPECT_FLOAT_EQ(s.gm->Cur_Scroe, 20);
    std::vector<SliceObject*> pieces = s.Pieces();
    // Three lines through the centre, each crossing every piece: up to 2^3 pieces, all of the picture kept.
    EXPECT_GT(pieces.size(), 4u);
    // Each of the three passes can at most double the number of pieces: 1, 2, 4, 8.
    EXPECT_LE(pieces.size(), 8u);
    EXPECT_EQ(s.boom->slices.size(), pieces.size());
    EXPECT_NEAR(s.Area(), 4, 1e-3f);

    std::vector<Vec3> at;
    // Positions are noted after the cuts and before any body moves, because they decide the speed.
    // A piece at x = 10.2 with the hit at x = 8 must leave at 3 * 2.2 = 6.6.
    for (SliceObject* p : pieces) at.push_back(p->GetTransform().Position());
    EXPECT_EQ(pieces[0]->GetComponent<RigidBody2D>(), nullptr);  // bodies come a frame later
    w.Frame(kDt);
    w.Frame(kDt);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->GetComponent<MeshCollider3D>(), nullptr);
        auto* body = pieces[i]->GetComponent<RigidBody2D>();
        ASSERT_NE(body, nullptr);
        // Thrown away from the hit, three times as fast as they are far from it (x is free of gravity).
        EXPECT_NEAR(body->Velocity().x, 3 * (at[i].x - hit.x), 1e-3f);
    }
}

TEST(Boom, SecondHitDoesNothing) {
    Random::Seed(2);
    Log::Clear();
    World w;
    Shatter s(w);
    s.boom->Hit_Action({0, 0, 0});
    size_t pieces = s.Pieces().size();
    s.boom->Hit_Action({0, 0, 0});
    EXPECT_EQ(LogCount("Hit_Action"), 1);
    // Still 20 and not 40: the second hit must not score either.
    EXPECT_FLOAT_EQ(s.gm->Cur_Scroe, 20);
    EXPECT_EQ(s.Pieces().size(), pieces);
}

TEST(Boom, NoPassesThrowsThePictureWhole) {
    Log::Clear();
    World w;
    Shatter s(w);
    s.boom->Slice_count = 0;
    s.boom->Hit_Action({12, 0, 0});
    ASSERT_EQ(s.Pieces().size(), 1u);
    w.Frame(kDt);
    w.Frame(kDt);
    SliceObject* p = s.Pieces()[0];
    EXPECT_EQ(p->GetComponent<MeshCollider3D>(), nullptr);
    ASSERT_NE(p->GetComponent<RigidBody2D>(), nullptr);
    // The piece sits at x = 10 and the hit at 12, so the throw is 3 * (10 - 12) = -6, to the left
    // and clear of the limit of -5.
    EXPECT_LT(p->GetComponent<RigidBody2D>()->Velocity().x, -5);
    EXPECT_FLOAT_EQ(s.gm->Cur_Scroe, 20);
}

TEST(Boom, PieceCoveringTheCutsEndsStaysWhole) {
    Random::Seed(3);
    Log::Clear();
    World w;
    Shatter s(w, 8);  // 16 across: every cut ends inside it
    // The cuts run 7 units each way from the centre, while the nearest side is 8 away, so no cut
    // gets out of the picture.
    s.boom->Hit_Action({0, 0, 0});
    EXPECT_EQ(s.Pieces().size(), 1u);
    // One refusal for each of the three default passes, as the single piece is tried again each
    // time.
    EXPECT_EQ(LogCount("不完整切割"), 3);
}

TEST(Boom, WithoutPiecesStillScores) {
    Log::Clear();
    World w;
    Shatter s(w, 1, 0);
    s.boom->Hit_Action({0, 0, 0});
    EXPECT_EQ(LogCount("Hit_Action"), 1);
    EXPECT_FLOAT_EQ(s.gm->Cur_Scroe, 20);
}

TEST(Boom, EveryPieceOfTheGamesPicturesKeepsSomePictureAndTheReportSaysWhatWasMade) {
    for (const slicing_test::Picture& pic : slicing_test::GamePictures())
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << pic.name << ", seed " << seed);
            Random::Seed(seed);
            Log::Clear();
            World w;
            w.Create("Game_Manager").AddComponent<Game_Manager>();
            // Above the band: the obstacle turned half round, its shatter object in the middle of the picture.
            Transform& root = w.Create("Obstacle").GetTransform();
            root.SetPosition({43.7f, 7.5f, 0});
            // With the half turn, local up points down in the world: the shatter object at local y
            // 2.35 ends up at 7.5 - 2.35 = 5.15.
            root.SetRotation(Quat::EulerZ(180));
            SceneObject& o = w.Create("Shatter", &root);
            Rect box = pic.mesh.Bounds();
            o.GetTransform().SetLocalPosition({0, 2.35f, 0});
            Boom_Action& boom = o.AddComponent<Boom_Action>();
            SceneObject& p = w.Create("Picture", &o.GetTransform());
            // Moves the middle of the picture's box onto the shatter object. The hammer arm runs
            // from x = -0.3 to 2.7, so its middle is 1.2 and it shifts by -1.2. Without this the
            // random lines could miss an off-centre picture.
            p.GetTransform().SetLocalPosition({-(box.x + box.width / 2), -(box.y + box.height / 2), 0});
            p.AddComponent<MeshFilter>(pic.mesh);
            p.AddComponent<MeshCollider3D>().SetMesh(pic.mesh);
            p.AddComponent<SliceObject>();

            boom.Hit_Action({42, 9, 0});
            std::vector<SliceObject*> pieces = o.GetComponentsInChildren<SliceObject>();
            float area = 0;
            int triangles = 0;
            for (SliceObject* s : pieces) {
                const Mesh& m = s->GetComponent<MeshFilter>()->GetMesh();
                float a = slicing_test::DrawnArea(m);
                // The total below would not reveal a piece without any area, so each one is
                // checked by itself.
                EXPECT_GT(a, 0) << "an empty piece";
                area += a;
                triangles += int(m.Triangles().size() / 3);
            }
            EXPECT_NEAR(area, slicing_test::DrawnArea(pic.mesh), 1e-3f);
            // Three lines through the middle of the picture: each cuts it.
            EXPECT_GE(pieces.size(), 4u);
            // The report is held against figures counted here from the meshes themselves, so a
            // report that merely agrees with itself would not pass.
            const Shatter_Report& r = boom.report;
            EXPECT_EQ(r.pieces_before, 1);
            EXPECT_EQ(r.pieces_after, int(pieces.size()));
            EXPECT_EQ(r.triangles_before, int(pic.mesh.Triangles().size() / 3));
            EXPECT_EQ(r.triangles_after, triangles);
            EXPECT_EQ(r.empty_pieces, 0);
        }
}

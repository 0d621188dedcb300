#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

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
            p.AddComponent<MeshRenderer>();
            p.AddComponent<MeshCollider3D>().SetMesh(m);
            p.AddComponent<SliceObject>();
        }
    }
    std::vector<SliceObject*> Pieces() const { return boom->Owner().GetComponentsInChildren<SliceObject>(); }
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
    EXPECT_LE(pieces.size(), 8u);
    EXPECT_EQ(s.boom->slices.size(), pieces.size());
    EXPECT_NEAR(s.Area(), 4, 1e-3f);

    EXPECT_EQ(pieces[0]->GetComponent<RigidBody2D>(), nullptr);  // bodies come a frame later
    w.Frame(kDt);
    w.Frame(kDt);
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i]->GetComponent<MeshCollider3D>(), nullptr);
        auto* body = pieces[i]->GetComponent<RigidBody2D>();
        ASSERT_NE(body, nullptr);
        // Each shard spins about the middle of its own picture (its origin now), flying out from the hit at
        // the least push or faster, and up or down away from the hit's height.
        const Mesh& m = pieces[i]->GetComponent<MeshFilter>()->GetMesh();
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const Vec3& v : m.Vertices()) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        EXPECT_NEAR(x0 + x1, 0, 1e-3f);
        EXPECT_NEAR(y0 + y1, 0, 1e-3f);
        Vec2 away = (pieces[i]->GetTransform().Position() - hit).XY();
        Vec2 v = body->Velocity();
        EXPECT_GT(v.x * away.x + v.y * away.y, 0) << "towards the hit";
        EXPECT_GE(v.Length(), s.boom->Push_Speed * 0.9f);
        EXPECT_EQ(v.y > 0, away.y > 0);
        EXPECT_GT(std::fabs(body->AngularVelocity()), 90);
    }
    // Darker than the standing picture, then gone once they have faded.
    auto* look = pieces[0]->GetComponent<MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_LT(look->GetColor().r, 0.8f);
    for (int i = 0; i < 60 && pieces[0]->Owner().ActiveSelf(); ++i) w.Frame(kDt);
    EXPECT_LT(look->GetColor().a, 0.05f);
    for (SliceObject* p : pieces) EXPECT_FALSE(p->Owner().ActiveSelf());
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

// The directions (degrees, 0 to 180) of the lines the cuts left: the pieces' outline edges that are not the
// square's own. Pieces move apart after each cut, but their edges keep their direction.
std::vector<float> CutLines(const std::vector<SliceObject*>& pieces) {
    std::vector<float> lines;
    using Point = std::pair<long, long>;
    // An edge by its ends' positions to a thousandth, either way round.
    auto key = [](Vec3 p, Vec3 q) {
        Point a{std::lround(p.x * 1000), std::lround(p.y * 1000)}, b{std::lround(q.x * 1000), std::lround(q.y * 1000)};
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    for (SliceObject* piece : pieces) {
        const Mesh& m = piece->GetComponent<MeshFilter>()->GetMesh();
        const auto& v = m.Vertices();
        const auto& tri = m.Triangles();
        // The outline: edges that only one triangle of the piece has (split triangles share no vertices).
        std::map<std::pair<Point, Point>, int> uses;
        std::vector<std::pair<Vec3, Vec3>> edges;
        for (size_t i = 0; i + 2 < tri.size(); i += 3)
            for (size_t e = 0; e < 3; ++e) {
                Vec3 p = v[size_t(tri[i + e])], q = v[size_t(tri[i + (e + 1) % 3])];
                if (uses[key(p, q)]++ == 0) edges.push_back({p, q});
            }
        for (auto& [p, q] : edges) {
            Vec3 d = q - p;
            if (uses[key(p, q)] != 1 || d.Length() < 0.05f) continue;
            float a = std::fmod(std::atan2(d.y, d.x) * kRad2Deg + 360, 180.0f);
            if (std::fabs(a) < 0.5f || std::fabs(a - 90) < 0.5f || std::fabs(a - 180) < 0.5f) continue;
            if (std::none_of(lines.begin(), lines.end(), [&](float l) {
                    float gap = std::fabs(l - a);
                    return std::min(gap, 180 - gap) < 0.5f;
                }))
                lines.push_back(a);
        }
    }
    return lines;
}

TEST(Boom, EachCutTurnsFromTheLastBySixtyToAHundredAndTwentyDegrees) {
    // Each cut turns 60° to 120° from the one before, so of the three lines, the first and second and the second
    // and third lie at least 60° apart: two of the three pairs.
    int seen = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        World w;
        Shatter s(w);
        s.boom->Hit_Action({8, 1, 0});
        std::vector<float> lines = CutLines(s.Pieces());
        if (lines.size() != 3) continue;  // a cut along a square's edge, or one line twice
        ++seen;
        int apart = 0;
        for (size_t a = 0; a < 3; ++a)
            for (size_t b = a + 1; b < 3; ++b) {
                float gap = std::fabs(lines[a] - lines[b]);
                apart += std::min(gap, 180 - gap) > 59.5f;
            }
        EXPECT_GE(apart, 2) << lines[0] << " " << lines[1] << " " << lines[2];
    }
    EXPECT_GE(seen, 20);
}

TEST(Boom, ACutReachesSevenUnitsEachWayFromTheCentre) {
    // A picture 9.8 across, its corners 6.93 from the centre: every cut crosses it whole, however it turns.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        Log::Clear();
        World w;
        Shatter s(w, 4.9f);
        s.boom->Hit_Action({8, 1, 0});
        EXPECT_EQ(LogCount("不完整切割"), 0);
        EXPECT_GE(s.Pieces().size(), 4u);
    }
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

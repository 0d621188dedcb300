/*
 * Checks the cutting of one flat picture into two by a straight line, from the geometry helpers up
 * to whole pieces. Slice takes the line in the piece's own coordinates, keeps the part to the left
 * of its direction in the piece, and returns a new object with the part to the right, or null if
 * the cut is refused. The tests follow the mesh, texture coordinates, collider and position of
 * both halves, and check that a refused cut leaves everything as it was. The log is shared between
 * tests, so it is cleared before a refusal is counted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Log.h"
#include "game/slicing/SliceObject.h"
#include "game/slicing/Tools.h"
#include "tests/game/slicing/GamePictures.h"

using namespace fw;

namespace {

// Compares whole lines, so each kind of refusal is counted separately.
int LogCount(std::string_view text) {
    int n = 0;
    for (const LogLine& l : Log::Lines()) n += l.text == text;
    return n;
}

// A piece with a unit quad from (0, 0) to (1, 1) whose texture coordinates equal its positions.
SliceObject& Quad(World& w, Transform* parent = nullptr) {
    // The two triangles share the diagonal from (0, 0) to (1, 1) and wind counter-clockwise. With
    // texture coordinates equal to positions, a wrong interpolation at a new corner shows as a
    // plain difference between the two.
    SceneObject& o = w.Create("Piece", parent);
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m.SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    o.AddComponent<MeshFilter>(m);
    o.AddComponent<MeshRenderer>();
    o.AddComponent<MeshCollider3D>().SetMesh(m);
    return o.AddComponent<SliceObject>();
}

// Gives a reference to the mesh the piece holds now. A test that wants to compare with an earlier
// state has to copy the data out before cutting.
const Mesh& MeshOf(const SliceObject& s) {
    return s.GetComponent<MeshFilter>()->GetMesh();
}

// Signed area of all triangles (counter-clockwise positive).
float Area(const Mesh& m) {
    // Triangles that wind the other way subtract, so an expected positive area also proves that
    // the cut kept the winding.
    float a = 0;
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    // Written as i + 2 < size, because size - 2 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        a += slicing_test::TriangleArea(v[size_t(t[i])].XY(), v[size_t(t[i + 1])].XY(), v[size_t(t[i + 2])].XY());
    }
    return a;
}

}  // namespace

TEST(Tools, CrossPoint) {
    // The first two points are the cut and the last two the side it may cross. Where there is no
    // crossing, the expected point is (0, 0).
    struct Case {
        Vec2 a, b, c, d;
        bool crosses;
        Vec2 at;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{0.5f, -1}, {0.5f, 2}, {0, 0}, {1, 0}, true, {0.5f, 0}},  // straight across an edge
        {{0.5f, -1}, {0.5f, 0}, {0, 0}, {1, 0}, true, {0.5f, 0}},  // ending on it counts
        {{-1, -1}, {2, 2}, {0, 0}, {1, 0}, true, {0, 0}},          // through an end of the edge
        {{0.5f, 0.1f}, {0.5f, 2}, {0, 0}, {1, 0}, false, {0, 0}},  // stops short
        {{2, -1}, {2, 2}, {0, 0}, {1, 0}, false, {0, 0}},          // beside it
        {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false, {0, 0}},           // parallel
        {{0, 0}, {0, 0}, {0, 1}, {1, 2}, false, {0, 0}},           // a point
        // Shatter cuts 14 long across the sides of a 1.6 × 0.7 picture: the crossing lies on the side exactly.
        {{-7.38735533f, -1.9686414f},
         {5.98735571f, 2.16864133f},
         {-0.8f, 0.35f},
         {0.8f, 0.35f},
         true,
         {0.1081824f, 0.35f}},
        {{-6.2f, 0.13f}, {7.8f, 0.21f}, {0.8f, -0.35f}, {0.8f, 0.35f}, true, {0.8f, 0.17f}},
        // Grazing a corner by less than the rounding of the cut's ends: the corner itself.
        {{0.8f + 2e-6f, -7}, {0.8f + 2e-6f, 7}, {-0.8f, 0.35f}, {0.8f, 0.35f}, true, {0.8f, 0.35f}},
        {{0.8f + 1e-3f, -7}, {0.8f + 1e-3f, 7}, {-0.8f, 0.35f}, {0.8f, 0.35f}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that leaves the result unwritten fails even
        // when there is no crossing.
        Vec2 r{9, 9};
        EXPECT_EQ(Tools::GetCrossPoint(c.a, c.b, c.c, c.d, r), c.crosses) << c.a.x << "," << c.a.y;
        EXPECT_NEAR(r.x, c.at.x, 1e-5f);
        // On a level side the crossing must have exactly the side's y, with no rounding left over.
        // On other sides a small tolerance is allowed.
        if (c.c.y == c.d.y) {
            EXPECT_EQ(r.y, c.at.y) << "on the side";
        } else {
            EXPECT_NEAR(r.y, c.at.y, 1e-5f);
        }
    }
}

TEST(Tools, InsideByAnglesAndLeftOfLine) {
    // The triangle is the half of the unit square below the diagonal: (0.7, 0.3) lies in it and
    // (0.3, 0.7) does not.
    const Vec2 tri[] = {{0, 0}, {1, 0}, {1, 1}};
    EXPECT_TRUE(Tools::InnerGraphByAngle(Vec2{0.7f, 0.3f}, tri));
    EXPECT_TRUE(Tools::InnerGraphByAngle(Vec2{0.5f, 0}, tri));  // on an edge
    // A corner counts as outside although a point along an edge counts as inside, so callers have
    // to deal with corners themselves.
    EXPECT_FALSE(Tools::InnerGraphByAngle(Vec2{1, 0}, tri));    // on a vertex
    EXPECT_FALSE(Tools::InnerGraphByAngle(Vec2{0.3f, 0.7f}, tri));
    EXPECT_FALSE(Tools::InnerGraphByAngle(Vec2{5, 5}, tri));
    // The test is not limited to triangles: the number of corners comes from the array.
    const Vec2 square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_TRUE(Tools::InnerGraphByAngle(Vec2{1, 1.5f}, square));

    // For a line pointing up, left means negative x.
    EXPECT_TRUE(Tools::LeftOfLine({0, 0}, {0, 1}, {-1, 0.5f}));
    EXPECT_FALSE(Tools::LeftOfLine({0, 0}, {0, 1}, {1, 0.5f}));
    // The line is endless here: (0, 5) is far past its end at (0, 1) and still counts as on it,
    // which is not left.
    EXPECT_FALSE(Tools::LeftOfLine({0, 0}, {0, 1}, {0, 5}));  // on the line
}

TEST(Slice, TextureCoordinateAlongAnEdge) {
    // The point is a quarter of the way from (0, 0) to (4, 0), so it gets a quarter of the way
    // from (0, 0) to (1, 0.5).
    EXPECT_EQ(SliceObject::GetUVOfsset({0, 0}, {1, 0.5f}, {0, 0}, {4, 0}, {1, 0}), (Vec2{0.25f, 0.125f}));
    EXPECT_EQ(SliceObject::GetUVOfsset({0, 0}, {1, 1}, {0, 0}, {1, 0}, {3, 0}), (Vec2{1, 1}));  // capped
    // An edge of no length has no fraction to work out. The start's coordinate is returned, where
    // a division would give NaN.
    EXPECT_EQ(SliceObject::GetUVOfsset({0.2f, 0.3f}, {1, 1}, {2, 2}, {2, 2}, {2, 2}), (Vec2{0.2f, 0.3f}));
}

TEST(Slice, QuadCutUpTheMiddleBecomesTwoHalvesPushedApart) {
    // The same line in both directions: the geometry is equal and only the roles of piece and copy
    // swap.
    for (bool reversed : {false, true}) {
        World w;
        Transform& parent = w.Create("Shatter").GetTransform();
        // The parent stands away from the origin, so this also shows that the cut is given in the
        // piece's frame: x = 0.5 there is 3.5 in the world.
        parent.SetPosition({3, 1, 0});
        SliceObject& piece = Quad(w, &parent);
        Vec2 up0{0.5f, -1}, up1{0.5f, 2};
        SliceObject* copy = reversed ? piece.Slice(up1, up0) : piece.Slice(up0, up1);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(&copy->Owner(), &piece.Owner());
        EXPECT_EQ(copy->GetTransform().Parent(), &parent);

        // Upward, the piece keeps the left half (x <= 0.5) and the copy takes the right; reversed, the opposite.
        const SliceObject& leftHalf = reversed ? *copy : piece;
        const SliceObject& rightHalf = reversed ? piece : *copy;
        for (const SliceObject* half : {&leftHalf, &rightHalf}) {
            const Mesh& m = MeshOf(*half);
            bool left = half == &leftHalf;
            EXPECT_NEAR(Area(m), 0.5f, 1e-5f);
            // An ASSERT, because the loop below uses the same index for both lists.
            ASSERT_EQ(m.UV().size(), m.Vertices().size());
            for (size_t i = 0; i < m.Vertices().size(); ++i) {
                Vec3 v = m.Vertices()[i];
                // No tolerance here: the crossing with the top and bottom sides must land on 0.5
                // exactly, or a sliver would reach over the cut.
                EXPECT_TRUE(left ? v.x <= 0.5f : v.x >= 0.5f) << v.x;
                EXPECT_NEAR(m.UV()[i].x, v.x, 1e-6f);  // the matching half of the picture
                EXPECT_NEAR(m.UV()[i].y, v.y, 1e-6f);
            }
            EXPECT_EQ(m.Normals().size(), m.Vertices().size());
            // The collider has to follow the drawn mesh, otherwise later hits would be tested
            // against the uncut picture.
            const Mesh& collider = half->GetComponent<MeshCollider3D>()->GetMesh();
            EXPECT_EQ(collider.Triangles(), m.Triangles());
            EXPECT_EQ(collider.Vertices(), m.Vertices());
        }
        // Each half moves 0.2 away from the cut, which leaves a gap of 0.4 between two parts that
        // began at x = 3.
        EXPECT_NEAR(leftHalf.GetTransform().Position().x, 3 - 0.2f, 1e-5f);
        EXPECT_NEAR(rightHalf.GetTransform().Position().x, 3 + 0.2f, 1e-5f);
        EXPECT_NEAR(rightHalf.GetTransform().Position().x - leftHalf.GetTransform().Position().x, 0.4f, 1e-5f);
        EXPECT_FLOAT_EQ(leftHalf.GetTransform().Position().y, 1);
        EXPECT_FLOAT_EQ(rightHalf.GetTransform().Position().y, 1);
    }
}

TEST(Slice, RejectedCutsChangeNothing) {
    struct Case {
        Vec2 start, end;
        const char* line;
    } cases[] = {
        {{0.5f, -1}, {0.5f, 0}, "不完整切割"},       // ends on an edge
        {{0.5f, 0.5f}, {0.5f, 3}, "不完整切割"},     // starts inside
        {{2, -1}, {2, 2}, "无效切割，没有交点"},     // passes beside
        {{0.2f, 0.1f}, {0.3f, 0.2f}, "不完整切割"},  // wholly inside
        // Along a side: crossings at both corners, but all the picture on one side of the cut.
        {{-1, 0}, {2, 0}, "无效切割，没有交点"},
        {{0, 2}, {0, -1}, "无效切割，没有交点"},
        {{-1, 1}, {1, -1}, "无效切割，没有交点"},  // touching a corner
    };
    for (const Case& c : cases) {
        Log::Clear();
        World w;
        SliceObject& piece = Quad(w);
        piece.GetTransform().SetPosition({1, 2, 0});
        // A copy and not a reference, since a reference would show the changed mesh and the
        // comparison could not fail.
        std::vector<int> before = MeshOf(piece).Triangles();
        // The number of objects shows whether a refused cut left a half-made copy behind in the
        // world.
        size_t objects = w.ObjectCount();
        EXPECT_EQ(piece.Slice(c.start, c.end), nullptr);
        // Exactly one line, and the right one: a cut that ends on or inside the picture is
        // reported differently from one that never divides it.
        EXPECT_EQ(LogCount(c.line), 1) << c.line;
        EXPECT_EQ(MeshOf(piece).Triangles(), before);
        EXPECT_EQ(MeshOf(piece).Vertices().size(), 4u);
        EXPECT_EQ(piece.GetTransform().Position(), (Vec3{1, 2, 0}));
        EXPECT_EQ(w.ObjectCount(), objects);
    }
    Log::Clear();
    World w;
    SliceObject& empty = w.Create("Empty").AddComponent<SliceObject>();
    empty.Owner().AddComponent<MeshFilter>();
    // A mesh without triangles is refused as having no crossing, and must not be read out of
    // range.
    EXPECT_EQ(empty.Slice({-1, 0}, {1, 0}), nullptr);
    EXPECT_EQ(LogCount("无效切割，没有交点"), 1);
}

TEST(Slice, CutThroughVerticesKeepsTheWholePictureWithValidCoordinates) {
    World w;
    SliceObject& piece = Quad(w);
    // The diagonal is also the side the two triangles share, so the cut passes through corners and
    // along an edge at once, where crossings coincide.
    SliceObject* copy = piece.Slice({-1, -1}, {2, 2});  // along the diagonal, through two corners
    ASSERT_NE(copy, nullptr);
    // Cut again across, through the zero-area triangles the first cut left.
    SliceObject* more = piece.Slice({-1, 2}, {2, -1});
    // The same numbers serve for both halves although they have moved apart, because each takes
    // the line in its own frame.
    SliceObject* more2 = copy->Slice({-1, 2}, {2, -1});
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more2, nullptr);
    float area = 0;
    for (SliceObject* s : {&piece, copy, more, more2}) {
        if (!s) continue;
        const Mesh& m = MeshOf(*s);
        EXPECT_TRUE(m.TrianglesValid());
        // Triangles without area have sides of no length, and a division by such a length would
        // put NaN or infinity into the coordinates.
        for (Vec2 uv : m.UV()) EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
        area += std::fabs(Area(m));
    }
    // Four parts together must still make the unit square, so nothing was lost or drawn twice.
    EXPECT_NEAR(area, 1, 1e-4f);
}

TEST(Slice, CopiesOwnTheirMeshes) {
    World w;
    SliceObject& piece = Quad(w);
    SliceObject* copy = piece.Slice({0.5f, -1}, {0.5f, 2});
    ASSERT_NE(copy, nullptr);
    // Copied out before the second cut, as both objects came from one mesh and a shared one would
    // change here too.
    std::vector<Vec3> copyVerts = MeshOf(*copy).Vertices();
    ASSERT_NE(piece.Slice({-1, 0.5f}, {2, 0.5f}), nullptr);  // cutting the piece leaves the copy as it was
    EXPECT_EQ(MeshOf(*copy).Vertices(), copyVerts);
}

namespace {

// Signed distance of p from the directed line s -> e, positive on its left.
float Side(Vec2 s, Vec2 e, Vec2 p) {
    // Scaled to length 1 so that the result is a true distance. For a line going up from (0, 0),
    // the point (-1, 0.5) gives 1.
    Vec2 d = (e - s).Normalized();
    return d.x * (p.y - s.y) - d.y * (p.x - s.x);
}

}  // namespace

TEST(Slice, GamePicturesCutAlongEveryKindOfLineUnderBothParents) {
    // Each cut is the line through two points given as fractions of the picture's box, run 7 units each way from
    // their middle the way the shatter runs its cuts.
    struct Cut {
        // Fractions of the box let one list of lines serve pictures of every size. The stones'
        // joint, at 0.95 / 3.25 of the column, comes out at y = -0.2 + 0.95 = 0.75.
        const char* what;
        Vec2 p, q;
        bool cuts;
    } cuts[] = {
        {"up the middle", {0.5f, 0.5f}, {0.5f, 0.9f}, true},
        {"across the middle, leftward", {0.5f, 0.5f}, {0.1f, 0.5f}, true},
        {"upright off the middle", {0.37f, 0}, {0.37f, 1}, true},
        {"along the joint of the column's two lower stones", {0, 0.95f / 3.25f}, {1, 0.95f / 3.25f}, true},
        {"through a corner", {0, 0}, {1, 0.6f}, true},
        {"through the corner between a triangle's first two sides", {1, 0}, {0, 0.6f}, true},
        {"through the corner between a triangle's last two sides", {0, 1}, {1, 0.4f}, true},
        {"along the diagonal", {1, 1}, {0, 0}, true},
        {"slanted through the middle", {0.5f, 0.5f}, {0.9f, 0.62f}, true},
        {"along the bottom side", {0, 0}, {1, 0}, false},
        {"along the left side", {0, 1}, {0, 0}, false},
        {"touching a corner from outside", {0, 0}, {1, -1}, false},
        {"beside the picture", {0, 1.2f}, {1, 1.2f}, false},
    };
    // Two parents, five pictures and thirteen lines make 130 cuts, each in a world of its own so
    // that no earlier cut can affect it.
    for (bool above : {false, true})
        for (const slicing_test::Picture& pic : slicing_test::GamePictures())
            for (const Cut& cut : cuts) {
                SCOPED_TRACE(testing::Message() << pic.name << (above ? ", above the band: " : ": ") << cut.what);
                Log::Clear();
                World w;
                // An obstacle's root (turned half round above the band), its shatter object and the piece.
                Transform& root = w.Create("Obstacle").GetTransform();
                root.SetPosition({43.7f, above ? 7.5f : -7.5f, 0});
                // Under a turned parent, left and right in the world are the reverse of those in
                // the piece. A push worked out in the wrong frame would only show here.
                if (above) root.SetRotation(Quat::EulerZ(180));
                Transform& shatter = w.Create("Shatter", &root).GetTransform();
                shatter.SetLocalPosition({0, 2.35f, 0});
                SceneObject& o = w.Create("Piece", &shatter);
                // The two offsets add up to 2.95 along the root's up direction, so the piece
                // stands at y = 7.5 - 2.95 = 4.55 above the band and at -4.55 below it.
                o.GetTransform().SetLocalPosition({0, 0.6f, 0});
                o.AddComponent<MeshFilter>(pic.mesh);
                o.AddComponent<MeshCollider3D>().SetMesh(pic.mesh);
                SliceObject& piece = o.AddComponent<SliceObject>();
                Transform& t = piece.GetTransform();

                Rect box = pic.mesh.Bounds();
                auto at = [&](Vec2 f) { return Vec2{box.x + f.x * box.width, box.y + f.y * box.height}; };
                // The direction is taken after scaling to the box, since the same fractions give a
                // different slope on a wide picture than on a tall one.
                Vec2 dir = (at(cut.q) - at(cut.p)).Normalized();
                Vec3 mid = t.TransformPoint(Vec3{(at(cut.p) + at(cut.q)) * 0.5f, 0});
                Vec3 worldDir = t.TransformDirection({dir, 0});
                // The 7 units are measured in the world and only then brought into the piece's
                // frame, which is where Slice expects both ends.
                Vec2 start = t.InverseTransformPoint(mid - worldDir * 7).XY();
                Vec2 end = t.InverseTransformPoint(mid + worldDir * 7).XY();
                Vec3 before = t.Position();
                // Position and object count are taken just before the cut, to show that a refusal
                // moves nothing and creates nothing.
                size_t objects = w.ObjectCount();

                SliceObject* copy = piece.Slice(start, end);
                if (!cut.cuts) {
                    EXPECT_EQ(copy, nullptr);
                    EXPECT_EQ(LogCount("无效切割，没有交点"), 1);
                    // Compared exactly, with no tolerance: a refused cut may not even rebuild the
                    // mesh with rounded corners.
                    EXPECT_EQ(MeshOf(piece).Triangles(), pic.mesh.Triangles());
                    EXPECT_EQ(MeshOf(piece).Vertices(), pic.mesh.Vertices());
                    EXPECT_EQ(t.Position(), before);
                    EXPECT_EQ(w.ObjectCount(), objects);
                    continue;
                }
                // Noted as a failure without leaving the test, so the remaining combinations still
                // run and the trace names each one that was refused.
                if (!copy) {
                    ADD_FAILURE() << "refused";
                    continue;
                }
                float whole = Area(pic.mesh), kept = 0;
                for (const SliceObject* half : {&piece, copy}) {
                    // The piece keeps the left side of the line and the copy has the right, so the
                    // sign of the distance is turned round for the copy.
                    bool left = half == &piece;
                    const Mesh& m = MeshOf(*half);
                    const auto& v = m.Vertices();
                    const auto& tris = m.Triangles();
                    float area = 0;
                    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                        Vec2 A = v[size_t(tris[i])].XY(), B = v[size_t(tris[i + 1])].XY(),
                             C = v[size_t(tris[i + 2])].XY();
                        area += slicing_test::TriangleArea(A, B, C);
                        // Every triangle lies on its half's side of the cut.
                        for (Vec2 P : {A, B, C}) EXPECT_GT(left ? Side(start, end, P) : -Side(start, end, P), -1e-4f);
                    }
                    // Keeping the total area is not enough, as one half could hold the whole
                    // picture. Each must have more than a hundredth of it.
                    EXPECT_GT(area, 0.01f * whole) << (left ? "left" : "right") << " half is empty";
                    kept += area;
                    // The picture stays where it was on the piece.
                    for (size_t i = 0; i < v.size(); ++i) {
                        // The expected coordinate is simply how far across the box the corner
                        // lies, whichever half it ended up in.
                        EXPECT_NEAR(m.UV()[i].x, (v[i].x - box.x) / box.width, 1e-4f);
                        // Only for pictures of a single tile. The column repeats its picture every
                        // 1.15 over a height of 3.25, so there y in the box does not give the
                        // texture coordinate directly.
                        if (pic.tile == box.height) {
                            EXPECT_NEAR(m.UV()[i].y, (v[i].y - box.y) / box.height, 1e-4f);
                        }
                    }
                }
                // The tolerance grows with the picture, because the areas run from under 1 for the
                // pillar cap to 9 for the water wheel.
                EXPECT_NEAR(kept, whole, 1e-4f * whole);

                // The halves move apart across the cut as it lies in the world, 0.2 each.
                Vec2 right{worldDir.y, -worldDir.x};
                // Both moves are measured in the world. The direction right of a cut going up, (0,
                // 1), is (1, 0), so the copy should show +0.2 along it and the piece -0.2.
                Vec3 pieceMove = t.Position() - before, copyMove = copy->GetTransform().Position() - before;
                EXPECT_NEAR(Dot(copyMove.XY(), right), 0.2f, 1e-4f);
                EXPECT_NEAR(Dot(pieceMove.XY(), right), -0.2f, 1e-4f);
                // Nothing may slide along the cut: the push is square to it for slanted lines as
                // well.
                EXPECT_NEAR(Dot(copyMove.XY(), worldDir.XY()), 0, 1e-4f);
                EXPECT_NEAR(Dot(pieceMove.XY(), worldDir.XY()), 0, 1e-4f);
            }
}

/*
 * Checks the geometry that lines and trails turn into by reading draw list vertices, so no window
 * or pixels are needed. The tests fill a World with a camera and a line or a moving object, and
 * Build turns its present state into a fresh list. VertexBox and HasVertexNear then compare
 * positions with values worked out by hand. The trail tests share a fixture whose Fly moves the
 * object and then advances the world's clock; a trail gains and loses points over those frames, so
 * Frame must run before its points are read.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Log.h"

using namespace fw;
using namespace fwtest;

namespace {

DrawList Build(World& w) {
    DrawList list;
    Color clear;
    EnsureRender(w).BuildWorld(list, clear);
    return list;
}

Rect VertexBox(const DrawList& l) {
    // Without this, an empty list would give a box of size -2e9, left over from the start values
    // below.
    if (l.Vertices().empty()) return {};
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Vertex2D& v : l.Vertices()) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool HasVertexNear(const DrawList& l, Vec2 p, float eps = 1e-4f) {
    for (const Vertex2D& v : l.Vertices())
        if (std::fabs(v.x - p.x) < eps && std::fabs(v.y - p.y) < eps) return true;
    return false;
}

LineRenderer& AddLine(World& w, std::vector<Vec3> points, float width) {
    auto& line = w.Create("line").AddComponent<LineRenderer>();
    line.SetPositions(std::move(points));
    line.SetWidth(width, width);
    return line;
}

}  // namespace

TEST(Line, PointsInWorldSpaceOrInTheObjectsOwnSpace) {
    World w;
    // Size 10 is half the view's height, so y runs from -7 to 13 and both placements of the line
    // fit.
    AddCamera(w, {5, 3, -10}, 10);
    auto& line = AddLine(w, {{0, 0, 0}, {2, 0, 0}}, 0.5f);
    line.GetTransform().SetPosition({10, 5, 0});
    line.GetTransform().SetLocalEulerZ(90);

    Rect world = VertexBox(Build(w));
    EXPECT_NEAR(world.x, 0, 1e-5f);
    EXPECT_NEAR(world.width, 2, 1e-5f);
    EXPECT_NEAR(world.y, -0.25f, 1e-5f);
    EXPECT_NEAR(world.height, 0.5f, 1e-5f);

    // The points now pass through the transform: (2, 0) turned by 90° is (0, 2), and moved by (10,
    // 5) it lands on (10, 7). The width turns with them, so the box is 0.5 wide around x = 10.
    line.SetUseWorldSpace(false);
    EXPECT_NEAR(line.WorldPosition(1).y, 7, 1e-5f);
    Rect local = VertexBox(Build(w));
    EXPECT_NEAR(local.x, 9.75f, 1e-5f);
    EXPECT_NEAR(local.width, 0.5f, 1e-5f);
    EXPECT_NEAR(local.y, 5, 1e-5f);
    EXPECT_NEAR(local.height, 2, 1e-5f);
    EXPECT_EQ(Build(w).Commands().size(), 1u);
}

TEST(Line, CornersAreMiteredOrRounded) {
    World w;
    AddCamera(w);
    // Half a width is 0.5, so the first leg's edges are y = ±0.5 and the second's are x = 1.5 and
    // 2.5. They cross at (1.5, 0.5) inside the bend and (2.5, -0.5) outside it.
    auto& line = AddLine(w, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1);
    DrawList mitered = Build(w);
    EXPECT_TRUE(HasVertexNear(mitered, {1.5f, 0.5f})) << "inner corner";
    EXPECT_TRUE(HasVertexNear(mitered, {2.5f, -0.5f})) << "outer corner, half a width out on both sides";

    line.SetRoundJoins(true);
    DrawList round = Build(w);
    EXPECT_GT(round.Vertices().size(), mitered.Vertices().size());
    // The mitre's tip is about 0.707 from the corner point, beyond the 0.5 that a round join may
    // reach.
    EXPECT_FALSE(HasVertexNear(round, {2.5f, -0.5f}));
    // The rounded corner stays within half a width of the corner point.
    for (const Vertex2D& v : round.Vertices())
        if (v.x > 1.99f && v.y < 0.01f) {
            EXPECT_LE(Distance(Vec2{v.x, v.y}, Vec2{2, 0}), 0.5f + 1e-4f);
        }

    // Widths and colours run from start to end along the length.
    line.SetRoundJoins(false);
    // With no width at the end, both edges meet on the last point itself, (2, 2).
    line.SetWidth(1, 0);
    line.SetColors({1, 0, 0, 1}, {0, 0, 1, 0});
    DrawList tapered = Build(w);
    EXPECT_TRUE(HasVertexNear(tapered, {2, 2})) << "zero width at the end";
    const Vertex2D& first = tapered.Vertices().front();
    EXPECT_EQ(first.r, 255);
    EXPECT_EQ(first.a, 255);
}

TEST(Line, TextureTilesAlongTheLengthWithinItsRegionAndMirrorsAcross) {
    World w;
    AddCamera(w);
    TextureId tex = SolidTexture("rail", 8, 8, 255, 255, 255);
    Rect region{0.5f, 0, 0.25f, 1};
    auto& line = AddLine(w, {{0, 0, 0}, {3, 0, 0}}, 1);
    line.SetSprite(MakeSprite(tex, {64, 64}, 100, {0.5f, 0.5f}, region));
    line.SetTextureScale({3, -1});
    DrawList l = Build(w);
    ASSERT_EQ(l.Vertices().size(), 12u) << "one quad per repeat";
    EXPECT_EQ(l.Commands()[0].texture, tex);
    // Each repeat has its own quad, so u starts again at the region's left edge and never runs
    // into the rest of the texture.
    for (const Vertex2D& v : l.Vertices()) {
        EXPECT_GE(v.u, region.x - 1e-6f);
        EXPECT_LE(v.u, region.XMax() + 1e-6f);
        // Mirrored across: the left side (+y) shows the picture's bottom row.
        EXPECT_FLOAT_EQ(v.v, v.y > 0 ? region.YMax() : region.y);
    }
    // Tiling by length: a line twice as long repeats twice as often.
    line.SetTextureMode(LineTextureMode::Tile);
    // Six units of line at scale 1 make six repeats of one unit each, and 6 × 4 vertices = 24.
    line.SetTextureScale({1, 1});
    line.SetPositions({{0, 0, 0}, {6, 0, 0}});
    EXPECT_EQ(Build(w).Vertices().size(), 24u);
}

TEST(Line, BadIndicesAndPointsChangeNothingElse) {
    World w;
    AddCamera(w);
    auto& line = AddLine(w, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.2f);
    // With three points the valid indices are 0 to 2, so this tries the first one past the end and
    // the next line the first one below zero.
    line.SetPosition(3, {9, 9, 9});
    line.SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line.PositionCount(), 3);
    EXPECT_EQ(line.GetPosition(2), Vec3(2, 0, 0));
    size_t warnings = 0;
    for (const auto& l : Log::Lines()) warnings += l.text.find("point index out of range") != std::string::npos;
    EXPECT_EQ(warnings, 1u) << "one warning per line, not one per call";

    // A NaN passed on to the vertices would also spoil the joins of its neighbours, so every
    // vertex is checked for being finite.
    line.SetPosition(1, {std::nanf(""), 0, 0});
    DrawList l = Build(w);
    EXPECT_FALSE(l.Vertices().empty()) << "the other points still draw";
    for (const Vertex2D& v : l.Vertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));

    // Growing the line keeps it valid: the added points start at the origin.
    line.SetPositionCount(5);
    EXPECT_EQ(line.GetPosition(4), Vec3());
}

// One object with a trail that lasts half a second, has an even width and fades from opaque white
// at the head to clear at the tail.
class TrailTest : public ::testing::Test {
  protected:
    World w;
    TrailRenderer* trail = nullptr;
    void SetUp() override {
        AddCamera(w, {5, 0, -10}, 10);
        EnsureRender(w);
        auto& o = w.Create("bird");
        trail = &o.AddComponent<TrailRenderer>();
        trail->SetTime(0.5f);
        trail->SetWidth(0.4f, 0.4f);
        trail->SetColors({1, 1, 1, 1}, {1, 1, 1, 0});
    }
    // Ten units per second, in frames of 0.1 s.
    void Fly(int frames) {
        // The move comes before Frame, so that frame already sees the new position and the head
        // does not lag a step behind.
        for (int i = 0; i < frames; ++i) {
            Transform& t = trail->GetTransform();
            t.SetPosition(t.Position() + Vec3{1, 0, 0});
            w.Frame(0.1f);
        }
    }
};

TEST_F(TrailTest, FollowsItsObjectAndFadesPointsOlderThanItsTime) {
    Fly(10);
    double now = w.GameTime();
    // Index 0 is left out: the oldest point may be past the limit, while those after it may not.
    for (size_t i = 1; i < trail->Points().size(); ++i) EXPECT_LT(now - trail->Points()[i].born, 0.5 + 1e-6);
    DrawList l = Build(w);
    Rect box = VertexBox(l);
    EXPECT_NEAR(box.XMax(), 10, 1e-4f) << "the head is where the object is";
    EXPECT_NEAR(box.x, 5, 0.15f) << "the tail ends half a second back";
    // Faded at the tail, opaque at the head.
    for (const Vertex2D& v : l.Vertices()) {
        if (v.x > 9.99f) {
            EXPECT_EQ(v.a, 255);
        }
        if (v.x < box.x + 0.01f) {
            EXPECT_LE(v.a, 20);
        }
    }
}

TEST_F(TrailTest, StopsEmittingAndFadesOutOrClearsAtOnce) {
    Fly(5);
    trail->SetEmitting(false);
    // The newest point is now 0.3 s old, still under the trail's 0.5 s.
    w.Frame(0.3f);
    EXPECT_FALSE(trail->Points().empty()) << "still fading";
    size_t before = trail->Points().size();
    Fly(2);
    EXPECT_LE(trail->Points().size(), before) << "no new points while off";
    w.Frame(0.5f);
    EXPECT_TRUE(trail->Points().empty());
    EXPECT_TRUE(Build(w).Vertices().empty());

    trail->SetEmitting(true);
    Fly(4);
    trail->Clear();
    EXPECT_TRUE(trail->Points().empty());
    EXPECT_TRUE(Build(w).Vertices().empty());
}

TEST_F(TrailTest, StandsStillWhileTimeIsPaused) {
    Fly(4);
    auto points = trail->Points().size();
    w.SetTimeScale(0);
    // Ten frames of 0.1 s are twice the trail's lifetime, so points aged by unscaled time would be
    // gone by now.
    for (int i = 0; i < 10; ++i) w.Frame(0.1f);
    EXPECT_EQ(trail->Points().size(), points);
    // Switched back on after a jump (a teleport): it starts afresh, with no streak across the screen.
    trail->SetEnabled(false);
    trail->GetTransform().SetPosition({-50, 0, 0});
    trail->SetEnabled(true);
    w.SetTimeScale(1);
    w.Frame(0.1f);
    for (const auto& p : trail->Points()) EXPECT_EQ(p.position.x, -50);
}

#include <gtest/gtest.h>

#include <set>

#include "Fixtures.h"
#include "engine/render/Renderer.h"

using namespace fw;
using namespace fwtest;

namespace {

// Starts a fresh list on each call, so results can be compared before and after a change.
// EnsureRender supplies the render system when the world has none yet; the clear colour is needed
// for the call and then dropped.
DrawList Build(World& w) {
    DrawList list;
    Color clear;
    EnsureRender(w).BuildWorld(list, clear);
    return list;
}

// The x of each quad's centre, in drawing order.
std::vector<float> QuadXs(const DrawList& l) {
    std::vector<float> xs;
    // A quad is four vertices in a row, and the first and third are opposite corners, so their
    // mean is the centre: 0.75 and 1.25 give 1. Rounding to hundredths lets the tests compare the
    // floats exactly.
    for (size_t i = 0; i + 3 < l.Vertices().size(); i += 4)
        xs.push_back(std::round((l.Vertices()[i].x + l.Vertices()[i + 2].x) * 0.5f * 100) / 100);
    return xs;
}

// Notes its order in the test's vector when it is drawn, then covers the whole screen with one
// white quad. The vector is not owned and is touched only while drawing.
class Layer final : public System, public ScreenLayer {
  public:
    Layer(int order, std::vector<int>* seen) : order_(order), seen_(seen) {}
    int LayerOrder() const override { return order_; }
    void DrawLayer(DrawList& list, int w, int h) override {
        seen_->push_back(order_);
        Vec2 c[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
        Vec2 uv[4] = {};
        list.AddQuad(kWhiteTexture, c, uv, Color::White());
    }

  private:
    int order_;
    std::vector<int>* seen_;
};

}  // namespace

TEST(Batching, SpritesOfOneAtlasShareOneCommandInSortingThenCreationOrder) {
    World w;
    AddCamera(w);
    TextureId atlas = SolidTexture("atlas", 4, 4, 255, 255, 255);
    TextureId other = SolidTexture("other", 4, 4, 0, 0, 0);
    // The two sprites show different halves of one texture. A command depends on the texture and
    // not on the region, so they can still share one.
    Sprite left = MakeSprite(atlas, {50, 50}, 100, {0.5f, 0.5f}, {0, 0, 0.5f, 1});
    Sprite right = MakeSprite(atlas, {50, 50}, 100, {0.5f, 0.5f}, {0.5f, 0, 0.5f, 1});
    AddSprite(w, left, {1, 0, 0});
    AddSprite(w, right, {2, 0, 0});
    auto& between = AddSprite(w, MakeSprite(other, {50, 50}), {3, 0, 0});
    AddSprite(w, left, {4, 0, 0});

    DrawList l = Build(w);
    ASSERT_EQ(l.Commands().size(), 3u) << "another texture in between breaks the batch";
    EXPECT_EQ(QuadXs(l), (std::vector<float>{1, 2, 3, 4}));

    between.SetSortingOrder(1);
    l = Build(w);
    ASSERT_EQ(l.Commands().size(), 2u);
    EXPECT_EQ(l.Commands()[0].texture, atlas);
    // Moving the other texture to the end leaves three atlas quads side by side, and 3 quads of 6
    // indices make 18.
    EXPECT_EQ(l.Commands()[0].indexCount, 18u);
    EXPECT_EQ(QuadXs(l), (std::vector<float>{1, 2, 4, 3}));

    // A lower order draws first whatever its creation; ties keep creation order.
    AddSprite(w, left, {5, 0, 0}, -1);
    EXPECT_EQ(QuadXs(Build(w)), (std::vector<float>{5, 1, 2, 4, 3}));
}

TEST(Batching, OutOfViewInactiveAndDestroyedSpritesAreNotDrawn) {
    World w;
    AddCamera(w);
    TextureId tex = SolidTexture("t", 2, 2, 255, 255, 255);
    Sprite s = MakeSprite(tex, {100, 100});
    AddSprite(w, s, {0, 0, 0});
    AddSprite(w, s, {40, 0, 0});  // far right of a view 17.8 units wide
    auto& hidden = AddSprite(w, s, {1, 0, 0});
    auto& gone = AddSprite(w, s, {2, 0, 0});
    hidden.Owner().SetActive(false);
    w.Destroy(gone.Owner());
    w.Frame(0.016f);
    EXPECT_EQ(QuadXs(Build(w)), std::vector<float>{0});
    // Only the sprite at x = 40 counts as culled; the inactive and the destroyed one are not in
    // the number.
    EXPECT_EQ(EnsureRender(w).LastCulled(), 1u);
    hidden.Owner().SetActive(true);
    EXPECT_EQ(QuadXs(Build(w)), (std::vector<float>{0, 1}));
}

TEST(Batching, RenderersMadeBeforeTheSystemJoinIt) {
    World w;
    AddCamera(w);
    AddSprite(w, MakeSprite(SolidTexture("t", 2, 2, 1, 2, 3), {100, 100}));
    // Guards the premise of the test: the sprite exists before the render system does. Build then
    // brings the system in, and it must find the sprite, one quad of four vertices.
    ASSERT_EQ(w.GetSystem<RenderSystem>(), nullptr);
    EXPECT_EQ(Build(w).Vertices().size(), 4u);
}

TEST(Batching, ALongBatchSplitsBefore16BitIndicesRunOut) {
    DrawList l;
    const size_t quads = 20000;  // 80,000 vertices
    for (size_t i = 0; i < quads; ++i) {
        Vec2 c[4] = {{float(i), 0}, {float(i) + 1, 0}, {float(i) + 1, 1}, {float(i), 1}};
        Vec2 uv[4] = {};
        l.AddQuad(7, c, uv, Color::White());
    }
    // A 16-bit index reaches 65,536 vertices at most, so 80,000 need a second command although the
    // texture never changes. Its indices count from its own baseVertex.
    ASSERT_EQ(l.Commands().size(), 2u);
    const auto& second = l.Commands()[1];
    EXPECT_EQ(second.baseVertex, DrawList::kMaxBatchVertices);
    // Every index of a command reaches a vertex of that command's own range.
    for (const auto& cmd : l.Commands())
        for (uint32_t i = 0; i < cmd.indexCount; ++i)
            EXPECT_LT(cmd.baseVertex + l.Indices()[cmd.firstIndex + i], l.Vertices().size());
    // The last index must lead to a left corner of the last quad, at x = 19,999; a wrong base
    // would land on another quad.
    const Vertex2D& last = l.Vertices()[second.baseVertex + l.Indices()[second.firstIndex + second.indexCount - 1]];
    EXPECT_EQ(last.x, float(quads - 1));
}

TEST(Batching, CommandsOfOtherTexturesAndClipsShareAVertexRangeWhileItsIndicesReach) {
    DrawList l;
    const size_t quads = 17000;  // 68,000 vertices; a texture change every 700 quads, a clip for some of them
    for (size_t i = 0; i < quads; ++i) {
        if (i % 2100 == 1400) l.SetClip({0.25f, 0, 1280, 720});
        if (i % 2100 == 0) l.NoClip();
        Vec2 c[4] = {{float(i), 0}, {float(i) + 1, 0}, {float(i) + 1, 1}, {float(i), 1}};
        Vec2 uv[4] = {};
        l.AddQuad(TextureId(3 + (i / 700) % 2), c, uv, Color::White());
    }
    // 25 textures' batches; the one that runs past the first 65,536 vertices goes on in a second range.
    ASSERT_EQ(l.Commands().size(), 26u);
    std::set<uint32_t> ranges;
    for (const auto& cmd : l.Commands()) ranges.insert(cmd.baseVertex);
    EXPECT_EQ(ranges, (std::set<uint32_t>{0, uint32_t(DrawList::kMaxBatchVertices)}));
    // Every command draws the quads it was given, whatever range it shares.
    for (const auto& cmd : l.Commands())
        for (uint32_t i = 0; i < cmd.indexCount; ++i) {
            size_t quad = (cmd.firstIndex + i) / 6;
            const Vertex2D& v = l.Vertices()[cmd.baseVertex + l.Indices()[cmd.firstIndex + i]];
            ASSERT_GE(v.x, float(quad));
            ASSERT_LE(v.x, float(quad) + 1);
        }
}

TEST(Batching, ScreenLayersDrawAfterTheWorldByLayerOrderInPixels) {
    World w;
    AddCamera(w);
    std::vector<int> seen;
    // Added in the opposite of the expected order, so the result shows sorting by layer order and
    // not by when a layer was added.
    w.AddSystem<Layer>(5, &seen);
    w.AddSystem<Layer>(-1, &seen);
    auto renderer = CreateNullRenderer();
    renderer->Render(w, 640, 360);
    EXPECT_EQ(seen, (std::vector<int>{-1, 5}));
    const FrameLists* f = renderer->LastFrame();
    ASSERT_TRUE(f && f->hasCamera);
    ASSERT_EQ(f->layerCount, 2u);
    // The layer's pixel rectangle fills the clip square.
    Vec2 top = f->layers[0].view.Apply({640, 360});
    EXPECT_NEAR(top.x, 1, 1e-6f);
    EXPECT_NEAR(top.y, 1, 1e-6f);
    EXPECT_EQ(EnsureRender(w).ScreenWidth(), 640);
}

namespace {

// What a list draws, index by index: the texture, the clip and the vertex each index reaches.
struct Drawn {
    TextureId texture;
    bool hasClip;
    float clipX, x, y;
    bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> Resolve(const DrawList& l) {
    std::vector<Drawn> out;
    for (const auto& cmd : l.Commands())
        for (uint32_t i = 0; i < cmd.indexCount; ++i) {
            const Vertex2D& v = l.Vertices()[cmd.baseVertex + l.Indices()[cmd.firstIndex + i]];
            out.push_back({cmd.texture, cmd.hasClip, cmd.hasClip ? cmd.clip.x : 0, v.x, v.y});
        }
    return out;
}

// Quads [from, to) with a texture change every 700 and a clip over some of them.
void AddStrip(DrawList& l, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (i % 2100 == 1400) l.SetClip({float(i) * 0.37f, 0, 844, 390});
        if (i % 2100 == 0) l.NoClip();
        Vec2 c[4] = {{float(i), 0.5f}, {float(i) + 1, 0.5f}, {float(i) + 1, 1.5f}, {float(i), 1.5f}};
        Vec2 uv[4] = {};
        l.AddQuad(TextureId(3 + (i / 700) % 3), c, uv, Color::White());
    }
}

}  // namespace

TEST(Batching, AnAppendedListDrawsWhatAddingItsQuadsHereWould) {
    // Quads of this list, then of another: one that joins this list's vertex range, and one that holds two ranges
    // of its own and makes the whole cross 65,536 vertices at other places than either list did.
    struct Case {
        size_t here, there;
    } cases[] = {{2100, 4200}, {12600, 31500}};
    for (const Case& k : cases) {
        DrawList direct, appended, other;
        AddStrip(direct, 0, k.there);
        AddStrip(appended, 0, k.here);
        appended.SetClip({12.5f, 0, 844, 390});
        AddStrip(other, k.here, k.there);
        appended.Append(other);
        EXPECT_TRUE(Resolve(appended) == Resolve(direct)) << k.there;
        for (const auto& cmd : appended.Commands())
            for (uint32_t i = 0; i < cmd.indexCount; ++i)
                ASSERT_LT(cmd.baseVertex + appended.Indices()[cmd.firstIndex + i], appended.Vertices().size());
        std::set<uint32_t> ranges;
        for (const auto& cmd : appended.Commands()) ranges.insert(cmd.baseVertex);
        EXPECT_EQ(ranges.size(), k.there * 4 > DrawList::kMaxBatchVertices ? 3u : 1u) << k.there;

        // What comes after keeps the clip the list had before.
        Vec2 c[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Vec2 uv[4] = {};
        appended.AddQuad(kWhiteTexture, c, uv, Color::White());
        ASSERT_TRUE(appended.Commands().back().hasClip);
        EXPECT_EQ(appended.Commands().back().clip.x, 12.5f);
    }
}

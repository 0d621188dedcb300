/*
 * Lays out small canvases, has the UI system fill a DrawList and checks the vertices, indices and
 * commands that come out. Each test builds its world and runs Frame before the first DrawLayer,
 * and clears a reused list so that the counts cover one draw. Quads boils the vertices down to
 * rectangles for the position checks, while SameQuads compares whole lists for the last test,
 * which counts how many elements rebuild their geometry after each change.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/ui/UITestSupport.h"

using namespace fw;
using uitest::Frame;

namespace {

struct Quad {
    float x0, y0, x1, y1;
    uint8_t r, a;
};

std::vector<Quad> Quads(const DrawList& list) {
    std::vector<Quad> out;
    const auto& v = list.Vertices();
    // Vertices come four to a quad, and the first and third are opposite corners. Testing i + 3
    // against the size avoids an unsigned underflow on an empty list and skips an incomplete quad.
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({v[i].x, v[i].y, v[i + 2].x, v[i + 2].y, v[i].r, v[i].a});
    return out;
}

}  // namespace

TEST(UIDraw, ImagesInHierarchyOrderInScreenPixels) {
    World w;
    uitest::Canvas ui(w, 1280, 720);
    SceneObject& back = uitest::Box(w, *ui.root, "back", {0, 0}, {300, 150});
    Image& bi = back.AddComponent<Image>();
    bi.color = Color{1, 0, 0, 1};
    SceneObject& front = uitest::Box(w, back, "front", {0.5f, 0.5f}, {60, 60});
    front.AddComponent<Image>().color = Color{0, 0, 0, 0.5f};
    Frame(w);

    DrawList list;
    EnsureUI(w).DrawLayer(list, 1280, 720);
    auto q = Quads(list);
    ASSERT_EQ(q.size(), 2u);
    // Canvas pixels scaled by 2/3 into screen pixels; parent first, child on top.
    EXPECT_NEAR(q[0].x0, 0, 1e-3f);
    EXPECT_NEAR(q[0].x1, 200, 1e-3f);
    EXPECT_NEAR(q[0].y1, 100, 1e-3f);
    EXPECT_EQ(q[0].r, 255);
    // The parent spans 200 × 100 on screen, so its centre is at x = 100; the child's 60 canvas
    // pixels become 40, which puts its left edge at 80.
    EXPECT_NEAR(q[1].x0, 80, 1e-3f);
    // 0.5 × 255 is 127.5, rounded up.
    EXPECT_EQ(q[1].a, 128);

    // A group fades the subtree; a hidden object draws nothing.
    back.AddComponent<UIGroup>().SetColor({1, 1, 1, 0.5f});
    front.SetActive(false);
    list.Clear();
    // No Frame runs in between: the draw itself has to pick up the new group and the hidden child.
    EnsureUI(w).DrawLayer(list, 1280, 720);
    q = Quads(list);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].a, 128);
}

TEST(UIDraw, FillAmountAndNineSlice) {
    World w;
    uitest::Canvas ui(w);
    SceneObject& bar = uitest::Box(w, *ui.root, "bar", {0, 0}, {1000, 60});
    Image& fill = bar.AddComponent<Image>();
    fill.fillMethod = Image::FillMethod::Horizontal;
    DrawList list;
    struct Case {
        float amount;
        size_t quads;
        float right;
    } cases[] = {{0.25f, 1, 250}, {1.7f, 1, 1000}, {0, 0, 0}, {std::nanf(""), 0, 0}};
    // 0.25 of 1000 pixels ends at 250, 1.7 is clamped to the full width, and neither 0 nor NaN may
    // leave a quad.
    for (const Case& c : cases) {
        fill.fillAmount = c.amount;
        list.Clear();
        Frame(w);
        EnsureUI(w).DrawLayer(list, 1920, 1080);
        auto q = Quads(list);
        ASSERT_EQ(q.size(), c.quads) << c.amount;
        if (c.quads) {
            EXPECT_NEAR(q[0].x1, c.right, 1e-3f);
        }
    }

    // A rounded flat colour: nine pieces whose corners keep the radius; filled to 0.5 it loses its right column.
    fill.fillMethod = Image::FillMethod::None;
    fill.cornerRadius = 20;
    list.Clear();
    EnsureUI(w).DrawLayer(list, 1920, 1080);
    auto q = Quads(list);
    ASSERT_EQ(q.size(), 9u);
    EXPECT_NEAR(q[0].x1 - q[0].x0, 20, 1e-3f);
    EXPECT_NEAR(q[0].y1 - q[0].y0, 20, 1e-3f);
    EXPECT_NE(list.Commands()[0].texture, kWhiteTexture);
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillAmount = 0.5f;
    list.Clear();
    EnsureUI(w).DrawLayer(list, 1920, 1080);
    // The columns end at 20, 980 and 1000; a fill to 500 cuts the middle one and drops the last,
    // leaving two columns of three rows.
    EXPECT_EQ(Quads(list).size(), 6u);
}

namespace {

bool SameQuads(const DrawList& a, const DrawList& b) {
    // The sizes are checked first because the loops below index b by a's length. Floats are
    // compared exactly, since kept geometry must equal freshly made geometry, not merely come
    // close.
    if (a.Vertices().size() != b.Vertices().size() || a.Indices() != b.Indices() ||
        a.Commands().size() != b.Commands().size())
        return false;
    for (size_t i = 0; i < a.Vertices().size(); ++i) {
        const Vertex2D &p = a.Vertices()[i], &q = b.Vertices()[i];
        if (p.x != q.x || p.y != q.y || p.u != q.u || p.v != q.v || p.r != q.r || p.g != q.g || p.b != q.b ||
            p.a != q.a)
            return false;
    }
    for (size_t i = 0; i < a.Commands().size(); ++i) {
        const DrawList::Command &p = a.Commands()[i], &q = b.Commands()[i];
        // By the time the clip is read hasClip is known to match, so p's flag speaks for both; an
        // unused clip rectangle is ignored.
        if (p.texture != q.texture || p.firstIndex != q.firstIndex || p.indexCount != q.indexCount ||
            p.baseVertex != q.baseVertex || p.hasClip != q.hasClip ||
            (p.hasClip && (p.clip.x != q.clip.x || p.clip.y != q.clip.y || p.clip.width != q.clip.width ||
                           p.clip.height != q.clip.height)))
            return false;
    }
    return true;
}

}  // namespace

// A phone's HUD and a panel on a second canvas: each element keeps its quads while nothing they are made of
// changes, and makes them again, and only its own, the frame anything does.
TEST(UIDraw, AnElementMakesItsQuadsAgainOnlyWhenWhatItShowsChanged) {
    World w;
    uitest::Canvas hud(w, 844, 390);
    SceneObject& top = uitest::Box(w, *hud.root, "Top", {0.5f, 1}, {1306, 118}, {0, -74});
    Image& bar = uitest::Box(w, top, "Progress", {0, 0.5f}, {612, 26}, {48, 0}).AddComponent<Image>();
    bar.color = {0.98f, 0.78f, 0.31f, 1};
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 0.37f;
    bar.cornerRadius = 13;
    Text& score = uitest::Box(w, top, "Score", {1, 0.5f}, {420, 96}, {-230, 0}).AddComponent<Text>();
    score.fontSize = 58;
    score.outlineWidth = 3.5f;
    score.SetText("得分 1280");
    Button& pause = uitest::AddButton(w, *hud.root, "Pause", {1812, 972}, {132, 132});

    SceneObject& panelRoot = w.Create("Panel");
    panelRoot.AddComponent<Canvas>().sortingOrder = 5;
    SceneObject& card = uitest::Box(w, panelRoot, "Card", {0, 0}, {357, 213}, {63, 61});
    card.AddComponent<Image>().color = {0.16f, 0.11f, 0.23f, 0.78f};
    Text& hint = uitest::Box(w, card, "Hint", {0.5f, 0.5f}, {317, 90}).AddComponent<Text>();
    hint.fontSize = 36;
    hint.SetText("点击振翅");

    UISystem& ui = EnsureUI(w);
    DrawList drawn, fresh;
    auto draw = [&](DrawList& list, int widthPx) {
        list.Clear();
        ui.DrawLayer(list, widthPx, widthPx * 390 / 844);
    };
    int widthPx = 2532;  // three drawable pixels a point
    // Draws until the glyphs are ready, and once more after that, so that late glyphs can't raise
    // the build count or alter the quads compared below.
    while (!ui.GlyphsWarm()) {
        Frame(w);
        draw(drawn, widthPx);
    }
    Frame(w);
    draw(drawn, widthPx);
    unsigned long long builds = ui.GeometryBuilds();
    DrawList before = drawn;
    for (int i = 0; i < 3; ++i) {
        Frame(w);
        draw(drawn, widthPx);
    }
    EXPECT_EQ(ui.GeometryBuilds(), builds) << "nothing changed: no element makes its quads again";
    EXPECT_TRUE(SameQuads(drawn, before));

    // The cases run in order on one world and build on each other: showing the hint again needs it
    // hidden first. That costs 0 because a hidden element keeps its quads.
    struct Case {
        const char* what;
        std::function<void()> change;
        unsigned long long elements;  // that make their quads again
    } cases[] = {
        {"a label's text", [&] { score.SetText("得分 1290"); }, 1},
        {"a colour", [&] { bar.color.g = 0.64f; }, 1},
        {"a fill's value", [&] { bar.fillAmount = 0.4f; }, 1},
        {"a label's size", [&] { hint.fontSize = 33; }, 1},
        {"an outline", [&] { score.outlineWidth = 2.25f; }, 1},
        {"a hidden object", [&] { hint.Owner().SetActive(false); }, 0},
        {"it shown again, as it was", [&] { hint.Owner().SetActive(true); }, 0},
        {"a hidden canvas", [&] { panelRoot.SetActive(false); }, 0},
        {"the canvas shown again", [&] { panelRoot.SetActive(true); }, 0},
        {"a position, and its children's",
         [&] {
             top.GetTransform().SetLocalPosition({0, 14.5f, 0});
         },
         3},
        {"a turn", [&] { pause.GetTransform().SetLocalEulerZ(7.5f); }, 1},
        {"a group's fade", [&] { card.AddComponent<UIGroup>().alpha = 0.55f; }, 2},
        {"a rectangle",
         [&] {
             // Growing the card from 213 to 240 moves its centre from 106.5 to 120, and the hint
             // anchored there moves too, so both rebuild.
             card.GetComponent<UIRect>()->Place({0, 0}, {357, 240}, {63, 61});
         },
         2},
        {"a disabled button", [&] { pause.interactable = false; }, 1},
        {"a graphic switched off", [&] { bar.SetEnabled(false); }, 1},
        {"the screen", [&] { widthPx = 2340; }, 8},
    };
    for (const Case& c : cases) {
        before = drawn;
        c.change();
        Frame(w);
        // Read after Frame, so the difference counts only what this draw builds, and read anew for
        // each case, so the forced draw below stays out of it.
        builds = ui.GeometryBuilds();
        draw(drawn, widthPx);
        EXPECT_EQ(ui.GeometryBuilds() - builds, c.elements) << c.what;
        EXPECT_FALSE(SameQuads(drawn, before)) << c.what << ": the change must show";
        // With keeping switched off the draw makes everything from scratch, so a match shows that
        // no stale quads were reused. Keeping is back on before the next case, whose low counts
        // rely on it.
        ui.KeepGeometry(false);
        draw(fresh, widthPx);
        ui.KeepGeometry(true);
        EXPECT_TRUE(SameQuads(drawn, fresh)) << c.what << ": what is drawn is what a fresh start draws";
    }
}

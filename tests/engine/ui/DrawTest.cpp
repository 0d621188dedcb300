/*
 * Lays out small UI scenes and checks the geometry and colours that the UI system writes to a
 * DrawList. Images are set up on a test canvas, DrawLayer fills the list for a given screen size,
 * and Quads turns the vertices back into rectangles that can be compared. The list is cleared
 * before it is filled again, so the counts cover one drawing only.
 */
#include <gtest/gtest.h>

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
    // Four consecutive vertices make one quad, and the first and third are opposite corners.
    // Colour is read from the first vertex only.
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
    // The child is centred in the 300 wide parent, so its left edge is at 150 - 30 = 120 canvas
    // pixels, or 80 on screen.
    EXPECT_NEAR(q[1].x0, 80, 1e-3f);
    EXPECT_EQ(q[1].a, 128);

    // A group fades the subtree; a hidden object draws nothing.
    back.AddComponent<UIGroup>().SetColor({1, 1, 1, 0.5f});
    front.SetActive(false);
    list.Clear();
    // No frame runs after the changes above, so DrawLayer itself has to pick up the new group and
    // the hidden child.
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
        // Amounts above 1 count as full, so 1.7 still ends at 1000. Zero and NaN draw no quad,
        // which is why the edge is checked only when one is expected.
        float right;
    } cases[] = {{0.25f, 1, 250}, {1.7f, 1, 1000}, {0, 0, 0}, {std::nanf(""), 0, 0}};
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
    // The fill ends at x = 500, while the right column spans 980 to 1000. Two columns of three
    // pieces remain.
    EXPECT_EQ(Quads(list).size(), 6u);
}

#include <gtest/gtest.h>

#include "tests/engine/ui/UITestSupport.h"

using namespace fw;
using uitest::Frame;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

}  // namespace

TEST(UILayout, CanvasFitsTheReferenceOnEveryScreen) {
    struct Case {
        int w, h;
        float scale, canvasW, canvasH;
    } cases[] = {
        {1920, 1080, 1, 1920, 1080},
        {1280, 720, 2.0f / 3, 1920, 1080},
        {2340, 1080, 1, 2340, 1080},               // a wide phone: matched by height, the extra width is canvas
        {2048, 1536, 2048.0f / 1920, 1920, 1440},  // a 4:3 tablet: matched by width
    };
    for (const Case& c : cases) {
        World w;
        uitest::Canvas ui(w, c.w, c.h);
        Canvas& canvas = *ui.root->GetComponent<Canvas>();
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas.CanvasSize().x, c.canvasW, 1e-2f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas.CanvasSize().y, c.canvasH, 1e-2f) << c.w << "x" << c.h;
    }
}

TEST(UILayout, AnchorsPivotsAndNesting) {
    // The same layout on two screens of the reference's shape is the same in canvas pixels.
    for (int width : {1920, 1280}) {
        World w;
        uitest::Canvas ui(w, width, width * 9 / 16);
        SceneObject& root = *ui.root;

        // Pinned to the top-right corner, pivot there: a 200×100 box 20 pixels in from both edges.
        SceneObject& corner = w.Create("corner", &root.GetTransform());
        UIRect& c = corner.AddComponent<UIRect>();
        c.Place({1, 1}, {200, 100}, {-20, -20});
        ExpectRect(c.CanvasRect(), 1700, 960, 200, 100);

        // Stretched across the bottom, 100 high, inset 50 left and right.
        SceneObject& bar = w.Create("bar", &root.GetTransform());
        UIRect& b = bar.AddComponent<UIRect>();
        b.anchorMin = {0, 0};
        b.anchorMax = {1, 0};
        b.pivot = {0.5f, 0};
        b.sizeDelta = {-100, 100};
        ExpectRect(b.CanvasRect(), 50, 0, 1820, 100);
        EXPECT_NEAR(b.Width(), 1820, 1e-3f);

        // Nested: centred in the bar with its pivot at its left edge.
        SceneObject& icon = w.Create("icon", &bar.GetTransform());
        UIRect& i = icon.AddComponent<UIRect>();
        i.Place({0.5f, 0.5f}, {60, 60}, {10, 0}, {0, 0.5f});
        ExpectRect(i.CanvasRect(), 970, 20, 60, 60);

        // An object without a rectangle fills its parent; a child of it lays out in the parent's rectangle.
        SceneObject& group = w.Create("group", &bar.GetTransform());
        SceneObject& fill = w.Create("fill", &group.GetTransform());
        fill.AddComponent<UIRect>().Stretch(10);
        ExpectRect(fill.GetComponent<UIRect>()->CanvasRect(), 60, 10, 1800, 80);

        // Setting a size keeps the anchors.
        b.SetSize({1000, 80});
        ExpectRect(b.CanvasRect(), 460, 0, 1000, 80);
    }
}

TEST(UILayout, TransformScalesAboutThePivotForDrawingAndHits) {
    World w;
    uitest::Canvas ui(w);
    Button& b = uitest::AddButton(w, *ui.root, "b", {400, 400}, {200, 200});
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    b.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    Frame(w);
    // The layout rectangle is unchanged; the drawn and tappable area is half as wide about the centre.
    ExpectRect(b.GetComponent<UIRect>()->CanvasRect(), 300, 300, 200, 200);
    uitest::Tap(w, {320, 400});
    EXPECT_EQ(clicks, 0);
    uitest::Tap(w, {440, 400});
    EXPECT_EQ(clicks, 1);
}

TEST(UILayout, ASafeAreaKeepsItsContentClearOfTheCoveredEdges) {
    // A notched phone on its side: 844 × 390 CSS pixels at a pixel ratio of 2, the notch on the left and the home
    // bar at the bottom (47 and 21 CSS pixels).
    World w;
    uitest::Canvas ui(w, 1688, 780);
    Input::SetSafeArea({94, 0, 0, 42});
    float scale = 780.0f / 1080;
    SceneObject& hud = uitest::Box(w, *ui.root, "HUD", {0, 0}, {0, 0});
    hud.GetComponent<UIRect>()->Stretch();
    hud.AddComponent<SafeArea>();
    SceneObject& corner = uitest::Box(w, hud, "Corner", {0, 0}, {132, 132});
    SceneObject& top = uitest::Box(w, hud, "Top", {1, 1}, {132, 132});
    SceneObject& free = uitest::Box(w, *ui.root, "Free", {0, 0}, {132, 132});  // not inside the safe area
    for (auto* o : {&corner, &top, &free}) o->AddComponent<Image>();
    Frame(w);
    auto& sys = *w.GetSystem<UISystem>();
    auto rectOf = [&](const SceneObject& o) {
        for (const auto& n : sys.Nodes())
            if (n.object.Get() == &o) return n.rect;
        return Rect{};
    };
    ExpectRect(rectOf(hud), 94 / scale, 42 / scale, 1688 / scale - 94 / scale, 1080 - 42 / scale);
    ExpectRect(rectOf(corner), 94 / scale, 42 / scale, 132, 132);
    ExpectRect(rectOf(top), 1688 / scale - 132, 1080 - 132, 132, 132);
    ExpectRect(rectOf(free), 0, 0, 132, 132);

    // Insets that are not numbers count as none, and a screen without insets lays out as before.
    Input::SetSafeArea({std::nanf(""), -5, 0, 0});
    Frame(w);
    ExpectRect(rectOf(corner), 0, 0, 132, 132);
    Input::SetSafeArea({});
}

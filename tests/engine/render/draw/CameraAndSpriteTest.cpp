#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/scene/Log.h"

using namespace fw;
using namespace fwtest;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectRect(Rect r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-4f);
    EXPECT_NEAR(r.y, y, 1e-4f);
    EXPECT_NEAR(r.width, w, 1e-4f);
    EXPECT_NEAR(r.height, h, 1e-4f);
}

}  // namespace

TEST(Camera, ScreenToWorldOnA1920x1080ScreenAtSize5) {
    World w;
    EnsureRender(w).SetScreenSize(1920, 1080);
    Camera& cam = AddCamera(w, {3, 2, -10});
    Vec3 lo = cam.ScreenToWorld({0, 0, 10});
    Vec3 hi = cam.ScreenToWorld({1920, 1080, 10});
    EXPECT_NEAR(hi.x - lo.x, 17.78f, 0.005f);
    EXPECT_NEAR((hi.y - lo.y) * 0.5f, 5.0f, 1e-4f);
    ExpectNear(lo, {3 - 8.8889f, -3, 0});
    ExpectNear(cam.ScreenToWorld({960, 540, 0}), {3, 2, -10});
    // The view rectangle, and the way back to pixels.
    ExpectRect(cam.ViewRect(), 3 - 8.8889f, -3, 17.7778f, 10);
    ExpectNear(cam.WorldToScreen({3 + 8.8889f, 7, 0}), {1920, 1080, 10}, 0.05f);
    // A smaller window keeps the height in world units; its width follows the aspect.
    EnsureRender(w).SetScreenSize(1280, 1024);
    EXPECT_NEAR(cam.ScreenToWorld({1280, 0, 0}).x - cam.ScreenToWorld({0, 0, 0}).x, 12.5f, 1e-3f);
}

TEST(Camera, TurnedCameraConvertsBothWays) {
    World w;
    EnsureRender(w).SetScreenSize(800, 600);
    Camera& cam = AddCamera(w, {1, -2, -10}, 3);
    cam.GetTransform().SetLocalEulerZ(30);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2.5f, 1, 0}, Vec3{-3, 2, 0}})
        ExpectNear(cam.ScreenToWorld(cam.WorldToScreen(p)), p);
    // The screen's right edge lies along the camera's turned x axis.
    Vec3 right = cam.ScreenToWorld({800, 300, 0}) - cam.ScreenToWorld({400, 300, 0});
    EXPECT_NEAR(std::atan2(right.y, right.x) * kRad2Deg, 30, 1e-3f);
}

TEST(Camera, MainPrefersTheTagThenTheFirstActiveWithOrWithoutTheSystem) {
    for (bool withSystem : {false, true}) {
        World w;
        if (withSystem) EnsureRender(w);
        auto& a = w.Create("a").AddComponent<Camera>();
        auto& b = w.Create("b").AddComponent<Camera>();
        EXPECT_EQ(Camera::Main(), &a) << "no tag: the first active camera";
        b.Owner().SetTag("MainCamera");
        EXPECT_EQ(Camera::Main(), &b);
        b.Owner().SetActive(false);
        EXPECT_EQ(Camera::Main(), &a) << "an inactive tagged camera does not count";
        a.SetEnabled(false);
        EXPECT_EQ(Camera::Main(), nullptr);
    }
}

TEST(Camera, RefusesASizeThatIsNotAPositiveNumber) {
    World w;
    Camera& cam = AddCamera(w);
    for (float bad : {0.0f, -2.0f, std::nanf(""), INFINITY}) cam.SetOrthographicSize(bad);
    EXPECT_EQ(cam.OrthographicSize(), 5);
    EXPECT_TRUE(LogHas("Camera size must be a positive number"));
}

TEST(Sprite, BoundsFollowPivotScaleRotationFlipAndParent) {
    World w;
    // 200 × 100 pixels at 100 per unit: 2 × 1 units.
    struct Case {
        const char* name;
        Vec2 pivot;
        Vec3 position, scale;
        float degrees;
        bool flipX;
        Rect want;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0, 0, 0}, {1, 1, 1}, 0, false, {-1, -0.5f, 2, 1}},
        {"bottom-left pivot", {0, 0}, {1, 1, 0}, {1, 1, 1}, 0, false, {1, 1, 2, 1}},
        {"scaled about the pivot", {0.5f, 0}, {0, 0, 0}, {2, 3, 1}, 0, false, {-2, 0, 4, 3}},
        {"turned a quarter about the pivot", {0, 0}, {0, 0, 0}, {1, 1, 1}, 90, false, {-1, 0, 1, 2}},
        {"flipped about the pivot", {0, 0}, {0, 0, 0}, {1, 1, 1}, 0, true, {-2, 0, 2, 1}},
        {"negative scale mirrors too", {0, 0}, {0, 0, 0}, {-1, 1, 1}, 0, false, {-2, 0, 2, 1}},
    };
    TextureId tex = SolidTexture("bounds", 2, 2, 255, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& r = AddSprite(w, MakeSprite(tex, {200, 100}, 100, c.pivot), c.position);
        r.GetTransform().SetLocalScale(c.scale);
        r.GetTransform().SetLocalEulerZ(c.degrees);
        r.SetFlipX(c.flipX);
        ExpectRect(r.Bounds(), c.want.x, c.want.y, c.want.width, c.want.height);
    }
    // A parent's scale counts in the drawn size, not in the sprite's own size.
    auto& parent = w.Create("parent");
    parent.GetTransform().SetLocalScale({2, 0.5f, 1});
    auto& child = w.Create("child", &parent.GetTransform()).AddComponent<SpriteRenderer>(MakeSprite(tex, {200, 100}));
    EXPECT_EQ(child.SpriteSize(), Vec2(2, 1));
    EXPECT_EQ(child.DrawnSize(), Vec2(4, 0.5f));
    ExpectRect(child.Bounds(), -2, -0.25f, 4, 0.5f);
}

TEST(Sprite, QuadCornersAndTextureCoordinatesMatchTheRegion) {
    World w;
    AddCamera(w);
    TextureId tex = SolidTexture("atlas", 8, 8, 255, 255, 255);
    auto& r = AddSprite(w, MakeSprite(tex, {100, 100}, 100, {0.5f, 0.5f}, {0.25f, 0.5f, 0.5f, 0.25f}), {1, 1, 0});
    r.SetColor({1, 0, 0, 0.5f});
    DrawList list;
    Color clear;
    ASSERT_TRUE(EnsureRender(w).BuildWorld(list, clear));
    ASSERT_EQ(list.Vertices().size(), 4u);
    const Vertex2D* v = list.Vertices().data();
    // Bottom-left corner shows the region's bottom-left texel (texture rows run downward).
    EXPECT_FLOAT_EQ(v[0].x, 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 0.5f);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v, 0.75f);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    EXPECT_EQ(v[0].r, 255);
    EXPECT_EQ(v[0].g, 0);
    EXPECT_EQ(v[0].a, 128);
}

TEST(Sprite, TextureScaleRepeatsAndMirrorsInsideTheRegion) {
    World w;
    AddCamera(w);
    TextureId tex = SolidTexture("tiles", 8, 8, 255, 255, 255);
    Rect region{0.5f, 0, 0.25f, 0.5f};
    auto& r = AddSprite(w, MakeSprite(tex, {400, 100}, 100, {0.5f, 0.5f}, region));
    r.SetTextureScale({2.5f, -1});
    DrawList list;
    Color clear;
    EnsureRender(w).BuildWorld(list, clear);
    ASSERT_EQ(list.Vertices().size(), 12u) << "two whole repeats and a half";
    for (const Vertex2D& v : list.Vertices()) {
        EXPECT_GE(v.u, region.x - 1e-6f);
        EXPECT_LE(v.u, region.XMax() + 1e-6f);
    }
    const Vertex2D* v = list.Vertices().data();
    // Each repeat starts at the region's left edge; the last one is cut off halfway.
    EXPECT_FLOAT_EQ(v[4].u, region.x);
    EXPECT_FLOAT_EQ(v[8].x, 1.2f);
    EXPECT_FLOAT_EQ(v[9].u, region.x + region.width * 0.5f);
    // A negative y scale shows the picture upside down: the bottom edge takes the region's top row.
    EXPECT_FLOAT_EQ(v[0].v, region.y);
    EXPECT_FLOAT_EQ(v[3].v, region.YMax());
}

TEST(Sprite, TilingPicturesOverlapHalfATexelSoStripsLeaveNoHairline) {
    World w;
    AddCamera(w);
    TextureId tex = SolidTexture("strips", 8, 8, 255, 255, 255);
    Rect region{0.25f, 0, 0.5f, 0.5f};
    Sprite strip = MakeSprite(tex, {100, 50}, 100, {0.5f, 0.5f}, region);
    strip.tileX = true;
    AddSprite(w, strip, {-0.5f, 0, 0});
    AddSprite(w, strip, {0.5f, 0, 0}).SetTextureScale({2, 1});
    DrawList list;
    Color clear;
    EnsureRender(w).BuildWorld(list, clear);
    ASSERT_EQ(list.Vertices().size(), 12u);
    const Vertex2D* v = list.Vertices().data();
    // Half a texel is 0.005 units here: each strip reaches that far past its edges, along x only.
    EXPECT_FLOAT_EQ(v[1].x, 0.005f);
    EXPECT_FLOAT_EQ(v[4].x, -0.005f);
    EXPECT_FLOAT_EQ(v[1].y, -0.25f);
    // Its texture reaches half a texel into the gutter, where the opposite edge was copied.
    EXPECT_FLOAT_EQ(v[1].u, region.XMax() + region.width * 0.005f);
    EXPECT_FLOAT_EQ(v[4].u, region.x - region.width * 0.005f);
    // Between the repeats of one strip nothing changes.
    EXPECT_FLOAT_EQ(v[5].x, 0.5f);
    EXPECT_FLOAT_EQ(v[5].u, region.XMax());
}

TEST(Camera, TheViewAndTheSpritesFollowTheirDrawnPosesNotTheSimulatedOnes) {
    World w;
    EnsureRender(w).SetScreenSize(1920, 1080);
    auto& rig = w.Create("Camera_Root");
    rig.GetTransform().SetPosition({25.1f, 0.5f, 0});
    Camera& cam = AddCamera(w);
    cam.GetTransform().SetParent(&rig.GetTransform(), false);
    cam.GetTransform().SetLocalPosition({0, 0, -10});
    // Where the rig is drawn this frame, a little behind where the rules have it.
    rig.GetTransform().SetDrawnPosition({25.0417f, 0.5f, 0});
    // A body simulated just beyond the right edge of the view, drawn just inside it.
    auto& body = w.Create("body");
    body.GetTransform().SetPosition({25.0417f + 8.8889f + 0.35f, 0, 0});
    body.GetTransform().SetDrawnPosition({25.0417f + 8.8889f - 0.25f, 0, 0});
    auto& picture = w.Create("picture", &body.GetTransform());
    picture.GetTransform().SetLocalPosition({0.05f, 0, 0});
    picture.AddComponent<SpriteRenderer>(MakeSprite(SolidTexture("drawn", 2, 2, 255, 0, 0), {40, 40}));

    FrameLists frame;
    EnsureRender(w).BuildFrame(frame, 1920, 1080);
    ASSERT_TRUE(frame.hasCamera);
    Vec2 centre = frame.world.view.Apply({25.0417f, 0.5f});
    EXPECT_NEAR(centre.x, 0, 1e-4f) << "the view is centred where the rig is drawn";
    EXPECT_NEAR(centre.y, 0, 1e-4f);
    ExpectRect(cam.ViewRect(), 25.0417f - 8.8889f, 0.5f - 5, 17.7778f, 10);
    ASSERT_EQ(frame.world.Vertices().size(), 4u) << "drawn inside the view, so not culled";
    float left = frame.world.Vertices()[0].x;
    EXPECT_NEAR(left, 25.0417f + 8.8889f - 0.25f + 0.05f - 0.2f, 1e-3f) << "the picture rides its drawn body";
    // The rules' conversions keep the simulated pose.
    ExpectNear(cam.ScreenToWorld({960, 540, 10}), {25.1f, 0.5f, 0});
}

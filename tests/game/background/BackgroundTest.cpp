#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "tests/game/run/RunFixture.h"

using fw::Vec3;
using gt::ExpectNear;

namespace {

// A picture `width` units wide (and 3 high, unless said) at 100 pixels per unit.
fw::Sprite Picture(float width, float height = 3) {
    fw::Sprite s;
    s.sizePixels = {width * 100, height * 100};
    return s;
}

// The background of a run: the camera rig, the manager with its layers (three near strips 20 wide with a cloud
// each, two middle strips 15 wide, no far strips), and a thrown projectile for the layers to follow.
struct Scenery {
    explicit Scenery(fw::World& w, int screenW = 1920, int screenH = 1080) : world(w) {
        gt::Fresh();
        fw::EnsureRender(w).SetScreenSize(screenW, screenH);
        rig = gt::MakeRig(w);
        rig.backdrop->Owner().AddComponent<fw::SpriteRenderer>(Picture(27, 10.8f));  // the shipped sky's size
        gm = &gt::MakeManager(w, rig);
        fw::SceneObject& launcher = w.Create("Launcher");
        auto& sling = launcher.AddComponent<Shooter_Control>();
        sling.Shoot_Birde = true;  // thrown: it no longer holds its projectile
        fw::SceneObject& pod = w.Create("Projectile");
        sling.Bird = &pod.AddComponent<Shoot_Item>();
        projectile = &pod.GetTransform();
        gm->Cur_shoot = &sling;

        bg = &gt::MakeBackground(w);
        bg->GetTransform().SetPosition({4, 0, 10});
        bg->Shor_Horizontal_precent = 0.6f;
        bg->middle_Verticel_precent = 0.4f;
        fw::Transform* root = &bg->GetTransform();
        for (int i = 0; i < 3; ++i) {
            fw::SceneObject& s = w.Create("Near" + std::to_string(i), root);
            s.GetTransform().SetLocalPosition({-20.0f + 20 * i, -5, 0});
            auto& strip = s.AddComponent<Cloud_Contriol>();
            strip.sprtie = &s.AddComponent<fw::SpriteRenderer>(Picture(20));
            fw::SceneObject& cloud = w.Create("Cloud", &s.GetTransform());
            cloud.GetTransform().SetLocalPosition({2, 7, 0});
            strip.cloud.push_back(&cloud);
            bg->Shor_Back_list.push_back(&strip);
        }
        for (int i = 0; i < 2; ++i) {
            fw::SceneObject& s = w.Create("Middle" + std::to_string(i), root);
            s.GetTransform().SetLocalPosition({-7.5f + 15 * i, -4, 0});
            auto& strip = s.AddComponent<Cloud_Contriol>();
            strip.sprtie = &s.AddComponent<fw::SpriteRenderer>(Picture(15));
            bg->Middle_Back_list.push_back(&strip);
        }
        w.Frame(0);
    }
    fw::Transform& Near(size_t i) const { return bg->Shor_Back_list[i]->GetTransform(); }
    fw::Transform& Middle(size_t i) const { return bg->Middle_Back_list[i]->GetTransform(); }

    fw::World& world;
    gt::Rig rig;
    Game_Manager* gm = nullptr;
    BackGrpund_Manager* bg = nullptr;
    fw::Transform* projectile = nullptr;
};

}  // namespace

TEST(BackGrpund_Manager, MeasuresTheViewOnceAndFitsTheBackdropToTheScreenWidthCoveringTheView) {
    struct Case {
        int w, h;
        float width, halfHeight, backdrop;
    } cases[] = {
        {1920, 1080, 17.78f, 5, 1},
        // Narrower than 8 : 5, the view zooms out to 8 units either side; the field keeps its height.
        {1280, 1024, 16, 5, 0.6667f},
        {2532, 1170, 21.64f, 5, 1.3188f},
        // Short of the view and a shake to either side by the width alone: as wide as those.
        {1280, 720, 17.78f, 5, (17.778f + 0.6f) / 27},
        {844, 390, 21.64f, 5, (21.641f + 0.6f) / 27},
        {1600, 600, 26.67f, 5, (26.67f + 0.6f) / 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 10000 + c.h);
        fw::World w;
        Scenery s(w, c.w, c.h);
        EXPECT_NEAR(s.bg->Screen_size, c.width, 0.005f);
        EXPECT_NEAR(s.bg->Screen_Height, c.halfHeight, 1e-4);
        ExpectNear(s.gm->camera_back_size_base, {c.backdrop, 1, 1}, 2e-4f);
        ExpectNear(s.rig.backdrop->LocalScale(), {c.backdrop, 1, 1}, 2e-4f);
        EXPECT_FLOAT_EQ(s.bg->Shor_wight, 20);
        EXPECT_FLOAT_EQ(s.bg->Middle_wight, 15);
        EXPECT_NEAR(s.bg->Shor_Hide_distacne, 0.5f * c.width + 10, 0.005f);
        EXPECT_NEAR(s.bg->Middle_Hide_distacne, 0.5f * c.width + 7.5f, 0.005f);
        EXPECT_FLOAT_EQ(s.bg->Far_wight, 0);  // an empty layer
        EXPECT_FLOAT_EQ(s.bg->Far_Hide_distacne, 0);

        // Zooming later changes none of it.
        s.gm->Change_Camera_size(10);
        gt::Frames(w, 2);
        EXPECT_NEAR(s.bg->Screen_size, c.width, 0.005f);
        EXPECT_NEAR(s.bg->Screen_Height, c.halfHeight, 1e-4);
    }
}

TEST(BackGrpund_Manager, LayersShiftBackByTheirShareOfTheRigsMove) {
    fw::World w;
    Scenery s(w);
    // The rig moves as in a run: after the frame, following its target.
    fw::Transform& target = w.Create("Target").GetTransform();
    s.gm->Set_Camera_Follow_Target(&target);
    Vec3 before = s.Near(1).Position();
    target.SetPosition({5, 0, 0});
    gt::Frames(w, 2);
    ASSERT_FLOAT_EQ(s.rig.root->Position().x, 5);
    ExpectNear(s.Near(1).Position(), before);  // nothing moves before the throw

    s.bg->Enbale_Background();
    EXPECT_FLOAT_EQ(s.bg->Shor_Back_list[0]->Move_speed, 0.3f);
    s.bg->Shor_Horizontal_precent = 0.9f;
    s.bg->Enbale_Background();  // a second call changes nothing
    EXPECT_FLOAT_EQ(s.bg->Shor_Back_list[0]->Move_speed, 0.3f);
    s.bg->Shor_Horizontal_precent = 0.6f;
    gt::Frames(w, 1);
    before = s.Near(1).Position();
    Vec3 manager = s.bg->GetTransform().Position();

    target.SetPosition({6, 0, 0});
    gt::Frames(w, 1);
    ExpectNear(s.bg->GetTransform().Position(), manager + Vec3{1, 0, 0});
    // 0.6 back within the manager that moved 1 forward: 0.4 forward in the world, 0.6 back on screen.
    ExpectNear(s.Near(1).Position(), before + Vec3{0.4f, 0, 0});
}

TEST(BackGrpund_Manager, VerticalParallaxFadesTowardTheScreenEdges) {
    struct Case {
        float height;  // of the projectile after it rose 0.2, in screen half-heights
        bool onCar;
        float shift;  // of the middle strips (vertical percentage 0.4)
    } cases[] = {
        {0.5f, false, -0.02f}, {0, false, -0.04f}, {-0.5f, false, -0.02f}, {1, false, 0},
        {1.2f, false, 0},      {-1, false, 0},     {1, true, -0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << (c.onCar ? " on the car" : ""));
        fw::World w;
        Scenery s(w);
        s.gm->On_Car_State = c.onCar;
        float h = c.height * 5;
        s.projectile->SetPosition({0, h - 0.2f, 0});
        s.bg->Enbale_Background();
        gt::Frames(w, 1);
        float before = s.Middle(0).Position().y;
        s.projectile->SetPosition({0, h, 0});
        gt::Frames(w, 1);
        EXPECT_NEAR(s.Middle(0).Position().y - before, c.shift, 1e-5);
    }
}

TEST(BackGrpund_Manager, OneStripPerLayerWrapsToTheRightEachFrame) {
    fw::World w;
    Scenery s(w);
    ASSERT_NEAR(s.bg->Shor_Hide_distacne, 18.89f, 0.005f);
    gt::Frames(w, 30);  // the clouds drift
    Cloud_Contriol& first = *s.bg->Shor_Back_list[0];
    Vec3 cloudStart{2, 7, 0};
    EXPECT_LT(first.cloud[0]->GetTransform().LocalPosition().x, 2);

    s.Near(0).SetLocalPosition({-18.85f, -5, 0});
    s.bg->Move_Back_Ground();
    EXPECT_FLOAT_EQ(s.Near(0).LocalPosition().x, -18.85f);  // not yet wholly out of sight

    s.Near(0).SetLocalPosition({-18.9f, -5, 0});
    s.Near(1).SetLocalPosition({-19.5f, -5, 0});
    s.bg->Move_Back_Ground();
    ExpectNear(s.Near(0).LocalPosition(), {40, -5, 0});  // the largest x, 20, plus a strip
    ExpectNear(first.cloud[0]->GetTransform().LocalPosition(), cloudStart);
    EXPECT_FLOAT_EQ(s.Near(1).LocalPosition().x, -19.5f);  // waits for the next frame

    s.bg->Move_Back_Ground();
    ExpectNear(s.Near(1).LocalPosition(), {60, -5, 0});
    EXPECT_FLOAT_EQ(s.Near(2).LocalPosition().x, 20);
}

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/render/LineRenderer.h"
#include "game/launch/Finale.h"
#include "game/launch/Shooter_Control.h"
#include "tests/game/run/RunFixture.h"

using fw::Input;
using fw::Key;
using fw::Vec3;
using gt::ExpectNear;

namespace {

// The authored numbers of a finale: the track's angle and lengths, the car's top speed and acceleration.
struct Layout {
    float angle = 0;
    float start = 6, end = 10, all = 40;
    float carTop = 10, carAcceleration = 5;
};

// A track object with its line (0.5 wide) and markers, built from its lengths.
Trail_Line& Track(fw::World& w, fw::SceneObject& root, Layout shape) {
    auto& line = root.AddComponent<fw::LineRenderer>();
    line.SetUseWorldSpace(false);
    line.SetWidth(0.5f, 0.5f);
    auto& track = root.AddComponent<Trail_Line>();
    track.lineRenderer = &line;
    track.Angle = shape.angle;
    track.start_lenght = shape.start;
    track.end_lenght = shape.end;
    track.All_Length = shape.all;
    track.Head = &w.Create("Head", &root.GetTransform());
    track.End = &w.Create("End", &root.GetTransform());
    return track;
}

// The finale as the run scene authors it: the track, the car waiting at its start and, 10 units beyond the track's end
// and 4 below, the city with two scenery layers, its target 2 units right and 6 up, its right edge 8 units right, the
// seat 10 units left and its "take_anim" that carries the seat to the target over 3.2 s and starts the closing move at
// 0.05 s.
Trail_Line& FinaleTemplate(fw::World& w, Layout shape) {
    fw::SceneObject& root = w.CreateTemplate("Finale");
    Trail_Line& track = Track(w, root, shape);
    track.Creat_Trail();
    fw::Transform& rt = root.GetTransform();

    fw::SceneObject& carObj = w.Create("Car", &rt);
    carObj.SetTag("Car");
    auto& car = carObj.AddComponent<Car_Control>();
    carObj.AddComponent<fw::BoxCollider2D>().SetTrigger(true);
    car.Trail = track.lineRenderer;
    car.Max_Speed = shape.carTop;
    car.Add_Speed = shape.carAcceleration;
    fw::SceneObject& model = w.Create("Car_modle", &carObj.GetTransform());
    car.Car_modle = &model.GetTransform();
    car.Rool = &w.Create("Rool", &model.GetTransform()).GetTransform();
    car.Player_Set = &w.Create("Player_Set", &model.GetTransform()).GetTransform();
    car.Player_Set->SetLocalPosition({0, 0.75f, 0});
    track.car = &car;

    fw::SceneObject& city = w.Create("City", &rt);
    city.GetTransform().SetLocalPosition(track.End->GetTransform().LocalPosition() + Vec3{10, -4, 0});
    auto& mc = city.AddComponent<M_City_Control>();
    for (Vec3 at : {Vec3{1, -4, 0}, Vec3{-2, -2, 0}}) {
        fw::SceneObject& layer = w.Create("Layer", &city.GetTransform());
        layer.GetTransform().SetLocalPosition(at);
        mc.back_spirte.push_back(&layer.GetTransform());
    }
    auto child = [&](const char* name, Vec3 at) {
        fw::SceneObject& o = w.Create(name, &city.GetTransform());
        o.GetTransform().SetLocalPosition(at);
        return &o.GetTransform();
    };
    mc.Target_point = child("Target_point", {2, 6, 0});
    mc.city_right = child("city_right", {8, 0, 0});
    mc.Player_set = child("Player_set", {-10, 4.75f, 0});
    auto& an = city.AddComponent<fw::Animator>();
    an.AddState("take_anim", false)
        .Key("Player_set", fw::AnimatedProperty::PositionX, fw::AnimationCurve::EaseInOut(0, -10, 3.2f, 2.6f))
        .Key("Player_set", fw::AnimatedProperty::PositionY, fw::AnimationCurve::Linear(0, 4.75f, 3.2f, 6.2f))
        .AddEvent(0.05f, "Bird_Take_action");
    mc.animator = &an;
    car.m_city = &mc;
    return track;
}

// The run near its end: the rig at x = 300 following the bird, which flies level towards the car; the run
// manager with its launcher at 0 and a course of 320, so the finale is built at x = 320 in the first frame.
struct Ending {
    explicit Ending(fw::World& w, Layout shape = {}) : world(w) {
        gt::Fresh();
        Input::SetScreenSize(1920, 1080);
        rig = gt::MakeRig(w, {300, 0, 0});
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        bg = &gt::MakeBackground(w);
        bird = gt::MakeBird(w, false, {300, 0, 0});
        gm = &gt::MakeManager(w, rig, bird.data);
        gm->Cur_shoot = &w.Create("Launcher").AddComponent<Shooter_Control>();
        gm->Max_Length = 320;
        gm->Take_car_score = 100;
        gm->Trail_Prefab = &FinaleTemplate(w, shape);
        gt::Fly<PlayerFallState>(w, bird);
        bird.rb->SetGravityScale(0);
        gm->Set_Camera_Follow_Target(&bird.T());
        gt::Frames(w, 1);  // the finale's first frame: car and city set up
    }

    Car_Control& Car() const { return *gm->car_control; }
    M_City_Control& City() const { return *Car().m_city; }
    Trail_Line& Line() const { return *Car().GetTransform().Parent()->Owner().GetComponent<Trail_Line>(); }
    Vec3 Point(int i) const { return Line().lineRenderer->GetPosition(i); }
    // The bird lands in the waiting car.
    void Board() {
        fw::Collider2D* box = Car().GetComponent<fw::Collider2D>();
        bird.T().SetPosition(Car().GetTransform().Position());
        bird.contacts->OnTriggerContact(*box);
    }

    fw::World& world;
    gt::Rig rig;
    gt::Hud hud;
    BackGrpund_Manager* bg = nullptr;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
};

}  // namespace

TEST(Trail_Line, TheTrackIsFourteenPointsWhoseBendsAddTenUnitStepsAtMost) {
    for (float angle : {0.0f, 30.0f}) {
        SCOPED_TRACE(angle);
        gt::Fresh();
        fw::World w;
        fw::SceneObject& root = w.Create("Track");
        Trail_Line& track = Track(w, root, {angle});
        track.Creat_Trail();
        const std::vector<Vec3>& p = track.lineRenderer->Positions();
        ASSERT_EQ(p.size(), 14u);
        float a = angle * fw::kDeg2Rad;
        Vec3 dir{std::cos(a), std::sin(a), 0};

        ExpectNear(p[0], {});
        ExpectNear(p[1], {6, 0, 0});
        ExpectNear(p[2] - p[1], {1, 0, 0});            // the bend starts level
        ExpectNear(p[6] - p[5], dir);                  // and ends on the ramp's direction
        ExpectNear(p[7] - p[6], dir * 24);             // the ramp: 40 - 6 - 10
        ExpectNear(p[8] - p[7], dir);                  // the bend back starts on the ramp
        ExpectNear(p[12] - p[11], {1, 0, 0});          // and ends level
        ExpectNear(p[13] - p[12], {10, 0, 0}, 1e-3f);  // the run-out
        ExpectNear(track.End->GetTransform().LocalPosition(), p[13]);
        ExpectNear(track.Head->GetTransform().LocalPosition(), {});
        ASSERT_EQ(track.Mate(), &track.lineRenderer->GetMaterial());  // the line's own
        EXPECT_NEAR(track.Mate()->GetTextureScale("_MainTex").x, track.Real_Length / 5, 1e-4);
        EXPECT_FLOAT_EQ(track.Mate()->GetTextureScale("_MainTex").y, -1);
        EXPECT_NEAR(track.lineRenderer->TextureScale().x, track.Real_Length / 5, 1e-4);
        float sum = 0;
        for (size_t i = 1; i < p.size(); ++i) sum += fw::Distance(p[i - 1], p[i]);
        EXPECT_NEAR(track.Real_Length, sum, 1e-3);
        if (angle == 0) {
            EXPECT_NEAR(track.Real_Length, 50, 1e-4);  // All_Length + 10
            for (const Vec3& q : p) EXPECT_FLOAT_EQ(q.y, 0);
            EXPECT_EQ(gt::LogCount("(1, 0, 0)"), 1);
        } else {
            // The mixed bend steps are not made unit length: a little under 1 each.
            EXPECT_LT(track.Real_Length, 50 - 0.01f);
            EXPECT_GT(track.Real_Length, 49.5f);
            EXPECT_LT(fw::Distance(p[3], p[4]), 1);
        }
    }
}

TEST(Car_Control, BeforeItsFirstFrameTheCarSitsOnTheTrackAndEstimatesItsRide) {
    fw::World w;
    Ending e(w);
    Car_Control& car = e.Car();
    EXPECT_FLOAT_EQ(car.Trail_Radious, 0.25f);
    EXPECT_EQ(car.Cur_Point_index, 1);
    ExpectNear(car.GetTransform().LocalPosition(), {0, 0.25f, 0});
    ExpectNear(car.GetTransform().Position(), {320, 0.25f, 0});
    ExpectNear(car.Trail_Direct, {1, 0, 0});
    // t = 10 / 5 = 2 s; 2 + (50 - (5 × 2 + ½ × 5 × 2²)) / 10 = 5 s (the ride itself takes 6 s).
    EXPECT_NEAR(car.Complite_time, 5, 1e-4);
    gt::Frames(w, 20);
    ExpectNear(car.GetTransform().LocalPosition(), {0, 0.25f, 0});  // waiting for the bird
}

TEST(Car_Control, OnlyTheDevelopmentKeyIStartsTheCarWithoutTheBird) {
    for (bool development : {false, true}) {
        SCOPED_TRACE(development ? "development scene" : "a run");
        fw::World w;
        Ending e(w);
        e.Car().Dev_Start_Key = development;
        Input::KeyDown(Key::I);
        gt::Frames(w, 1);
        Input::KeyUp(Key::I);
        EXPECT_EQ(e.Car().On_Enbale, development);
        gt::Frames(w, 10);
        EXPECT_EQ(e.Car().GetTransform().LocalPosition().x > 0.05f, development);
        EXPECT_FLOAT_EQ(e.gm->Cur_Scroe, 0);  // no one is riding
    }
}

TEST(Car_Control, AnEstimateOfNoTimeOrLessPaysNoRideScore) {
    // t = 100 / 1000 = 0.1 s: 0.1 + (50 - (100 + 5)) / 100 = -0.45 s for a ride that takes about 0.55 s.
    fw::World w;
    Ending e(w, {.carTop = 100, .carAcceleration = 1000});
    ASSERT_NEAR(e.Car().Complite_time, -0.45f, 1e-4);
    e.Board();
    for (int i = 0; i < 100 && e.Car().On_Enbale; ++i) gt::Frames(w, 1);
    EXPECT_FALSE(e.Car().On_Enbale);
    EXPECT_EQ(e.bird.T().Parent(), e.City().Player_set.Get());
    EXPECT_FLOAT_EQ(e.gm->Cur_Scroe, 0);
}

TEST(Finale, TheCarRidesOnceToTheEndWhereTheCityTakesTheBirdAndItsClosingMoveWins) {
    fw::World w;
    Ending e(w, {30});
    Car_Control& car = e.Car();
    M_City_Control& city = e.City();
    const float rate = 100 / car.Complite_time;
    e.Board();
    ASSERT_TRUE(car.On_Enbale);
    ASSERT_EQ(e.bird.T().Parent(), car.Player_Set.Get());

    // Point to point, arriving by x; every arrival puts the car on the point at its ride height.
    int frames = 0, reached = 1;
    while (car.On_Enbale && frames < 1000) {
        gt::Frames(w, 1);
        ++frames;
        if (car.Cur_Point_index != reached && car.On_Enbale) {
            ExpectNear(car.GetTransform().LocalPosition(), e.Point(reached) + Vec3{0, 0.25f, 0});
            reached = car.Cur_Point_index;
        }
        if (car.On_Enbale) ExpectNear(e.bird.T().Position(), car.Player_Set->Position());
    }
    EXPECT_EQ(reached, 13);
    ExpectNear(car.GetTransform().LocalPosition(), e.Point(13) + Vec3{0, 0.25f, 0});
    EXPECT_FLOAT_EQ(car.Cur_Speed, 10);
    // Paid at Take_car_score / Complite_time per second for every frame the car moved.
    EXPECT_NEAR(e.gm->Cur_Scroe, rate * frames * gt::kStep, 1e-2);
    EXPECT_EQ(e.hud.score->GetText(), std::to_string(int(e.gm->Cur_Scroe)));

    // The city has the bird; the ride is over once.
    EXPECT_EQ(e.bird.T().Parent(), city.Player_set.Get());
    fw::Animator& an = *city.animator;
    EXPECT_TRUE(an.IsInState("take_anim"));
    Vec3 parked = car.GetTransform().Position();
    float score = e.gm->Cur_Scroe;
    gt::Frames(w, 10);
    ExpectNear(car.GetTransform().Position(), parked);
    EXPECT_FLOAT_EQ(e.gm->Cur_Scroe, score);
    EXPECT_NEAR(an.NormalizedTime(), 10 * gt::kStep / 3.2f, 0.01f);  // not started again
    EXPECT_TRUE(city.Bird_Take);
    EXPECT_TRUE(e.gm->stop_follow);

    // The closing move: the rig pulls back to its final place and the view widens to size 8.
    int panels = 0;
    for (int i = 0; i < 250 && !e.hud.end->IsEnd; ++i) gt::Frames(w, 1), ++panels;
    ASSERT_TRUE(e.hud.end->IsEnd);
    float screen = e.bg->Screen_size;
    EXPECT_NEAR(screen, 17.7778f, 1e-3);
    Vec3 cityAt = city.GetTransform().Position();
    ExpectNear(e.rig.root->Position(), {cityAt.x + 8 - 8.0f / 5 * screen * 0.5f, cityAt.y + 8, 0}, 1e-3f);
    EXPECT_FLOAT_EQ(e.rig.camera->OrthographicSize(), 8);
    for (auto& layer : city.back_spirte) ExpectNear(layer->LocalPosition(), {});
    EXPECT_EQ(gt::LogCount("wINE"), 1);
    EXPECT_EQ(gt::Plays(w, "游戏胜利-叽"), 1);
    gt::Frames(w, 100);
    EXPECT_EQ(gt::LogCount("wINE"), 1);
    EXPECT_EQ(w.RoutineCount(), 0u);  // the city asked for the end every frame; one delayed end ran
    EXPECT_EQ(gt::ErrorCount(), 0);
}

TEST(M_City_Control, TheClosingMoveFollowsTheBirdsProgressTowardTheTarget) {
    fw::World w;
    Ending e(w);
    M_City_Control& city = e.City();
    e.Board();
    e.Car().On_Enbale = false;  // as at the end of the track
    city.Player_Attach();
    city.animator->Stop();  // the test moves the seat itself
    fw::Transform& seat = *city.Player_set;
    const float target = city.Target_point->Position().x;
    seat.SetPosition({target - 10, seat.Position().y, 0});
    gt::Frames(w, 1);
    ASSERT_NEAR(e.bird.T().Position().x, target - 10, 1e-4);
    e.rig.root->SetPosition({340, 1, 0});
    city.Bird_Take_action();
    ASSERT_TRUE(e.gm->stop_follow);
    EXPECT_FLOAT_EQ(city.all_distance, 10);

    const Vec3 rigStart{340, 1, 0};
    const Vec3 rigEnd = city.Camare_point;
    EXPECT_NEAR(rigEnd.x, city.city_right->Position().x - 8.0f / 5 * e.bg->Screen_size * 0.5f, 1e-3);
    EXPECT_NEAR(rigEnd.y, city.GetTransform().Position().y + 8, 1e-4);
    const Vec3 layers[] = {{1, -4, 0}, {-2, -2, 0}};
    struct Case {
        float progress;
        float slide;  // how far the layers have slid to their parent's origin
        float move;   // how far the rig has gone and the zoom has opened
    } cases[] = {{-0.5f, 0, 0}, {0, 0, 0}, {0.3f, 0, 0.3f}, {0.65f, 0.5f, 0.65f}, {0.93f, 0.9f, 0.93f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        seat.SetPosition({target - 10 + 10 * c.progress, seat.Position().y, 0});
        size_t routines = w.RoutineCount();
        gt::Frames(w, 1);
        for (size_t i = 0; i < 2; ++i) ExpectNear(city.back_spirte[i]->LocalPosition(), layers[i] * (1 - c.slide));
        ExpectNear(e.rig.root->Position(), rigStart + (rigEnd - rigStart) * c.move, 1e-3f);
        EXPECT_NEAR(e.rig.camera->OrthographicSize(), 5 + 3 * c.move, 1e-4);
        ExpectNear(e.rig.backdrop->LocalScale(), e.gm->camera_back_size_base * ((5 + 3 * c.move) / 5));
        EXPECT_EQ(w.RoutineCount(), routines);  // not won yet
    }
    // Only the first call starts the move: a later one does not take a new start.
    city.Bird_Take_action();
    EXPECT_FLOAT_EQ(city.all_distance, 10);

    // From progress 1 on the city asks for the win every frame; the first starts the one delayed end, and one win
    // panel opens 1.5 s later.
    seat.SetPosition({target + 5, seat.Position().y, 0});
    size_t routines = w.RoutineCount();
    for (int i = 1; i <= 10; ++i) {
        gt::Frames(w, 1);
        EXPECT_EQ(w.RoutineCount(), routines + 1) << i;
    }
    ExpectNear(e.rig.root->Position(), rigEnd, 1e-3f);
    EXPECT_FLOAT_EQ(e.rig.camera->OrthographicSize(), 8);
    for (size_t i = 0; i < 2; ++i) ExpectNear(city.back_spirte[i]->LocalPosition(), {});
    EXPECT_FALSE(e.hud.end->IsEnd);
    gt::Frames(w, 70);
    EXPECT_TRUE(e.hud.end->IsEnd);
    EXPECT_STREQ(e.hud.end->Variant(), "win");
    gt::Frames(w, 100);
    EXPECT_EQ(gt::LogCount("wINE"), 1);
    EXPECT_EQ(gt::Plays(w, "游戏胜利-叽"), 1);
}

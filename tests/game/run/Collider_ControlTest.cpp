/*
 * Checks what becomes of the bird when it touches something or leaves the screen. Flight builds a
 * world with the bird already falling; the tests place tagged boxes with Thing and mostly hand
 * them straight to OnTriggerContact, so that no physics step is needed. They then read the bird's
 * flags and state, the manager's score, the sounds and the log. Death, invulnerability and the car
 * seat meet in the flags ondead, Un_dead and Can_Hit of the contact component. The world must be
 * made before Flight, which keeps a reference to it.
 */
#include "engine/tween/Tween.h"
#include "game/course/CoinController.h"
#include "game/course/ItemController.h"
#include "game/course/ObstacleController.h"
#include "game/launch/Finale.h"
#include "tests/game/run/RunFixture.h"

using fw::Vec3;
using gt::ExpectNear;

namespace {

// An obstacle that remembers where it was smashed from.
class SmashCounter : public ObstacleController {
    FW_COMPONENT(SmashCounter)
    int hits = 0;
    Vec3 from;
    void Hit_Obstacle(Vec3 point) override {
        ++hits;
        from = point;
        ObstacleController::Hit_Obstacle(point);
    }
};

// A flying bird (in its fall) with the run around it: manager, HUD, sounds and the measured view (H = 5).
struct Flight {
    explicit Flight(fw::World& w) : world(w) {
        gt::Fresh();
        rig = gt::MakeRig(w);
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        bg = &gt::MakeBackground(w);
        bird = gt::MakeBird(w, false, {2, 0, 0});
        gm = &gt::MakeManager(w, rig, bird.data);
        // The ten points a coin is expected to pay in the pick-up test.
        gm->Get_item_score = 10;
        gt::Fly<PlayerFallState>(w, bird);
        bird.rb->SetGravityScale(0);  // keep the bird where a test puts it
    }

    // With the default T the object is a bare tagged box; another T is added as a component and
    // handed back through `behaviour` when that is not null. The default place is the bird's own,
    // and the box is 1 by 1.
    template <class T = fw::Behaviour>
    fw::BoxCollider2D& Thing(const char* tag, Vec3 at = {2, 0, 0}, T** behaviour = nullptr) {
        fw::SceneObject& o = world.Create(tag);
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        auto& box = o.AddComponent<fw::BoxCollider2D>();
        box.SetSize({1, 1});
        if constexpr (!std::is_same_v<T, fw::Behaviour>) {
            T& b = o.AddComponent<T>();
            if (behaviour) *behaviour = &b;
        }
        return box;
    }

    // A frame too short for a physics step: only the frame steps run.
    void FrameOnly() {
        fw::Input::BeginFrame();
        world.Frame(0.001f);
    }

    fw::World& world;
    gt::Rig rig;
    gt::Hud hud;
    BackGrpund_Manager* bg = nullptr;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
};

// Looks at root objects alone, where the marker of a death is left; two of them would mean that
// one death was settled twice.
int DeathMarkers(const fw::World& w) {
    int n = 0;
    for (fw::SceneObject* o : w.Roots()) n += o->Name() == "DeathPoint";
    return n;
}

}  // namespace

TEST(Collider_Control, LeavingTheScreenBandKills) {
    // With a view height of 5 the band ends at 7 above and below: 7 itself survives, 7.01 dies.
    // Either rampage or Un_dead lets the bird go as far out as 9.
    struct Case {
        float y;
        bool rampage, undead;
        const char* line;  // the log line of a death, or null
    } cases[] = {
        {7.01f, false, false, "debug_7.01"},   {7, false, false, nullptr}, {-7, false, false, nullptr},
        {-7.01f, false, false, "debug_-7.01"}, {9, true, false, nullptr},  {-9, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        fw::World w;
        Flight f(w);
        ASSERT_FLOAT_EQ(f.bg->Screen_Height, 5);
        f.bird.data->On_State_离人泪 = c.rampage;
        f.bird.contacts->Un_dead = c.undead;
        f.bird.T().SetPosition({2, c.y, 0});
        f.FrameOnly();
        EXPECT_EQ(f.bird.contacts->ondead, c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(gt::LogCount(c.line), 1);
            EXPECT_EQ(f.bird.State(), "PlayerDeadState");
        }
    }
}

TEST(Collider_Control, AnObstacleKillsAVulnerableBirdAndDeathIsSettledOnce) {
    fw::World w;
    Flight f(w);
    SmashCounter* wall = nullptr;
    fw::BoxCollider2D& obstacle = f.Thing<SmashCounter>("Obstacle", {2, 0, 0}, &wall);
    CoinController* coinBehaviour = nullptr;
    fw::BoxCollider2D& coin = f.Thing<CoinController>("Coin", {2, 0, 0}, &coinBehaviour);
    // One unit above the obstacle, so that the death marker shows the bird's place and not the
    // obstacle's.
    f.bird.T().SetPosition({2, 1, 0});

    f.bird.contacts->OnTriggerContact(obstacle);
    EXPECT_EQ(wall->hits, 0);  // not smashed
    EXPECT_EQ(gt::Plays(w, "燕叽-撞墙"), 1);
    EXPECT_TRUE(f.bird.contacts->ondead);
    EXPECT_TRUE(f.bird.data->On_Dead);
    EXPECT_EQ(f.bird.State(), "PlayerDeadState");
    EXPECT_FALSE(f.bird.collider->Enabled());
    // The camera stays at the place of death instead of following the falling bird.
    ASSERT_TRUE(f.gm->Camera_Followe_Target);
    EXPECT_EQ(f.gm->Camera_Followe_Target->Owner().Name(), "DeathPoint");
    ExpectNear(f.gm->Camera_Followe_Target->Position(), {2, 1, 0});

    // Whatever it touches afterwards is ignored.
    f.bird.contacts->OnTriggerContact(obstacle);
    f.bird.contacts->OnTriggerContact(coin);
    EXPECT_EQ(gt::Plays(w, "燕叽-撞墙"), 1);
    EXPECT_EQ(gt::Plays(w, "康陶"), 0);
    EXPECT_FLOAT_EQ(f.gm->Cur_Scroe, 0);
    EXPECT_EQ(DeathMarkers(w), 1);

    // 80 frames of 0.02 s are 1.6 s, just past the 1.5 s wait before the end panel.
    gt::Frames(w, 80);
    EXPECT_TRUE(f.hud.end->Owner().ActiveSelf());
    EXPECT_STREQ(f.hud.end->Variant(), "fail");
    EXPECT_EQ(gt::LogCount("Failed"), 1);
}

TEST(Collider_Control, TwoObstaclesTouchedInOnePhysicsStepKillOnce) {
    fw::World w;
    Flight f(w);
    SmashCounter *a = nullptr, *b = nullptr;
    // Boxes 1 wide, centred 0.2 to either side of the bird's x of 2, both cover it. The contacts
    // come from the physics step here, not from a direct call.
    f.Thing<SmashCounter>("Obstacle", {2.2f, 0, 0}, &a);
    f.Thing<SmashCounter>("Obstacle", {1.8f, 0, 0}, &b);
    gt::Frames(w, 1);  // one physics step: both contacts begin together
    EXPECT_TRUE(f.bird.contacts->ondead);
    EXPECT_EQ(gt::Plays(w, "燕叽-撞墙"), 1);
    // Neither wall may be smashed, not even the second one touched, when the bird is already dead.
    EXPECT_EQ(a->hits + b->hits, 0);
    EXPECT_EQ(DeathMarkers(w), 1);
}

TEST(Collider_Control, AnInvulnerableBirdSmashesObstaclesAndFliesOn) {
    for (bool canHit : {true, false}) {
        SCOPED_TRACE(canHit);
        fw::World w;
        Flight f(w);
        // One flag is set per pass and the other cleared, which shows that either is enough by
        // itself.
        f.bird.contacts->Can_Hit = canHit;
        f.bird.contacts->Un_dead = !canHit;
        SmashCounter* wall = nullptr;
        fw::BoxCollider2D& obstacle = f.Thing<SmashCounter>("Obstacle", {3, 0, 0}, &wall);
        // Off the obstacle's centre at {3, 0}, so that the recorded point can be told from the
        // obstacle's own position.
        f.bird.T().SetPosition({2.5f, 0.5f, 0});
        f.bird.contacts->OnTriggerContact(obstacle);
        EXPECT_EQ(wall->hits, 1);
        ExpectNear(wall->from, {2.5f, 0.5f, 0});
        EXPECT_FALSE(f.bird.contacts->ondead);
        EXPECT_EQ(f.bird.State(), "PlayerFallState");
        EXPECT_EQ(gt::Plays(w, "燕叽-撞墙"), 1);
        EXPECT_TRUE(fw::EnsureTweens(w).IsTweening(f.rig.camera->GetTransform()));  // the camera shakes
    }
}

TEST(Collider_Control, PickUpsAreSettledByTheirTag) {
    // An item with neither flag is still taken away, without sound or effect, while an unknown tag
    // leaves the object where it is. With both flags the lantern wins and the rampage is not
    // given.
    struct Case {
        const char* tag;
        bool lantern, rampage;  // the item's flags
        const char* sound;      // or null
        bool taken;
        float score;
    } cases[] = {
        {"Coin", false, false, "康陶", true, 10}, {"Item", true, false, "孔明灯", true, 0},
        {"Item", false, true, "离人泪", true, 0}, {"Item", true, true, "孔明灯", true, 0},
        {"Item", false, false, nullptr, true, 0}, {"Untagged", false, false, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.lantern ? " lantern" : "") + (c.rampage ? " rampage" : ""));
        fw::World w;
        Flight f(w);
        fw::BoxCollider2D* thing = nullptr;
        if (std::string_view(c.tag) == "Coin") {
            thing = &f.Thing<CoinController>("Coin");
        } else if (std::string_view(c.tag) == "Item") {
            ItemController* item = nullptr;
            thing = &f.Thing<ItemController>("Item", {2, 0, 0}, &item);
            item->Koming_Light = c.lantern;
            item->li_ren_lei = c.rampage;
        } else {
            thing = &f.Thing(c.tag);
        }
        // The Ref reads as null once its object is gone, which lets the test ask after a frame
        // whether the pick-up was removed.
        fw::Ref<fw::SceneObject> other = &thing->Owner();
        f.bird.contacts->OnTriggerContact(*thing);
        w.Frame(0);
        EXPECT_EQ(!other, c.taken);
        EXPECT_FLOAT_EQ(f.gm->Cur_Scroe, c.score);
        bool lantern = c.lantern, rampage = c.rampage && !c.lantern;  // the lantern is looked at first
        EXPECT_EQ(f.bird.data->Had_Item_孔明灯, lantern);
        EXPECT_EQ(f.bird.data->Had_Item_离人泪, rampage);
        EXPECT_EQ(f.hud.ui->Komin_light_btn->ActiveSelf(), lantern);
        EXPECT_EQ(f.hud.ui->li_ren_lei_btn->ActiveSelf(), rampage);
        // The total of all sounds, so a second, unexpected one would show as well.
        EXPECT_EQ(fw::EnsureAudio(w).Plays().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(gt::Plays(w, c.sound), 1);
        }
        EXPECT_FALSE(f.bird.contacts->ondead);
    }
}

namespace {

// The finale's car at x 40, its seat 0.4 above it, known to the run manager.
Car_Control& PlaceCar(fw::World& w, Flight& f) {
    fw::BoxCollider2D& carBox = f.Thing("Car", {40, 1, 0});
    auto& car = carBox.Owner().AddComponent<Car_Control>();
    // The seat is a child of the car, so a bird parented to it is carried along.
    car.Player_Set = &w.Create("Player_Set", &carBox.GetTransform()).GetTransform();
    car.Player_Set->SetLocalPosition({0, 0.4f, 0});
    f.gm->car_control = &car;
    return car;
}

}  // namespace

TEST(Collider_Control, LandingInTheCarSeatsTheBirdAndMakesItInvulnerable) {
    fw::World w;
    Flight f(w);
    Car_Control& car = PlaceCar(w, f);
    fw::BoxCollider2D& carBox = *car.Owner().GetComponent<fw::BoxCollider2D>();
    w.Frame(0);  // the car settles on its track before the bird comes
    // Put back to a known place, since the first frame may have moved the car; the seat is then at
    // 1 + 0.4 = 1.4.
    carBox.GetTransform().SetPosition({40, 1, 0});
    // A tilted model, so that the level pose expected afterwards must come from the seating.
    f.bird.data->Modle->SetLocalRotation(fw::Quat::EulerZ(-40));

    f.bird.contacts->OnTriggerContact(carBox);
    EXPECT_EQ(gt::Plays(w, "燕叽-降落巢中"), 1);
    EXPECT_EQ(gt::Plays(w, "云霄飞车-行驶"), 1);
    EXPECT_TRUE(f.bird.contacts->Un_dead);
    EXPECT_TRUE(f.gm->On_Car_State);
    EXPECT_FALSE(f.gm->on_fly);
    EXPECT_EQ(f.bird.State(), "PlayerIdleState");
    EXPECT_EQ(f.bird.data->Cur_Anim_state, PlayerStateType::Sleep);
    EXPECT_TRUE(f.bird.data->Sleep羽身->ActiveSelf());
    EXPECT_EQ(f.bird.T().Parent(), car.Player_Set.Get());
    ExpectNear(f.bird.T().Position(), {40, 1.4f, 0});
    EXPECT_NEAR(f.bird.data->Modle->LocalEulerZ(), 0, 1e-3);
    EXPECT_TRUE(car.On_Enbale);

    // From now on obstacles are smashed and leaving the screen does not kill.
    SmashCounter* wall = nullptr;
    fw::BoxCollider2D& obstacle = f.Thing<SmashCounter>("Obstacle", {40, 1, 0}, &wall);
    f.bird.contacts->OnTriggerContact(obstacle);
    EXPECT_EQ(wall->hits, 1);
    // At y 20 the seated bird is far outside the band of 7. Its height is checked first, so the
    // survival below cannot come from a bird left behind.
    car.GetTransform().SetPosition({60, 20, 0});
    f.FrameOnly();
    EXPECT_GT(f.bird.T().Position().y, 20);
    EXPECT_FALSE(f.bird.contacts->ondead);
}

TEST(Collider_Control, ABirdThatMissedTheCarCannotBoardItAfterTheRunHasEnded) {
    // The rampage can bounce a bird back onto the car after the miss: the ride would start and pay on behind the
    // end panel.
    fw::World w;
    Flight f(w);
    Car_Control& car = PlaceCar(w, f);
    // The end is named by hand, with the word the manager itself uses for a miss, which spares the
    // flight past the car.
    f.gm->Name_End("missed-car");
    f.bird.contacts->OnTriggerContact(*car.Owner().GetComponent<fw::BoxCollider2D>());
    EXPECT_FALSE(f.gm->On_Car_State);
    EXPECT_FALSE(car.On_Enbale);
    EXPECT_EQ(f.bird.T().Parent(), nullptr);
    EXPECT_EQ(gt::Plays(w, "云霄飞车-行驶"), 0);
}

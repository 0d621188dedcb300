/*
 * Checks the flight of a thrown projectile from launch to its end: handover of the bird by tap,
 * timer or hit budget, coasting, or loss outside the play area. Throw builds the run, starts the
 * flight and keeps references to the camera, HUD, bird and run manager that the assertions read.
 * Tests then drive it through input, frames, or contacts delivered by hand. The time arithmetic
 * rests on frames of 0.02 s and a full flight time of 2 s. The last test records the real path
 * step by step and compares it with the predicted one.
 */
#include <functional>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/course/CoinController.h"
#include "game/course/ItemController.h"
#include "game/course/ObstacleController.h"
#include "tests/game/launch/LaunchFixture.h"

using fw::Vec3;
using gt::ExpectNear;

namespace {

// Takes the place of an ordinary obstacle: the projectile's contact reaches the override through
// the virtual call, so each wall knows how often it was struck.
class SmashCounter : public ObstacleController {
    FW_COMPONENT(SmashCounter)
    int hits = 0;
    void Hit_Obstacle(Vec3 point) override {
        ++hits;
        // The base call keeps the obstacle's normal reaction, so counting does not change what the
        // contact does.
        ObstacleController::Hit_Obstacle(point);
    }
};

// Where an object is at the start of every physics step: after n steps at index n.
class Track : public fw::Behaviour {
    FW_COMPONENT(Track)
    fw::Ref<fw::Transform> of;
    std::vector<Vec3> at;
    void OnPhysicsStep() override {
        if (of) at.push_back(of->Position());
    }
};

// A thrown projectile with the bird riding it, in the middle of the play area.
struct Throw {
    // fraction is the share of the full flight time: 1 gives 2 s, 0.5 gives 1 s, 0 none. budget is
    // the number of obstacle hits that ends the flight.
    explicit Throw(fw::World& w, float fraction = 1, fw::Vec2 velocity = {8, 0}, int budget = 3) : world(w) {
        gt::Fresh();
        w.Create("Input_Manager").AddComponent<Input_Manager>();
        rig = gt::MakeRig(w);
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        bg = &gt::MakeBackground(w);
        bird = gt::MakeBird(w);
        gm = &gt::MakeManager(w, rig, bird.data);
        pod = &gt::MakeProjectile(w, nullptr, {0, 1, 0});
        // This runs the first frame, in which the components set themselves up, so velocity,
        // flight time and camera target are set only afterwards.
        gt::Fly<PlayerIdleState>(w, bird);
        pod->rb->SetVelocity(velocity);
        pod->Enbale_Collider_trigger(budget, fraction);
        gm->Set_Camera_Follow_Target(&pod->GetTransform());
    }
    // The release is queued without a frame of its own; it takes effect in the next frame the test
    // runs. A test that needs the release handled, such as a button click, must run one more
    // frame.
    void Tap() {
        fw::Input::MouseButton(0, true, {900, 500});
        gt::Frames(world, 1);
        fw::Input::MouseButton(0, false, {900, 500});
    }
    // Set only when the bird leaves by a handover. A projectile that coasts or is lost has also
    // ended its flight phase but leaves this false, so Shoot_State alone cannot tell the cases
    // apart.
    bool HandedOver() const { return pod->Spawn_player; }

    // Placed at x = 30, well away from the projectile, so that no contact arises by itself and the
    // test chooses when to call OnTriggerContact.
    fw::BoxCollider2D& Thing(const char* tag) {
        fw::SceneObject& o = world.Create(tag);
        o.SetTag(tag);
        o.GetTransform().SetPosition({30, 0, 0});
        return o.AddComponent<fw::BoxCollider2D>();
    }

    fw::World& world;
    gt::Rig rig;
    gt::Hud hud;
    BackGrpund_Manager* bg = nullptr;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
    Shoot_Item* pod = nullptr;
};

}  // namespace

TEST(Projectile, ATapHandsTheBirdOverOnceTheFirstTenthOfASecondIsGone) {
    // Elapsed time is the full 2 s less the time left. A fraction of 0.96 leaves 1.92 s, so 0.08 s
    // counts as gone and the tap is refused; 0.5 leaves 1 s, so the window is already over in the
    // first frame.
    struct Case {
        float fraction;
        int waitFrames;  // before the tap
        bool handedOver;
    } cases[] = {
        {1, 0, false},     {1, 4, false},    // 2 s of flight: no tap in its first 0.1 s
        {1, 6, true},      {0.5f, 0, true},  // a shorter flight starts past the window
        {0.96f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " after " << c.waitFrames);
        fw::World w;
        Throw t(w, c.fraction);
        gt::Frames(w, c.waitFrames);
        t.Tap();
        EXPECT_EQ(t.HandedOver(), c.handedOver);
        if (!c.handedOver) continue;
        EXPECT_EQ(gt::LogCount("Exit_Shoot_State"), 1);
        EXPECT_FALSE(t.pod->Shoot_State);
        EXPECT_FALSE(t.pod->Collider->Enabled());
        // Nothing was hit here: the handover itself fills the hit count up to its maximum.
        EXPECT_EQ(t.pod->Cur_Hit_Count, t.pod->Max_Hit_Count);
        EXPECT_EQ(t.bird.State(), "PlayerRiseState");
        EXPECT_TRUE(t.gm->Camera_Followe_Target == &t.bird.T());
        EXPECT_TRUE(t.bg->Follow_Y_Target == &t.bird.T());
    }
}

TEST(Projectile, OnlyAFreshPressOfThePointerOrTheSpaceBarHandsOver) {
    struct Case {
        const char* what;
        std::function<void(bool)> press;
    } cases[] = {
        {"pointer",
         [](bool down) {
             fw::Input::MouseButton(0, down, {900, 500});
         }},
        {"space", [](bool down) { down ? fw::Input::KeyDown(fw::Key::Space) : fw::Input::KeyUp(fw::Key::Space); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::World w;
        // The full 2 s matter: the test runs for well under half a second, so a handover can only
        // come from the press and not from the timer.
        Throw t(w);
        // Pressed within the first tenth of a second, when a tap does not count, and held on past it.
        c.press(true);
        // 15 frames are 0.3 s, well past the window, yet the key still held down is not a new
        // press.
        gt::Frames(w, 15);
        EXPECT_FALSE(t.HandedOver());
        c.press(false);
        gt::Frames(w, 1);
        EXPECT_FALSE(t.HandedOver());
        // Paused, a press is no tap either.
        w.SetTimeScale(0);
        c.press(true);
        gt::Frames(w, 1);
        c.press(false);
        gt::Frames(w, 1);
        EXPECT_FALSE(t.HandedOver());
        w.SetTimeScale(1);
        c.press(true);
        gt::Frames(w, 1);
        EXPECT_TRUE(t.HandedOver());
        EXPECT_EQ(t.bird.State(), "PlayerRiseState");
        c.press(false);
    }
}

TEST(Projectile, ATapOnAHudButtonIsNotATapOnTheGame) {
    fw::World w;
    // Half the flight time starts past the first tenth of a second, so only the button can be the
    // reason why the tap is refused.
    Throw t(w, 0.5f);
    fw::Input::SetScreenSize(1920, 1080);
    auto& canvas = w.Create("Canvas").AddComponent<fw::Canvas>();
    fw::EnsureUI(w);
    fw::SceneObject& pause = w.Create("ButtonSetting", &canvas.GetTransform());
    // The centre of the 1920 × 1080 screen is (960, 540); the offset puts the button's middle at
    // (900, 500), where Tap presses. It reaches 100 to each side, so (300, 300) below is clear of
    // it.
    pause.AddComponent<fw::UIRect>().Place({0.5f, 0.5f}, {200, 200}, {-60, -40});
    pause.AddComponent<fw::Image>().raycastTarget = true;
    int clicks = 0;
    pause.AddComponent<fw::Button>().onClick.AddListener([&clicks] { ++clicks; });
    t.Tap();  // at (900, 500), on the button
    // The button needs this frame to see the release that Tap queued; only then does the click
    // count.
    gt::Frames(w, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(t.HandedOver());
    fw::Input::MouseButton(0, true, {300, 300});
    gt::Frames(w, 1);
    EXPECT_TRUE(t.HandedOver());
}

TEST(Projectile, ASpaceTypedIntoATextFieldDoesNotHandOver) {
    fw::World w;
    Throw t(w, 0.5f);
    fw::Input::SetScreenSize(1920, 1080);
    gt::Frames(w, 7);  // past the first tenth of a second, with the field's three frames
    fw::InputField& field = gt::FocusedField(w, "riseForceInput");
    ASSERT_FALSE(t.HandedOver());
    fw::Input::KeyDown(fw::Key::Space);
    fw::Input::TextTyped(" ");
    gt::Frames(w, 1);
    fw::Input::KeyUp(fw::Key::Space);
    gt::Frames(w, 1);
    EXPECT_EQ(field.GetText(), " ");
    EXPECT_FALSE(t.HandedOver());
    // With the field no longer being edited, the same key goes to the game again. The earlier
    // release makes the next one a fresh press.
    field.EndEdit();
    fw::Input::KeyDown(fw::Key::Space);
    gt::Frames(w, 1);
    EXPECT_TRUE(t.HandedOver());
}

TEST(Projectile, ItsSpeedBlendsToTheFlightSpeedAndTheTimerHandsOver) {
    fw::World w;
    Throw t(w, 1, {10, 20});
    // Both times are set, since the blend depends on the share of the maximum that is left as well
    // as on the timer.
    t.pod->Max_Shoot_Time = 0.5f;
    t.pod->Cur_Shoot_Time = 0.5f;
    gt::Frames(w, 1);
    EXPECT_FLOAT_EQ(t.pod->rb->Velocity().y, 12);  // twice the flight speed at most
    // Levelled off so that the climb does not carry the projectile towards the upper limit of 7
    // before the timer runs out.
    t.pod->rb->SetVelocity({t.pod->rb->Velocity().x, 0});
    ExpectNear(t.bird.T().Position(), t.pod->GetTransform().Position());
    gt::Frames(w, 11);  // 0.24 s: about half way
    // The horizontal speed goes from 10 to the flight speed of 6 over 0.5 s: after 0.24 s it is 10
    // − 4 × 0.48 ≈ 8.1.
    EXPECT_NEAR(t.pod->rb->Velocity().x, 8, 0.2f);
    EXPECT_FALSE(t.HandedOver());
    // 26 frames in all make 0.52 s, just past the 0.5 s of the timer.
    gt::Frames(w, 14);
    EXPECT_TRUE(t.HandedOver());
    EXPECT_FLOAT_EQ(t.pod->Cur_Shoot_Time, 0);
    EXPECT_EQ(gt::LogCount("Exit_Shoot_State"), 1);
    EXPECT_EQ(t.bird.State(), "PlayerRiseState");
}

TEST(Projectile, APhaseStartedWithNoTimeIsNotEndedByTheTimer) {
    fw::World w;
    Throw t(w, 0, {0, 0});
    // 2 s pass with the time left at zero from the start; only a timer that runs down to zero ends
    // the phase, so a tap is still needed.
    gt::Frames(w, 100);
    EXPECT_TRUE(t.pod->Shoot_State);
    EXPECT_FALSE(t.HandedOver());
    EXPECT_FLOAT_EQ(t.pod->rb->Velocity().x, 6);  // at once the normal flight speed
    t.Tap();
    EXPECT_TRUE(t.HandedOver());
}

TEST(Projectile, FlyingBackwardWhenTheTimeRunsOutItIsNotHandedOverAndIsLostOnce) {
    fw::World w;
    Throw t(w, 1, {-40, 0});
    t.pod->Cur_Shoot_Time = 0.1f;
    // At 40 units a second, 0.2 s takes it to about x = −8: the 0.1 s timer has run out, but the
    // limit at −10 is not reached yet.
    gt::Frames(w, 10);
    EXPECT_FALSE(t.pod->Shoot_State);
    EXPECT_FALSE(t.HandedOver());
    EXPECT_STREQ(t.pod->Phase(), "coasting");
    EXPECT_FALSE(t.pod->Lost());
    t.Tap();
    EXPECT_FALSE(t.HandedOver());
    gt::Frames(w, 10);  // past x = −10
    EXPECT_STREQ(t.pod->Phase(), "lost");
    EXPECT_TRUE(t.pod->Lost());
    EXPECT_EQ(w.RoutineCount(), 1u);  // one delayed end
    // Long enough for the delayed end to run; a projectile that stays outside must not fail the
    // run again.
    gt::Frames(w, 100);
    EXPECT_EQ(gt::LogCount("Failed"), 1);
    EXPECT_EQ(gt::LogCount("Exit_Shoot_State"), 0);
}

TEST(Projectile, LeavingThePlayAreaBeforeTheHandoverFailsTheRun) {
    // The limits themselves still count as inside: 7 and −10 pass, 7.01 and −10.01 do not. There
    // is no limit to the right, as x = 500 shows.
    struct Case {
        Vec3 at;
        bool lost;
    } cases[] = {
        {{0, 7.01f, 0}, true}, {{0, -7.01f, 0}, true}, {{-10.01f, 0, 0}, true},
        {{0, 7, 0}, false},    {{-10, -7, 0}, false},  {{500, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        fw::World w;
        Throw t(w, 1, {0, 0});
        t.pod->GetTransform().SetPosition(c.at);
        t.pod->rb->SetVelocity({0, 0});
        w.Frame(0.001f);  // no physics step: the projectile stays where it was put
        EXPECT_EQ(t.pod->is_Enbale, !c.lost);
        EXPECT_EQ(w.RoutineCount(), c.lost ? 1u : 0u);
    }
    // After the handover the limits no longer apply.
    fw::World w;
    Throw t(w, 0.5f);
    t.Tap();
    ASSERT_TRUE(t.HandedOver());
    t.pod->GetTransform().SetPosition({0, 9, 0});
    gt::Frames(w, 2);
    EXPECT_TRUE(t.pod->is_Enbale);
    EXPECT_EQ(w.RoutineCount(), 0u);
}

TEST(Projectile, OnlyObstaclesUseUpTheHitBudget) {
    for (int budget : {3, 8}) {
        SCOPED_TRACE(budget);
        fw::World w;
        Throw t(w, 1, {8, 0}, budget);
        fw::BoxCollider2D& lantern = t.Thing("Item");
        lantern.Owner().AddComponent<ItemController>().Koming_Light = true;
        fw::BoxCollider2D& tear = t.Thing("Item");
        tear.Owner().AddComponent<ItemController>().li_ren_lei = true;
        fw::BoxCollider2D& coin = t.Thing("Coin");
        coin.Owner().AddComponent<CoinController>();
        t.pod->OnTriggerContact(lantern);
        t.pod->OnTriggerContact(tear);
        t.pod->OnTriggerContact(coin);
        EXPECT_TRUE(t.bird.data->Had_Item_孔明灯);
        EXPECT_TRUE(t.bird.data->Had_Item_离人泪);
        EXPECT_TRUE(t.hud.ui->Komin_light_btn->ActiveSelf());
        EXPECT_TRUE(t.hud.ui->li_ren_lei_btn->ActiveSelf());
        EXPECT_EQ(gt::Plays(w, "孔明灯") + gt::Plays(w, "离人泪") + gt::Plays(w, "康陶"), 3);
        EXPECT_FLOAT_EQ(t.gm->Cur_Scroe, 10);
        // The three pick-ups leave the hit count untouched.
        EXPECT_EQ(t.pod->Cur_Hit_Count, 0);

        std::vector<SmashCounter*> walls;
        // One wall more than the budget. With a budget of 3, walls 0 to 2 are struck, the third
        // contact hands over, and wall 3 finds the handover done and is not struck.
        for (int i = 0; i <= budget; ++i) {
            fw::BoxCollider2D& box = t.Thing("Obstacle");
            walls.push_back(&box.Owner().AddComponent<SmashCounter>());
            EXPECT_EQ(t.HandedOver(), i == budget);
            t.pod->OnTriggerContact(box);
        }
        EXPECT_TRUE(t.HandedOver());  // at once with the last obstacle of the budget
        for (int i = 0; i < budget; ++i) EXPECT_EQ(walls[size_t(i)]->hits, 1);
        EXPECT_EQ(walls.back()->hits, 0);  // after the handover contacts are ignored
        // And so are pick-ups.
        fw::BoxCollider2D& late = t.Thing("Coin");
        late.Owner().AddComponent<CoinController>();
        t.pod->OnTriggerContact(late);
        EXPECT_EQ(gt::Plays(w, "康陶"), 1);
    }
}

TEST(Projectile, ItFliesThePathThatALauncherPreviewsForIt) {
    struct Case {
        const char* what;
        fw::Vec2 velocity;
        float fraction;
    } cases[] = {
        {"slowing toward the flight speed", {11, 4}, 1},
        {"a phase that ends and coasts", {11, 4}, 0.1f},
        {"a phase given no time", {3, 2}, 0},
        {"faster upward than the limit", {6, 14}, 1},
        {"backward, left to physics", {-5, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::World w;
        Throw t(w, c.fraction, c.velocity);
        w.SetFrameRateCap(50);  // the frames below, which the prediction plans with
        // With a mass other than 1, impulse and velocity differ, so the prediction has to divide
        // the impulse of velocity × 0.55 by the mass to match.
        t.pod->rb->SetMass(0.55f);
        t.pod->rb->SetGravityScale(1);  // as every launcher throws it
        // Starting low leaves room for the steepest throw to climb without crossing the upper
        // limit of 7, which would end the flight early.
        t.pod->GetTransform().SetPosition({0, -4, 0});
        // Thrown before a frame: its first physics step comes before its first frame step.
        std::vector<Vec3> path = t.pod->Predict_Flight(c.velocity * 0.55f, c.fraction, 10, 0.1f, false);
        ASSERT_EQ(path.size(), 10u);
        auto& track = w.Create("Track").AddComponent<Track>();
        track.of = &t.pod->GetTransform();
        // The last of the 10 points is compared with sample 5 × 9 = 45, so 46 steps are needed.
        gt::Frames(w, 46);
        ASSERT_EQ(track.at.size(), 46u);
        for (size_t i = 0; i < path.size(); ++i) {
            SCOPED_TRACE(i);
            // Points are 0.1 s apart and steps 0.02 s, hence every fifth sample. The prediction is
            // relative to the launch position, so the first sample, taken before any movement, is
            // subtracted.
            ExpectNear(track.at[5 * i] - track.at[0], path[i], 0.01f);
        }
    }
}

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "tests/game/run/RunFixture.h"

using fw::Input;
using fw::Key;
using fw::Vec2;

namespace {

// A bird in free flight with its input bindings, the run manager, the HUD's skill buttons and the sounds.
// The bird's table values are the defaults: ForwardSpeed 5, RiseForce 5, FallSpeed 10, GlideFallSpeed 5.
struct Flight {
    // The default share of 0.3 keeps the gravities apart: 10 × 0.3 = 3 for a normal fall, 5 × 0.3
    // = 1.5 for a glide and 1 after a flap, so a gravity check also tells which state set it. Both
    // tuned values are written before the manager is made and before Fly starts the first state.
    explicit Flight(fw::World& w, float fallPercent = 0.3f, float glideDuration = 2) : world(w) {
        gt::Fresh();
        Input::SetScreenSize(1920, 1080);
        rig = gt::MakeRig(w);
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        gt::MakeBackground(w);
        bird = gt::MakeBird(w, true, {2, 0, 0});
        bird.data->Fall_Speed_Precent = fallPercent;
        bird.data->GlideDuration = glideDuration;
        gm = &gt::MakeManager(w, rig, bird.data);
        gt::Fly<PlayerFallState>(w, bird);
    }
    PlayerDataController& Data() const { return *bird.data; }
    // Adds up the wing sounds of both bodies, so a flap counts whatever skin the bird wears.
    int Flaps() const { return gt::Plays(world, "燕叽-拍打翅膀（羽）") + gt::Plays(world, "燕叽-拍打翅膀（木）"); }
    // Runs frames until the bird leaves `state` (at most `limit`); returns how many ran.
    int RunWhile(const char* state, int limit = 500) {
        int n = 0;
        // The state is tested before each frame: the result is 0 if the bird is already elsewhere,
        // and the frame that leaves the state is counted. Reaching the limit raises no failure, so
        // callers check the state afterwards.
        while (bird.State() == state && n < limit) {
            gt::Frames(world, 1);
            ++n;
        }
        return n;
    }

    // Only a reference: the world must be declared before the Flight and outlive it.
    fw::World& world;
    gt::Rig rig;
    gt::Hud hud;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
};

}  // namespace

TEST(Flight, TheTopOfAFlapLeadsIntoAGlideOrAFall) {
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "tapped");
        fw::World w;
        Flight f(w);
        f.Data().IsRise = true;
        f.Data().IsGlide = held;
        gt::Frames(w, 1);
        ASSERT_EQ(f.bird.State(), "PlayerRiseState");
        f.Data().IsRise = false;  // released straight away, or still held: rise does not flap again
        f.RunWhile("PlayerRiseState");
        EXPECT_FALSE(f.Data().IsRise);
        EXPECT_EQ(f.Flaps(), 1);
        if (held) {
            EXPECT_EQ(f.bird.State(), "PlayerGlideState");
            EXPECT_FLOAT_EQ(f.bird.rb->Velocity().y, 0);
            EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 1.5f);  // GlideFallSpeed 5 × 0.3
            EXPECT_FLOAT_EQ(f.Data().Cur_Fall_Speed, 1.5f);
            EXPECT_TRUE(f.Data().trail_glide_1->Emitting());
            EXPECT_TRUE(f.Data().trail_glide_2->Emitting());
            gt::Frames(w, 1);
            // A glide moves on at the forward speed, whatever the glide forward speed says.
            EXPECT_FLOAT_EQ(f.Data().GlideForwardSpeed, 8);
            EXPECT_FLOAT_EQ(f.bird.rb->Velocity().x, 5);
            // A tuning edit takes hold within the glide.
            f.Data().ForwardSpeed = 6.5f;
            f.bird.fsm->Take_Tuning();
            gt::Frames(w, 1);
            EXPECT_EQ(f.bird.State(), "PlayerGlideState");
            EXPECT_FLOAT_EQ(f.bird.rb->Velocity().x, 6.5f);
            f.Data().ForwardSpeed = 5;
            f.bird.fsm->Take_Tuning();
            // Released: a fall with the normal falling gravity.
            f.Data().IsGlide = false;
            gt::Frames(w, 1);
            EXPECT_EQ(f.bird.State(), "PlayerFallState");
            EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 3);  // FallSpeed 10 × 0.3
            EXPECT_FLOAT_EQ(f.Data().Cur_Fall_Speed, 3);
            EXPECT_FALSE(f.Data().trail_glide_1->Emitting());
            gt::Frames(w, 1);
        } else {
            EXPECT_EQ(f.bird.State(), "PlayerFallState");
            EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 1);  // as the flap left it: FallSpeed × 0.1
        }
        EXPECT_FLOAT_EQ(f.bird.rb->Velocity().x, 5);
    }
}

TEST(Flight, APressDuringAFallFlapsInTheNextFrame) {
    struct Case {
        const char* what;
        PlayerSkinType skin;
        std::function<void(bool)> press;
        const char* sound;
    } cases[] = {
        {"space", PlayerSkinType::S_羽身,
         [](bool down) { down ? Input::KeyDown(Key::Space) : Input::KeyUp(Key::Space); }, "燕叽-拍打翅膀（羽）"},
        {"mouse", PlayerSkinType::S_羽身,
         [](bool down) {
             Input::MouseButton(0, down, {900, 300});
         },
         "燕叽-拍打翅膀（羽）"},
        {"touch", PlayerSkinType::S_羽身,
         [](bool down) {
             down ? Input::TouchDown(4, {900, 300}) : Input::TouchUp(4, {900, 300});
         },
         "燕叽-拍打翅膀（羽）"},
        {"space, wooden body", PlayerSkinType::S_木身,
         [](bool down) { down ? Input::KeyDown(Key::Space) : Input::KeyUp(Key::Space); }, "燕叽-拍打翅膀（木）"},
    };
    // Each case repeats the same press, hold and release, so all three input devices must act
    // alike; the wooden body changes only the sound and the pose.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::World w;
        Flight f(w);
        f.Data().SkinType = c.skin;
        // A falling speed to be thrown away: if the flap only added its 5 to the -3, the check
        // below would see 2.
        f.bird.rb->SetVelocity({5, -3});
        c.press(true);
        gt::Frames(w, 1);
        EXPECT_EQ(f.bird.State(), "PlayerRiseState");
        EXPECT_NEAR(f.bird.rb->Velocity().y, 5, 1e-4);  // the fall's speed is gone, one impulse of RiseForce
        EXPECT_FLOAT_EQ(f.bird.rb->Velocity().x, 0);    // until the next physics step
        EXPECT_EQ(gt::Plays(w, c.sound), 1);
        EXPECT_EQ(f.Flaps(), 1);
        fw::SceneObject* pose = c.skin == PlayerSkinType::S_羽身 ? f.Data().Rise_羽身.Get() : f.Data().Rise_木身.Get();
        EXPECT_EQ(f.Data().ShownPose(), pose);
        // One press asks for both: the flap now, and a glide for as long as it is held.
        EXPECT_TRUE(f.Data().IsGlide);
        gt::Frames(w, 1);
        EXPECT_FLOAT_EQ(f.bird.rb->Velocity().x, 5);
        c.press(false);
        gt::Frames(w, 1);
        EXPECT_FALSE(f.Data().IsRise);
        EXPECT_FALSE(f.Data().IsGlide);
    }
}

TEST(Flight, AHeldPressGlidesOverTheTopUntilTheGlideRunsOutThenFalls) {
    fw::World w;
    // The glide is cut to half a second, so it runs out while the key is still down.
    Flight f(w, 0.3f, 0.5f);
    Input::KeyDown(Key::Space);
    gt::Frames(w, 1);
    ASSERT_EQ(f.bird.State(), "PlayerRiseState");
    f.RunWhile("PlayerRiseState");
    ASSERT_EQ(f.bird.State(), "PlayerGlideState");
    EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 1.5f);
    int glideFrames = f.RunWhile("PlayerGlideState");
    // 0.5 s is 25 frames of 0.02 s; the tolerance lets the count be off by one frame either way.
    EXPECT_NEAR(glideFrames * gt::kStep, 0.5f, 0.03f);
    EXPECT_EQ(f.bird.State(), "PlayerFallState");
    EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 3);
    // Still held: no new flap and no new glide.
    gt::Frames(w, 20);
    EXPECT_EQ(f.bird.State(), "PlayerFallState");
    EXPECT_EQ(f.Flaps(), 1);
    // A new press flaps again.
    Input::KeyUp(Key::Space);
    // The release gets a frame of its own, so the next key-down counts as a new press.
    gt::Frames(w, 1);
    Input::KeyDown(Key::Space);
    gt::Frames(w, 1);
    EXPECT_EQ(f.bird.State(), "PlayerRiseState");
    EXPECT_EQ(f.Flaps(), 2);
}

TEST(Flight, EachNewTapFlapsEvenWhileStillClimbing) {
    fw::World w;
    Flight f(w);
    for (int tap = 0; tap < 3; ++tap) {
        Input::KeyDown(Key::Space);
        gt::Frames(w, 1);
        Input::KeyUp(Key::Space);
        gt::Frames(w, 5);  // 0.12 s later, still rising
        EXPECT_EQ(f.bird.State(), "PlayerRiseState");
    }
    EXPECT_EQ(f.Flaps(), 3);
    EXPECT_GT(f.bird.rb->Velocity().y, 0);
    // The quickest taps a thumb makes, five frames (0.083 s) apart, each flap: the gap between flaps is 0.08 s.
    const float frame = 1.0f / 60.0f;
    for (int tap = 0; tap < 4; ++tap) {
        Input::KeyDown(Key::Space);
        gt::Frames(w, 1, frame);
        Input::KeyUp(Key::Space);
        gt::Frames(w, 4, frame);
    }
    EXPECT_EQ(f.Flaps(), 7);
}

TEST(Flight, ATuningEditDuringAGlideLeavesItsGravityUntilItEnds) {
    fw::World w;
    Flight f(w, 0.3f, 1.0f);
    Input::KeyDown(Key::Space);
    gt::Frames(w, 1);
    f.RunWhile("PlayerRiseState");
    ASSERT_EQ(f.bird.State(), "PlayerGlideState");
    EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 1.5f);
    f.Data().FallSpeed = 12.5f;  // the tuning panel's fall speed
    f.Data().Apply_Tuning();
    gt::Frames(w, 2);
    ASSERT_EQ(f.bird.State(), "PlayerGlideState");
    EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 1.5f);
    EXPECT_FLOAT_EQ(f.Data().Cur_Fall_Speed, 1.5f);
    Input::KeyUp(Key::Space);
    f.RunWhile("PlayerGlideState");
    EXPECT_EQ(f.bird.State(), "PlayerFallState");
    EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 12.5f * 0.3f);  // the new fall speed, once the glide is over
}

TEST(Flight, ATapPressedAndLetGoWithinOneFrameFlapsOnce) {
    struct Case {
        const char* what;
        std::function<void(bool)> press;
    } cases[] = {
        {"space", [](bool down) { down ? Input::KeyDown(Key::Space) : Input::KeyUp(Key::Space); }},
        {"mouse",
         [](bool down) {
             Input::MouseButton(0, down, {900, 300});
         }},
        {"touch",
         [](bool down) {
             down ? Input::TouchDown(2, {900, 300}) : Input::TouchUp(2, {900, 300});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::World w;
        Flight f(w);
        // A fast tap, a trackpad's tap-to-click or a slow frame: both ends of the press come before one frame.
        c.press(true);
        // Input that only looked at whether the key is down when the frame runs would miss this
        // tap; the press has to be remembered until then.
        c.press(false);
        gt::Frames(w, 1);
        EXPECT_EQ(f.bird.State(), "PlayerRiseState");
        EXPECT_EQ(f.Flaps(), 1);
        // The release counts as well: the flap happens, but no glide request is left over to act
        // at the top.
        EXPECT_FALSE(f.Data().IsRise);
        EXPECT_FALSE(f.Data().IsGlide);
        f.RunWhile("PlayerRiseState");
        EXPECT_EQ(f.bird.State(), "PlayerFallState");  // over the top with nothing held
        gt::Frames(w, 10);
        EXPECT_EQ(f.Flaps(), 1);
    }
}

TEST(Flight, TheKeysOfTheSkillActionsDoNothing) {
    fw::World w;
    Flight f(w);
    // The bird owns both items, so a missing item cannot be the reason the keys do nothing.
    f.Data().Had_Item_孔明灯 = f.Data().Had_Item_离人泪 = true;
    for (Key k : {Key::P, Key::O}) {
        Input::KeyDown(k);
        gt::Frames(w, 3);
        Input::KeyUp(k);
        gt::Frames(w, 3);
    }
    EXPECT_EQ(f.bird.State(), "PlayerFallState");
    EXPECT_FALSE(f.Data().IsRise || f.Data().IsGlide);
    EXPECT_FALSE(f.Data().On_State_孔明灯 || f.Data().On_State_离人泪);
    EXPECT_EQ(f.Flaps(), 0);
}

TEST(Flight, ATapOnAHudButtonDoesNotFlapButSpaceUnderARestingPointerDoes) {
    fw::World w;
    Flight f(w);
    auto& canvas = w.Create("Canvas").AddComponent<fw::Canvas>();
    fw::EnsureUI(w);
    fw::SceneObject& buttonObj = w.Create("Button_Test", &canvas.GetTransform());
    buttonObj.AddComponent<fw::UIRect>().Place({0.5f, 0.5f}, {200, 200});
    buttonObj.AddComponent<fw::Image>().raycastTarget = true;
    int clicks = 0;
    buttonObj.AddComponent<fw::Button>().onClick.AddListener([&clicks] { ++clicks; });
    gt::Frames(w, 1);
    Vec2 centre{960, 540};

    Input::MouseButton(0, true, centre);
    gt::Frames(w, 1);
    Input::MouseButton(0, false, centre);
    gt::Frames(w, 30);  // also past the glide's hold time
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.Flaps(), 0);
    EXPECT_EQ(f.bird.State(), "PlayerFallState");

    // Held on the button past the glide's hold time: the press is the button's, so no glide either.
    Input::MouseButton(0, true, centre);
    gt::Frames(w, 24);  // 0.4 s
    EXPECT_FALSE(f.Data().IsGlide);
    EXPECT_FALSE(f.Data().IsRise);
    Input::MouseButton(0, false, centre);
    gt::Frames(w, 1);
    EXPECT_EQ(f.Flaps(), 0);

    // The pointer rests on the button while the space bar is pressed.
    Input::KeyDown(Key::Space);
    gt::Frames(w, 1);
    EXPECT_EQ(f.bird.State(), "PlayerRiseState");
    EXPECT_EQ(f.Flaps(), 1);
}

TEST(Flight, ASpaceTypedIntoATextFieldIsTheFieldsNotAFlap) {
    fw::World w;
    Flight f(w);
    fw::InputField& field = gt::FocusedField(w, "forwardSpeedInput");
    Input::KeyDown(Key::Space);
    Input::TextTyped(" ");
    gt::Frames(w, 24);  // held past the glide's hold time too
    Input::KeyUp(Key::Space);
    gt::Frames(w, 1);
    EXPECT_EQ(field.GetText(), " ");
    EXPECT_EQ(f.Flaps(), 0);
    EXPECT_FALSE(f.Data().IsGlide);
    EXPECT_EQ(f.bird.State(), "PlayerFallState");
    field.EndEdit();
    Input::KeyDown(Key::Space);
    gt::Frames(w, 1);
    EXPECT_EQ(f.Flaps(), 1);
}

TEST(Flight, DeathHangsThenPopsUpAndDropsStraightDown) {
    fw::World w;
    Flight f(w);
    f.bird.T().SetPosition({3, 1, 0});
    f.bird.rb->SetVelocity({5, 3});
    // The switch acts at once: flying has ended and the sound has played before any frame runs.
    f.bird.fsm->SwitchState<PlayerDeadState>();
    EXPECT_FALSE(f.gm->on_fly);
    EXPECT_EQ(gt::Plays(w, "燕叽-撞击后坠落"), 1);
    gt::Frames(w, 1);  // this frame's physics step still carried it; from its frame step on it hangs
    fw::Vec3 hung = f.bird.T().Position();
    // Thirteen frames on top of the first make 14 × 0.02 = 0.28 s. Both speeds must be exactly
    // zero in each of them, so gravity may not act either.
    for (int i = 1; i < 14; ++i) {  // to 0.28 s
        gt::Frames(w, 1);
        EXPECT_FLOAT_EQ(f.bird.rb->Velocity().x, 0);
        EXPECT_FLOAT_EQ(f.bird.rb->Velocity().y, 0);
    }
    EXPECT_FLOAT_EQ(f.bird.T().Position().x, hung.x);
    EXPECT_NEAR(f.bird.T().Position().y, hung.y, 0.1f);
    // The pop comes between 0.28 s and 0.32 s; checking on both sides pins the delay down to two
    // frames.
    gt::Frames(w, 2);  // 0.32 s: the pop
    EXPECT_FLOAT_EQ(f.bird.rb->GravityScale(), 2);
    EXPECT_GT(f.bird.rb->Velocity().y, 5);
    float vy = f.bird.rb->Velocity().y;
    for (int i = 0; i < 60; ++i) {
        gt::Frames(w, 1);
        // The speed must shrink in every single frame, as a second upward push would show up as a
        // rise.
        EXPECT_LT(f.bird.rb->Velocity().y, vy);  // only gravity from here on: one pop
        vy = f.bird.rb->Velocity().y;
    }
    EXPECT_FLOAT_EQ(f.bird.T().Position().x, hung.x);
    EXPECT_LT(vy, 0);
    EXPECT_EQ(f.bird.State(), "PlayerDeadState");
}

TEST(Flight, SkillsAreRefusedAfterDeath) {
    fw::World w;
    Flight f(w);
    f.bird.contacts->Player_Dead();
    // Skill 1 sets On_State_孔明灯 and skill 2 sets On_State_离人泪; neither flag may be set, even
    // before a frame runs.
    for (int skill : {1, 2}) f.bird.input->Skill_Trigger(skill);
    EXPECT_FALSE(f.Data().On_State_孔明灯);
    EXPECT_FALSE(f.Data().On_State_离人泪);
    // Leaves time for a stored request to start late, if one had been kept.
    gt::Frames(w, 5);
    EXPECT_EQ(f.bird.State(), "PlayerDeadState");
}

TEST(Flight, ASkillPressedInTheFrameOfDeathNeverStarts) {
    for (int skill : {1, 2}) {
        SCOPED_TRACE(skill);
        fw::World w;
        Flight f(w);
        gt::Frames(w, 1);
        // The button's press comes first, the obstacle later in the same frame.
        f.bird.input->Skill_Trigger(skill);
        f.bird.contacts->Player_Dead();
        // 60 frames are 1.2 s, well past the hang and the pop, so a request that merely waited for
        // them would show.
        gt::Frames(w, 60);
        EXPECT_EQ(f.bird.State(), "PlayerDeadState");
        EXPECT_FALSE(f.gm->on_fly);
        EXPECT_FALSE(f.bird.collider->Enabled());
        // It can no longer flap either.
        Input::KeyDown(Key::Space);
        gt::Frames(w, 2);
        EXPECT_EQ(f.bird.State(), "PlayerDeadState");
        EXPECT_EQ(f.Flaps(), 0);
    }
}

TEST(Flight, OneSkillAtATime) {
    fw::World w;
    Flight f(w);
    // Both buttons are shown by hand, so one found hidden later was hidden by using its skill.
    f.hud.ui->Komin_light_btn->SetActive(true);
    f.hud.ui->li_ren_lei_btn->SetActive(true);
    f.bird.input->Skill_Trigger(1);
    // The flag is set inside the call, but the state changes only in the next frame. That flag
    // alone can already refuse a second skill.
    EXPECT_TRUE(f.Data().On_State_孔明灯);
    EXPECT_FALSE(f.hud.ui->Komin_light_btn->ActiveSelf());  // used up
    gt::Frames(w, 1);
    EXPECT_EQ(f.bird.State(), "Player_Koming_Light_State");

    // The rampage button while the lantern runs: nothing, and the button stays.
    f.bird.input->Skill_Trigger(2);
    EXPECT_FALSE(f.Data().On_State_离人泪);
    EXPECT_TRUE(f.hud.ui->li_ren_lei_btn->ActiveSelf());
    gt::Frames(w, 1);
    EXPECT_EQ(f.bird.State(), "Player_Koming_Light_State");
}

TEST(Flight, ASkillRequestedOnTheLauncherStartsAfterTheHandover) {
    fw::World w;
    Flight f(w);
    f.bird.fsm->SwitchState<PlayerIdleState>();
    f.bird.input->Skill_Trigger(2);
    // The request neither starts nor expires while the bird is idle.
    gt::Frames(w, 5);
    EXPECT_EQ(f.bird.State(), "PlayerIdleState");
    f.gm->Awake_Player({2, 0, 0}, fw::Quat::Identity());
    // The handover switches to the rise without a frame; the skill still waiting then replaces it
    // in the next one.
    EXPECT_EQ(f.bird.State(), "PlayerRiseState");
    gt::Frames(w, 1);
    EXPECT_EQ(f.bird.State(), "Player_Li_Ren_Lei_State");
}

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/bird/Koming_light_control.h"
#include "tests/game/run/RunFixture.h"

using fw::Input;
using fw::Key;
using fw::Vec3;
using gt::ExpectNear;

namespace {

// The lantern as the run scene authors it: a sprite child and an animator with its swaying state.
Koming_light_control& LanternTemplate(fw::World& w) {
    fw::SceneObject& root = w.CreateTemplate("Koming_light");
    auto& k = root.AddComponent<Koming_light_control>();
    k.spirte = &w.Create("Lantern", &root.GetTransform()).AddComponent<fw::SpriteRenderer>();
    auto& an = root.AddComponent<fw::Animator>();
    an.AddState("konmin_light", true)
        .Key("Lantern", fw::AnimatedProperty::RotationZ, fw::AnimationCurve::Linear(0, -4, 1, 4));
    k.an = &an;
    return k;
}

// A bird falling in free flight at (10, 0.5) with the rig on it, followed by the rig, the run manager holding
// the lantern template, the HUD, the sounds and the measured view (17.78 × 10 units at size 5). The table's
// defaults stand: ForwardSpeed 5, FallSpeed 10, GlideFallSpeed 5; with a fall share of 0.3 the normal falling
// gravity (3) differs from the flight states' own (1) and from the glide's (1.5).
struct Skills {
    explicit Skills(fw::World& w) : world(w) {
        gt::Fresh();
        Input::SetScreenSize(1920, 1080);
        rig = gt::MakeRig(w, kStart);
        hud = gt::MakeHud(w);
        gt::AddAudio(w);
        bg = &gt::MakeBackground(w);
        bird = gt::MakeBird(w, true, kStart);
        Data().Fall_Speed_Precent = 0.3f;
        Data().Cur_Fall_Speed = 3;  // as the loadout leaves it: FallSpeed × 0.3
        gm = &gt::MakeManager(w, rig, bird.data);
        gm->koming_prefab = &LanternTemplate(w);
        gt::Fly<PlayerFallState>(w, bird);
        gm->Set_Camera_Follow_Target(&bird.T());
    }
    static constexpr Vec3 kStart{10, 0.5f, 0};

    PlayerDataController& Data() const { return *bird.data; }
    // Uses a skill through its HUD button and runs the frame after which the skill state starts.
    void Use(int skill) {
        bird.input->Skill_Trigger(skill);
        gt::Frames(world, 1);
    }
    int RunWhile(const char* state, int limit = 1000) {
        int n = 0;
        while (bird.State() == state && n < limit) {
            gt::Frames(world, 1);
            ++n;
        }
        return n;
    }
    Vec3 Direction() const { return Data().Modle->Right(); }
    int Whooshes() const { return gt::Plays(world, "通用-破风声"); }

    fw::World& world;
    gt::Rig rig;
    gt::Hud hud;
    BackGrpund_Manager* bg = nullptr;
    gt::Bird bird;
    Game_Manager* gm = nullptr;
};

}  // namespace

// --- lantern -----------------------------------------------------------------------------------------------

TEST(Lantern, FromAGlideItCarriesTheBirdLevelForItsDurationThenTheBirdFallsWithNormalGravity) {
    fw::World w;
    Skills s(w);
    PlayerDataController& d = s.Data();
    d.State_Duration_孔明灯 = 3;
    d.IsGlide = true;
    s.bird.fsm->SwitchState<PlayerGlideState>();
    gt::Frames(w, 5);  // gliding, sinking a little
    ASSERT_EQ(s.bird.State(), "PlayerGlideState");
    ASSERT_LT(s.bird.rb->Velocity().y, 0);

    s.Use(1);
    ASSERT_EQ(s.bird.State(), "Player_Koming_Light_State");
    // The glide's exit ran first: trails off, the normal gravity stored; then the lantern's zero gravity.
    EXPECT_FALSE(d.trail_glide_1->Emitting());
    EXPECT_FALSE(d.trail_glide_2->Emitting());
    EXPECT_FALSE(d.IsGlide);
    EXPECT_FLOAT_EQ(d.Cur_Fall_Speed, 3);
    EXPECT_FLOAT_EQ(s.bird.rb->GravityScale(), 0);
    EXPECT_FLOAT_EQ(s.bird.rb->Velocity().y, 0);
    Koming_light_control* lantern = d.konmin_item.Get();
    ASSERT_NE(lantern, nullptr);
    ExpectNear(lantern->GetTransform().Position(), s.bird.T().Position());  // made at the bird, not the origin

    gt::Frames(w, 1);  // the lantern's first frame: it hangs on the bird, swaying
    EXPECT_EQ(lantern->GetTransform().Parent(), &s.bird.T());
    ExpectNear(lantern->GetTransform().LocalPosition(), {});
    EXPECT_TRUE(lantern->an->IsInState("konmin_light"));

    float level = s.bird.T().Position().y;
    int frames = 1;
    while (s.bird.State() == "Player_Koming_Light_State" && frames < 400) {
        float x = s.bird.T().Position().x;
        gt::Frames(w, 1);
        ++frames;
        if (s.bird.State() != "Player_Koming_Light_State") break;
        EXPECT_FLOAT_EQ(s.bird.T().Position().y, level);
        EXPECT_NEAR(s.bird.T().Position().x - x, 5 * gt::kStep, 1e-4);
    }
    EXPECT_NEAR(frames * gt::kStep, 3, 0.021f);
    EXPECT_EQ(s.bird.State(), "PlayerFallState");
    EXPECT_FLOAT_EQ(s.bird.rb->GravityScale(), 3);
    EXPECT_FALSE(d.On_State_孔明灯);
    EXPECT_EQ(lantern->GetTransform().Parent(), nullptr);
    gt::Frames(w, 10);
    EXPECT_LT(s.bird.rb->Velocity().y, -1);

    // Another pick-up: a new lantern and the full duration again, while the old one still fades.
    s.Use(1);
    ASSERT_EQ(s.bird.State(), "Player_Koming_Light_State");
    EXPECT_NE(d.konmin_item.Get(), lantern);
    EXPECT_TRUE(fw::Ref<Koming_light_control>(lantern));
    EXPECT_EQ(s.RunWhile("Player_Koming_Light_State", 145), 145);
}

TEST(Lantern, HoweverItEndsTheLanternIsLeftWhereTheBirdWasAndFadesForTwoSeconds) {
    struct Case {
        const char* how;
        const char* next;
    } cases[] = {
        {"a press flaps", "PlayerRiseState"},
        {"an obstacle kills the bird", "PlayerDeadState"},
        {"the time runs out", "PlayerFallState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fw::World w;
        Skills s(w);
        PlayerDataController& d = s.Data();
        d.State_Duration_孔明灯 = c.next == std::string("PlayerFallState") ? 0.5f : 10;
        s.Use(1);
        gt::Frames(w, 10);
        fw::Ref<Koming_light_control> lantern = d.konmin_item;
        ASSERT_TRUE(lantern);
        ASSERT_EQ(lantern->GetTransform().Parent(), &s.bird.T());

        if (c.next == std::string("PlayerRiseState")) {
            Input::KeyDown(Key::Space);
            gt::Frames(w, 1);
            EXPECT_EQ(gt::Plays(w, "燕叽-拍打翅膀（羽）"), 1);
            EXPECT_NEAR(s.bird.rb->Velocity().y, 5, 1e-4);
        } else if (c.next == std::string("PlayerDeadState")) {
            fw::SceneObject& wall = w.Create("Wall");
            wall.SetTag("Obstacle");
            wall.GetTransform().SetPosition(s.bird.T().Position());
            s.bird.contacts->OnTriggerContact(wall.AddComponent<fw::BoxCollider2D>());
            EXPECT_TRUE(s.bird.contacts->ondead);
        } else {
            s.RunWhile("Player_Koming_Light_State");
        }
        ASSERT_EQ(s.bird.State(), c.next);
        EXPECT_FALSE(d.On_State_孔明灯);
        EXPECT_FLOAT_EQ(s.bird.rb->GravityScale(), 3);

        // Released one small step above where the bird was, and it stays there.
        Vec3 left = s.bird.T().Position() + Vec3{0, 2 * gt::kStep, 0};
        ASSERT_TRUE(lantern);
        EXPECT_EQ(lantern->GetTransform().Parent(), nullptr);
        ExpectNear(lantern->GetTransform().Position(), left);
        float alpha = lantern->spirte->GetColor().a;
        gt::Frames(w, 50);
        ASSERT_TRUE(lantern);
        ExpectNear(lantern->GetTransform().Position(), left);
        EXPECT_GT(fw::Distance(s.bird.T().Position(), left), 0.5f);
        EXPECT_LT(lantern->spirte->GetColor().a, alpha);
        EXPECT_GT(lantern->spirte->GetColor().a, 0);
        gt::Frames(w, 45);  // 1.9 s
        EXPECT_TRUE(lantern);
        gt::Frames(w, 8);
        EXPECT_FALSE(lantern);
    }
}

TEST(Lantern, WithoutItsTemplateTheBirdStillFliesLevelAndAnOlderLanternFadesUndisturbed) {
    fw::World w;
    Skills s(w);
    PlayerDataController& d = s.Data();
    d.State_Duration_孔明灯 = 0.2f;
    s.Use(1);
    s.RunWhile("Player_Koming_Light_State");
    fw::Ref<Koming_light_control> old = d.konmin_item;
    ASSERT_TRUE(old);
    Vec3 left = old->GetTransform().Position();

    s.gm->koming_prefab = nullptr;
    fw::Log::Clear();
    s.Use(1);
    ASSERT_EQ(s.bird.State(), "Player_Koming_Light_State");
    EXPECT_EQ(gt::LogCount("Player_Koming_Light_State: Game_Manager has no koming_prefab; no lantern is shown"), 1);
    EXPECT_FALSE(d.konmin_item);
    float level = s.bird.T().Position().y;
    s.RunWhile("Player_Koming_Light_State");
    EXPECT_FLOAT_EQ(s.bird.T().Position().y, level);
    EXPECT_EQ(s.bird.State(), "PlayerFallState");
    ASSERT_TRUE(old);
    ExpectNear(old->GetTransform().Position(), left);
    gt::Frames(w, 100);  // 2 s after it was released the first time
    EXPECT_FALSE(old);
}

// --- rampage -----------------------------------------------------------------------------------------------

TEST(Rampage, TheBirdTravelsAtFiveTimesTheCurrentFlightSpeedWithoutGravity) {
    for (uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        fw::World w;
        Skills s(w);
        s.Data().State_Duration_离人泪 = 100;
        fw::Random::Seed(seed);
        s.Use(2);
        ASSERT_EQ(s.bird.State(), "Player_Li_Ren_Lei_State");
        EXPECT_FALSE(s.gm->on_fly);
        EXPECT_TRUE(s.gm->stop_follow);
        EXPECT_TRUE(s.bird.contacts->Can_Hit);
        EXPECT_FLOAT_EQ(s.bird.rb->GravityScale(), 0);
        gt::Frames(w, 1);
        EXPECT_NEAR(s.bird.rb->Velocity().Length(), 25, 1e-3);
        EXPECT_NEAR(s.Direction().Length(), 1, 1e-4);
        EXPECT_NEAR(s.Direction().z, 0, 1e-6);
        // The controller's value, not the copy the states took when they were built.
        s.Data().ForwardSpeed = 6;
        gt::Frames(w, 1);
        EXPECT_NEAR(s.bird.rb->Velocity().Length(), 30, 1e-3);
    }
}

TEST(Rampage, AForwardSpeedTooLargeForTheBodyIsRefusedInOneLineWithItsCount) {
    fw::World w;
    Skills s(w);
    s.Data().State_Duration_离人泪 = 2;
    fw::Random::Seed(4);
    s.Use(2);
    gt::Frames(w, 1);
    fw::Log::Clear();
    s.Data().ForwardSpeed = 3.4e38f;  // five times that is no longer a float
    s.RunWhile("Player_Li_Ren_Lei_State");
    // The body kept its velocity every step, and the log says so once, with the count of the steps.
    size_t lines = 0;
    unsigned long long refusals = 0;
    for (const fw::LogLine& l : fw::Log::Lines())
        if (l.text.find("refused a non-finite velocity") != std::string::npos) {
            ++lines;
            refusals += l.count;
        }
    EXPECT_EQ(lines, 1u);
    EXPECT_GE(refusals, 95u);  // two seconds of 0.02 s steps
    EXPECT_LT(fw::Log::Lines().size(), 5u);
}

TEST(Rampage, BeyondAnEdgeOfTheViewEveryStepTurnsTheBirdBackOrAlongIt) {
    // The rig stands at (10, 0.5): the view reaches 8.89 either side of its x and 5 above and below its y, and
    // the bird (a collider of radius 0.3, nothing drawn) turns before its next step would carry it across.
    struct Case {
        const char* edge;
        Vec3 at;
        bool ok(Vec3 d) const {
            bool left = d.x >= -1e-5f, right = d.x <= 1e-5f, top = d.y <= 1e-5f, bottom = d.y >= -1e-5f;
            switch (edge[0]) {
                case 'l':
                    return left;
                case 'r':
                    return right;
                case 't':
                    return top && (edge[3] != '-' || left);  // the top-left corner turns away from both edges
                default:
                    return bottom;
            }
        }
    } cases[] = {
        {"left", {0.5f, 0, 0}},
        {"right", {19.5f, 0, 0}},
        {"top", {10, 5.9f, 0}},
        {"bottom", {10, -4.9f, 0}},      // inside the world's ±5, but below the view
        {"top, far above", {10, 8, 0}},  // where the screen check would kill, were it on
        {"top-left corner", {0.5f, 5.9f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        fw::World w;
        Skills s(w);
        s.Data().State_Duration_离人泪 = 100;
        s.Use(2);
        gt::Frames(w, 1);
        Vec3 previous = s.Direction();
        for (int i = 0; i < 40; ++i) {
            s.bird.T().SetPosition(c.at);
            gt::Frames(w, 1);
            Vec3 d = s.Direction();
            EXPECT_TRUE(c.ok(d)) << i << ": " << d.x << ", " << d.y;
            EXPECT_NEAR(d.Length(), 1, 1e-4);
            EXPECT_GT(fw::Distance(d, previous), 1e-6f) << "a new direction every step beyond the edge";
            previous = d;
        }
        // Inside the view the direction holds.
        s.bird.T().SetPosition({10, 0, 0});
        gt::Frames(w, 1);
        Vec3 held = s.Direction();
        gt::Frames(w, 3);
        ExpectNear(s.Direction(), held);
        EXPECT_FALSE(s.bird.contacts->ondead);
        ExpectNear(s.rig.root->Position(), Skills::kStart);
    }
}

TEST(Rampage, TheDrawnBirdStaysInsideTheViewWhereverTheRigStands) {
    // The bird's picture at its shipped size (240 × 200 pixels at 200 a unit); the rig off the world's middle,
    // above it and below it, as a run leaves it.
    for (float rigY : {0.5f, 1.8f, -1.3f}) {
        for (uint64_t seed : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << "rig y " << rigY << ", seed " << seed);
            fw::World w;
            Skills s(w);
            s.rig.root->SetPosition({10, rigY, 0});
            fw::Sprite picture;
            picture.sizePixels = {240, 200};
            picture.pixelsPerUnit = 200;
            auto& drawn = s.Data().Modle->Owner().AddComponent<fw::SpriteRenderer>(picture);
            s.Data().State_Duration_离人泪 = 8;
            fw::Random::Seed(seed);
            s.Use(2);
            float worst = -1e9f;
            for (int frame = 0; frame < 420 && s.bird.State() == "Player_Li_Ren_Lei_State"; ++frame) {
                gt::Frames(w, 1, 1.0f / 60);
                // The picture where it is drawn: its box moved from the step's pose to the drawn one.
                fw::Rect b = drawn.Bounds();
                Vec3 shift = s.bird.T().DrawnPosition() - s.bird.T().Position();
                Vec3 view = s.rig.root->DrawnPosition();
                float out = std::max({view.x - 8.8889f - (b.x + shift.x), b.XMax() + shift.x - (view.x + 8.8889f),
                                      view.y - 5 - (b.y + shift.y), b.YMax() + shift.y - (view.y + 5)});
                worst = std::max(worst, out);
                ASSERT_LE(out, 1e-3f) << "frame " << frame << " at " << s.bird.T().Position().x << ", "
                                      << s.bird.T().Position().y << " drawn shift " << shift.x << ", " << shift.y;
            }
            EXPECT_GT(worst, -0.3f) << "the bird reached the edges";
        }
    }
}

TEST(Rampage, InItsLastSecondTheBirdIsDrawnStraightToTheRigThenFallsFromThere) {
    fw::World w;
    Skills s(w);
    PlayerDataController& d = s.Data();
    d.State_Duration_离人泪 = 2.01f;
    fw::Random::Seed(11);
    s.Use(2);
    std::vector<Vec3> path;
    while (s.bird.State() == "Player_Li_Ren_Lei_State" && path.size() < 200) {
        gt::Frames(w, 1);
        path.push_back(s.bird.T().Position());
        ExpectNear(s.rig.root->Position(), Skills::kStart);  // the rig stays where it was
    }
    ASSERT_EQ(path.size(), 101u);  // 2.01 s of 0.02 s frames, the last one switching to fall
    EXPECT_EQ(s.bird.State(), "PlayerFallState");

    // From the 51st frame on (0.99 s left) the bird moves on the straight line to the rig by equal steps.
    Vec3 rig = Skills::kStart;
    Vec3 first = path[50];
    float step = fw::Distance(first, rig) * gt::kStep / 0.99f;
    EXPECT_GT(fw::Distance(path[49], first), 0.2f);  // still rampaging in the frame before
    for (size_t k = 50; k + 1 < path.size(); ++k) {
        Vec3 toRig = rig - first;
        Vec3 along = path[k] - first;
        EXPECT_NEAR(along.x * toRig.y - along.y * toRig.x, 0, 1e-3) << k;  // on the line
        // The last frame has only 0.01 s left to go.
        float expected = k + 2 < path.size() ? step : step / 2;
        EXPECT_NEAR(fw::Distance(path[k], path[k + 1]), expected, 2e-3f) << k;
    }

    // Falls from the rig's position with gravity 1 (not the normal falling gravity) and no speed.
    ExpectNear(path.back(), rig);
    EXPECT_FLOAT_EQ(s.bird.rb->GravityScale(), 1);
    EXPECT_FLOAT_EQ(s.bird.rb->Velocity().x, 0);
    EXPECT_FLOAT_EQ(s.bird.rb->Velocity().y, 0);
    ExpectNear(s.Direction(), {1, 0, 0});
    EXPECT_TRUE(s.gm->on_fly);
    EXPECT_FALSE(s.gm->stop_follow);
    EXPECT_FALSE(s.bird.contacts->Can_Hit);
    EXPECT_FALSE(d.On_State_离人泪);

    // The horizontal speed returns with the next physics step, and the rig follows the bird again.
    gt::Frames(w, 1);
    EXPECT_FLOAT_EQ(s.bird.rb->Velocity().x, 5);
    EXPECT_LT(s.bird.rb->Velocity().y, 0);
    EXPECT_NEAR(s.rig.root->Position().x, s.bird.T().Position().x, 1e-4);
    EXPECT_GT(s.rig.root->Position().x, rig.x);
}

TEST(Rampage, ASkillOfOneSecondOrLessIsAllReturn) {
    struct Case {
        float duration;
        size_t frames;
        int whooshes;
    } cases[] = {{0.99f, 50, 1}, {0.49f, 25, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        fw::World w;
        Skills s(w);
        s.Data().State_Duration_离人泪 = c.duration;
        s.bird.T().SetPosition({14, 2, 0});
        s.Use(2);
        std::vector<float> toRig;
        while (s.bird.State() == "Player_Li_Ren_Lei_State" && toRig.size() < 100) {
            gt::Frames(w, 1);
            toRig.push_back(fw::Distance(s.bird.T().Position(), Skills::kStart));
        }
        ASSERT_EQ(toRig.size(), c.frames);
        EXPECT_NEAR(toRig.back(), 0, 1e-4);
        // Drawn in from the first frame on: the distance shrinks by the same amount every frame.
        if (c.frames > 1) {
            float step = toRig[0] * gt::kStep / (c.duration - gt::kStep);
            for (size_t k = 0; k + 2 < toRig.size(); ++k) EXPECT_NEAR(toRig[k] - toRig[k + 1], step, 1e-3) << k;
            EXPECT_NEAR(toRig[toRig.size() - 2], step / 2, 1e-3);  // the last frame had 0.01 s left
        }
        EXPECT_EQ(s.Whooshes(), c.whooshes);
        EXPECT_EQ(s.bird.State(), "PlayerFallState");
    }
}

TEST(Rampage, TheFirstUseWhooshesAtOnceAndASecondWaitsForWhatWasLeftOfItsTimer) {
    fw::World w;
    Skills s(w);
    s.Data().State_Duration_离人泪 = 2.49f;
    auto whooshFrames = [&s, &w] {
        std::vector<int> at;
        int frame = 0, heard = s.Whooshes();
        while (s.bird.State() == "Player_Li_Ren_Lei_State" && frame < 200) {
            gt::Frames(w, 1);
            ++frame;
            if (s.Whooshes() > heard) at.push_back(frame);
            heard = s.Whooshes();
        }
        return std::pair(at, frame);
    };
    s.Use(2);
    auto [first, length] = whooshFrames();
    ASSERT_EQ(length, 125);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], 1);
    EXPECT_NEAR(first[1] - first[0], 50, 1);
    EXPECT_NEAR(first[2] - first[1], 50, 1);

    gt::Frames(w, 10);  // falling: the timer does not run outside the skill
    s.Use(2);
    auto [second, length2] = whooshFrames();
    ASSERT_FALSE(second.empty());
    // Frames 1 to 124 counted the timer down; the last whoosh left it at 1 minus what came after.
    int left = 50 - (124 - first[2]);
    EXPECT_GT(left, 1);
    EXPECT_NEAR(second[0], left, 1);
}

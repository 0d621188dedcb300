/*
 * Drives the settings, main menu and bird tuning panels through clicks, slider values and typed
 * text, then checks the time scale, volumes, active scene, sounds and bird data that result. The
 * first group of helpers builds a settings panel, either straight into a test's world or through a
 * scene builder, and finds it again after a load. Tuning does the same job for the tuning panel
 * and types into its fields. Tests call gt::Fresh before they create a World. Some effects are
 * checked straight after the call that causes them, while others, such as a scene change, are
 * checked only after a frame has run.
 */
#include "engine/scene/Text.h"
#include <functional>

#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "game/run/Temp_Data.h"
#include "game/ui/MenuPanels.h"
#include "tests/game/run/RunFixture.h"

namespace {

fw::Button& NewButton(fw::World& w, const char* name, fw::Transform* parent) {
    return w.Create(name, parent).AddComponent<fw::Button>();
}

// The settings panel as both scenes author it: hidden, two sliders and two buttons.
SettingPanel& MakeSettings(fw::World& w) {
    fw::SceneObject& o = w.Create("SettingPanel");
    auto& sp = o.AddComponent<SettingPanel>();
    sp.Slider_BGM = &w.Create("Slider_BGM", &o.GetTransform()).AddComponent<fw::Slider>();
    sp.Slider_VFX = &w.Create("Slider_VFX", &o.GetTransform()).AddComponent<fw::Slider>();
    sp.Button_返回游戏 = &NewButton(w, "Button_返回游戏", &o.GetTransform());
    sp.Button_回主菜单 = &NewButton(w, "Button_回主菜单", &o.GetTransform());
    // Hidden last, once the sliders and buttons are wired, so that a test's SetActive(true) is a
    // real change from hidden to shown. That change is what the tests expect to stop the time.
    o.SetActive(false);
    return sp;
}

// A scene with what carries the volumes: Temp_Data, the audio manager and the settings panel.
void BuildScene(fw::World& w) {
    // Nothing in this builder sets a volume, so when a scene built by it shows a changed one after
    // a load, the value was carried over from the scene before.
    w.Create("Temp_Data").AddComponent<Temp_Data>();
    gt::AddAudio(w);
    MakeSettings(w);
}

// The scene's settings panel, shown or not.
SettingPanel& Settings() {
    // Looked up afresh on each call, because a scene load brings a new panel and a kept reference
    // would still mean the old one. The search has to include inactive objects since the panel
    // starts hidden. The result is dereferenced unchecked, so the current world must hold a
    // SettingPanel.
    return *fw::World::Current().FindIncludingInactive("SettingPanel")->GetComponent<SettingPanel>();
}

}  // namespace

TEST(SettingPanel, ShownMeansPausedForTheFlyingBirdAndItsInput) {
    gt::Fresh();
    fw::World w;
    gt::Rig rig = gt::MakeRig(w);
    gt::MakeHud(w);
    Audio_Manager& audio = gt::AddAudio(w);
    gt::Bird bird = gt::MakeBird(w, true, {2, 0, 0});
    gt::MakeManager(w, rig, bird.data);
    SettingPanel& sp = MakeSettings(w);
    gt::Fly<PlayerFallState>(w, bird);
    gt::Frames(w, 3);
    // Different from the effects volume, which is expected to be 1 below, so a slider showing the
    // other source's volume would be noticed.
    audio.Bgm_Audio_source->SetVolume(0.4f);
    auto flaps = [&] { return gt::Plays(w, "燕叽-拍打翅膀（羽）"); };

    sp.Owner().SetActive(true);
    // No frame has run since SetActive, so the pause has to come from showing the panel itself.
    EXPECT_FLOAT_EQ(w.TimeScale(), 0);
    gt::Frames(w, 1);
    // The sliders show the sources' volumes without sounding the click.
    EXPECT_FLOAT_EQ(sp.Slider_BGM->Value(), 0.4f);
    EXPECT_FLOAT_EQ(sp.Slider_VFX->Value(), 1);
    EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 0);
    // Time and position are noted once the pause is in force. The eleven frames that follow must
    // add nothing to either, which is why the time is compared as a double with no wider
    // tolerance.
    double paused = w.GameTime();
    fw::Vec3 hung = bird.T().Position();
    // The space bar does nothing to the bird while paused.
    fw::Input::KeyDown(fw::Key::Space);
    gt::Frames(w, 10);
    // Released while still paused, so that the KeyDown after the resume is a fresh press and not a
    // key that was held all along.
    fw::Input::KeyUp(fw::Key::Space);
    gt::Frames(w, 1);
    EXPECT_DOUBLE_EQ(w.GameTime(), paused);
    gt::ExpectNear(bird.T().Position(), hung);
    EXPECT_EQ(bird.State(), "PlayerFallState");
    // The state alone would not show a press that was remembered for later; a flag left set would.
    EXPECT_FALSE(bird.data->IsRise || bird.data->IsGlide);
    EXPECT_EQ(flaps(), 0);

    sp.Button_返回游戏->Click();
    EXPECT_FALSE(sp.Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(w.TimeScale(), 1);
    // Opening the panel played nothing, so this single click sound belongs to the button.
    EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 1);
    gt::Frames(w, 1);
    EXPECT_GT(w.GameTime(), paused);
    EXPECT_LT(bird.T().Position().y, hung.y);  // falling again
    fw::Input::KeyDown(fw::Key::Space);
    gt::Frames(w, 1);
    EXPECT_EQ(bird.State(), "PlayerRiseState");
    // Counted from the start of the test: the press during the pause added none, and the one after
    // it added one.
    EXPECT_EQ(flaps(), 1);
}

TEST(SettingPanel, BackToTheMenuLoadsItRunning) {
    gt::Fresh();
    fw::World w;
    w.RegisterScene("Test_Game", BuildScene);
    w.RegisterScene("MainMenu", BuildScene);
    w.LoadSceneNow("Test_Game");
    gt::Frames(w, 1);
    Settings().Owner().SetActive(true);
    gt::Frames(w, 1);
    // Without a pause in force here, the time scale of 1 at the end would prove nothing.
    ASSERT_FLOAT_EQ(w.TimeScale(), 0);
    Settings().Button_回主菜单->Click();
    // The click is followed by a frame before the scene name is read, as the load is not expected
    // to be complete when Click returns.
    gt::Frames(w, 1);
    EXPECT_EQ(w.ActiveSceneName(), "MainMenu");
    EXPECT_FLOAT_EQ(w.TimeScale(), 1);
}

TEST(SettingPanel, VolumesSetOnItHoldInTheNextScene) {
    gt::Fresh();
    fw::World w;
    w.RegisterScene("MainMenu", BuildScene);
    w.RegisterScene("Test_Game", BuildScene);
    w.LoadSceneNow("MainMenu");
    gt::Frames(w, 1);
    Settings().Owner().SetActive(true);
    gt::Frames(w, 1);
    // The two volumes differ from each other, so writing one slider's value to the other's place
    // would fail the checks below.
    Settings().Slider_BGM->SetValue(0.3f);
    Settings().Slider_VFX->SetValue(0.6f);
    // One click sound for each SetValue, in contrast to opening the panel, which sets the sliders
    // silently.
    EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 2);
    EXPECT_FLOAT_EQ(Audio_Manager::Instance->Bgm_Audio_source->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(Temp_Data::Instance->bgm_volum, 0.3f);
    EXPECT_FLOAT_EQ(Temp_Data::Instance->sfx_volum, 0.6f);

    w.LoadScene("Test_Game");
    gt::Frames(w, 2);
    // An assertion, because if the load had not happened the old scene's manager would still hold
    // 0.3 and 0.6 and the checks below would pass for the wrong reason.
    ASSERT_EQ(w.ActiveSceneName(), "Test_Game");
    EXPECT_FLOAT_EQ(Audio_Manager::Instance->Bgm_Audio_source->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(Audio_Manager::Instance->Sxf_Audio_source->Volume(), 0.6f);
    // The panel of the new scene opens on the carried volumes.
    Settings().Owner().SetActive(true);
    gt::Frames(w, 1);
    EXPECT_FLOAT_EQ(Settings().Slider_BGM->Value(), 0.3f);
}

TEST(MainMenuPanel, ButtonsStartQuitAndOpenTheSettings) {
    gt::Fresh();
    fw::World w;
    bool runStarted = false;
    w.RegisterScene("Test_Game", [&runStarted](fw::World&) { runStarted = true; });
    w.RegisterScene("MainMenu", [](fw::World& world) {
        gt::AddAudio(world);
        auto& menu = world.Create("MainMenuPanel").AddComponent<MainMenuPanel>();
        menu.Button_Start = &NewButton(world, "Button_Start", &menu.GetTransform());
        menu.Button_Quit = &NewButton(world, "Button_Quit", &menu.GetTransform());
        menu.Button_Setting = &NewButton(world, "Button_Setting", &menu.GetTransform());
        menu.SettingPanel = &MakeSettings(world).Owner();
    });
    w.LoadSceneNow("MainMenu");
    gt::Frames(w, 1);
    auto* menu = w.FindObjectOfType<MainMenuPanel>();

    menu->Button_Setting->Click();
    EXPECT_TRUE(menu->SettingPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(w.TimeScale(), 0);
    gt::Frames(w, 1);
    Settings().Button_返回游戏->Click();
    EXPECT_FLOAT_EQ(w.TimeScale(), 1);

    // Quitting only raises a request on the world, so the test can go on to press Start in the
    // same scene.
    menu->Button_Quit->Click();
    EXPECT_TRUE(w.QuitRequested());
    menu->Button_Start->Click();
    // Setting, 返回游戏, Quit and Start make four. They are counted before the frame that changes the
    // scene.
    EXPECT_EQ(gt::Plays(w, "UI-按钮通用"), 4);
    gt::Frames(w, 1);
    EXPECT_TRUE(runStarted);
    EXPECT_EQ(w.ActiveSceneName(), "Test_Game");
}

namespace {

// The tuning panel with its five fields, or without the ones named in `absent`.
struct Tuning {
    explicit Tuning(fw::World& w, std::string_view absent = "") {
        bird = gt::MakeBird(w);
        fw::SceneObject& o = w.Create("PlayerDataSettings");
        panel = &o.AddComponent<PlayerDataSettings>();
        panel->player = bird.data;
        auto field = [&](fw::Ref<fw::InputField>& f, const char* name) {
            // A field is left out when its name occurs anywhere in `absent`, so one string can
            // list several. The match is case-sensitive: "glideForwardSpeedInput" does not also
            // drop forwardSpeedInput, because of its capital F.
            if (absent.find(name) == std::string_view::npos)
                f = &w.Create(name, &o.GetTransform()).AddComponent<fw::InputField>();
        };
        field(panel->forwardSpeedInput, "forwardSpeedInput");
        field(panel->riseForceInput, "riseForceInput");
        field(panel->fallSpeedInput, "fallSpeedInput");
        field(panel->glideDurationInput, "glideDurationInput");
        field(panel->glideForwardSpeedInput, "glideForwardSpeedInput");
    }
    static void Edit(fw::InputField& f, std::string_view typed) {
        // Cleared first, so the field ends up with just the typed text and not the value it was
        // showing. Callers check the bird's data as soon as this returns, without running a frame.
        f.SetText("");
        f.BeginEdit();
        f.Type(typed);
        f.EndEdit();
    }
    gt::Bird bird;
    PlayerDataSettings* panel = nullptr;
};

}  // namespace

TEST(PlayerDataSettings, FieldsShowTheValuesAndTakeWhatParses) {
    gt::Fresh();
    fw::World w;
    Tuning t(w);
    t.bird.data->GlideDuration = 2.5f;
    // Called after GlideDuration is changed, so the field must show 2.5. The tests here fill the
    // fields this way before their first edit.
    t.panel->InitData();
    EXPECT_EQ(t.panel->forwardSpeedInput->GetText(), "5");
    EXPECT_EQ(t.panel->riseForceInput->GetText(), "5");
    EXPECT_EQ(t.panel->fallSpeedInput->GetText(), "10");
    EXPECT_EQ(t.panel->glideDurationInput->GetText(), "2.5");
    EXPECT_EQ(t.panel->glideForwardSpeedInput->GetText(), "8");

    // Each field takes a number within its range, ends included, and refuses anything else alike: a finite but
    // absurd number as much as letters.
    const PlayerDataController& d = *t.bird.data;
    // The rows run in order on one bird, so a refused edit is expected to leave what the last
    // accepted one set. For example, "20" gives 20, "-20" gives -20, and "-21" is out of range and
    // leaves -20. New rows must fit the value reached at their place.
    struct Case {
        fw::InputField* field;
        const float* value;
        const char* typed;
        float after;  // the field's value after the edit
    } cases[] = {
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "7.5", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "abc", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "NaN", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "Infinity", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "-inf", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "7.5.1", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "6kg", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "3.4e38", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "20.001", 7.5f},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "-3", -3},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "0", 0},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, " 4 ", 4},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "20", 20},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "-20", -20},
        {t.panel->forwardSpeedInput.Get(), &d.ForwardSpeed, "-21", -20},
        {t.panel->riseForceInput.Get(), &d.RiseForce, "8e37", 5},
        {t.panel->riseForceInput.Get(), &d.RiseForce, "19.5", 19.5f},
        {t.panel->fallSpeedInput.Get(), &d.FallSpeed, "1e30", 10},
        {t.panel->fallSpeedInput.Get(), &d.FallSpeed, "3.4e38", 10},
        {t.panel->fallSpeedInput.Get(), &d.FallSpeed, "50", 50},
        {t.panel->fallSpeedInput.Get(), &d.FallSpeed, "-50.5", 50},
        {t.panel->glideDurationInput.Get(), &d.GlideDuration, "30", 30},
        {t.panel->glideDurationInput.Get(), &d.GlideDuration, "-0.5", 30},
        {t.panel->glideDurationInput.Get(), &d.GlideDuration, "0", 0},
        {t.panel->glideForwardSpeedInput.Get(), &d.GlideForwardSpeed, "1e6", 8},
        {t.panel->glideForwardSpeedInput.Get(), &d.GlideForwardSpeed, "-12.25", -12.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->Owner().Name() + " '" + c.typed + "'");
        Tuning::Edit(*c.field, c.typed);
        EXPECT_FLOAT_EQ(*c.value, c.after);
        EXPECT_EQ(c.field->GetText(), c.typed);  // left as typed
    }
    // Edits to the other fields came after 19.5 was taken, and none of them may disturb it.
    EXPECT_FLOAT_EQ(d.RiseForce, 19.5f);
}

TEST(PlayerDataSettings, AFieldTakesAFewDozenCharactersAndTypingOnChangesNothing) {
    gt::Fresh();
    fw::World w;
    Tuning t(w);
    t.panel->InitData();
    fw::InputField& f = *t.panel->forwardSpeedInput;
    Tuning::Edit(f, "6" + std::string(1'000'000, '0'));
    // The limit counts the leading 6, so kTextLimit - 1 zeros remain of the million typed.
    EXPECT_EQ(f.GetText(), "6" + std::string(PlayerDataSettings::kTextLimit - 1, '0'));
    EXPECT_FLOAT_EQ(t.bird.data->ForwardSpeed, 5);  // far beyond the range: refused
    // Every value a range holds fits, and shows again as it was taken.
    Tuning::Edit(f, "-0.000012345678");
    EXPECT_FLOAT_EQ(t.bird.data->ForwardSpeed, -0.000012345678f);
    // Sync replaces the typed text with one made from the stored value. The comparison after it is
    // exact, so a text rounded to fewer digits, such as -0.000012, would fail.
    t.panel->Sync();
    EXPECT_EQ(fw::ParseFloat(f.GetText()), -0.000012345678f);
}

TEST(PlayerDataSettings, EachFieldWritesItsOwnValueAndAnAbsentOneIsSkipped) {
    gt::Fresh();
    fw::World w;
    // The panel's riseForceInput stays unset, and both InitData and the edits of the other four
    // fields have to cope with that.
    Tuning t(w, "riseForceInput");
    t.panel->InitData();
    Tuning::Edit(*t.panel->forwardSpeedInput, "6");
    Tuning::Edit(*t.panel->fallSpeedInput, "12");
    Tuning::Edit(*t.panel->glideDurationInput, "1.25");
    Tuning::Edit(*t.panel->glideForwardSpeedInput, "9");
    const PlayerDataController& d = *t.bird.data;
    EXPECT_FLOAT_EQ(d.ForwardSpeed, 6);
    EXPECT_FLOAT_EQ(d.RiseForce, 5);
    EXPECT_FLOAT_EQ(d.FallSpeed, 12);
    EXPECT_FLOAT_EQ(d.GlideDuration, 1.25f);
    EXPECT_FLOAT_EQ(d.GlideForwardSpeed, 9);
    // No field of the panel is for this value, so it must keep its 5 although the fall speed and
    // the glide's forward speed were both edited.
    EXPECT_FLOAT_EQ(d.GlideFallSpeed, 5);
}

TEST(PlayerDataSettings, AnEditThatEndsTakesEffectOnTheFlyingBirdAtOnce) {
    // Fields are named by pointer to member because each case builds its own world and panel, so
    // there is no field object to point at when the table is made.
    struct Case {
        fw::Ref<fw::InputField> PlayerDataSettings::*field;
        const char* typed;
        std::function<void(fw::World&, gt::Bird&)> check;
    } cases[] = {
        {&PlayerDataSettings::forwardSpeedInput, "7.5",
         [](fw::World& w, gt::Bird& b) {
             gt::Frames(w, 1);
             EXPECT_FLOAT_EQ(b.rb->Velocity().x, 7.5f);
         }},
        {&PlayerDataSettings::riseForceInput, "6.5",
         [](fw::World& w, gt::Bird& b) {
             b.data->IsRise = true;
             gt::Frames(w, 1);
             EXPECT_NEAR(b.rb->Velocity().y, 6.5f, 1e-4);  // the flap's impulse on a body of mass 1
         }},
        {&PlayerDataSettings::fallSpeedInput, "20",
         [](fw::World&, gt::Bird& b) {
             // Checked without running a frame: ending the edit has to change the gravity of a
             // bird that is already falling, not wait for its next fall.
             EXPECT_FLOAT_EQ(b.rb->GravityScale(), 2);  // 20 × 0.1, falling now
             EXPECT_FLOAT_EQ(b.data->Cur_Fall_Speed, 2);
         }},
        {&PlayerDataSettings::glideDurationInput, "0.3",
         [](fw::World& w, gt::Bird& b) {
             b.fsm->SwitchState<PlayerGlideState>();
             b.data->IsGlide = true;
             // The end of the glide is bracketed, not pinned to one frame: still gliding after 14
             // frames and falling after 16, so the change comes on the 15th or 16th.
             gt::Frames(w, 14);
             EXPECT_EQ(b.State(), "PlayerGlideState");
             gt::Frames(w, 2);
             EXPECT_EQ(b.State(), "PlayerFallState");  // held, but 0.3 s is all a glide lasts now
         }},
        {&PlayerDataSettings::glideForwardSpeedInput, "11",
         [](fw::World& w, gt::Bird& b) {
             b.fsm->SwitchState<PlayerGlideState>();
             b.data->IsGlide = true;
             gt::Frames(w, 1);
             // Taken and kept, but no flight rule reads it: the glide goes on at the forward speed.
             EXPECT_FLOAT_EQ(b.data->GlideForwardSpeed, 11);
             EXPECT_FLOAT_EQ(b.fsm->GetState<PlayerGlideState>()->GlideForwardSpeed(), 11);
             EXPECT_FLOAT_EQ(b.rb->Velocity().x, b.data->ForwardSpeed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gt::Fresh();
        fw::World w;
        Tuning t(w);
        // The bird is in flight before the panel is filled and edited, so each check shows a
        // change reaching a state that had already been entered.
        gt::Fly<PlayerFallState>(w, t.bird);
        gt::Frames(w, 2);
        t.panel->InitData();
        // The inner part picks this case's Ref out of the new panel, and the outer star reaches
        // the input field it refers to.
        Tuning::Edit(*(t.panel->*c.field), c.typed);
        c.check(w, t.bird);
    }
}

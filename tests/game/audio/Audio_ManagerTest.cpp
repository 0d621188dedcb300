/*
 * Drives an Audio_Manager inside scenes built in code and checks what its sources were asked to
 * play. Register stores a builder in the world, Start loads the scene and runs the one frame that
 * sets volumes and starts the music, and the tests then call the manager and step time in fixed
 * frames. Results are read from the world's record of plays, from the sources' own state and from
 * the manager's public countdown fields. Audio_Manager::Instance and Temp_Data::Instance are
 * statics, so the tests share them, and a manager reference taken before a scene load must not be
 * used for the new scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Random.h"
#include "engine/ui/Slider.h"
#include "game/audio/Audio_Manager.h"
#include "game/run/Temp_Data.h"

using namespace fw;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Makes a silent mono clip, since the tests look only at names, lengths and counts. At 1000
// samples a second, 0.1 s gives 100 samples; rounding keeps a float product just under a whole
// number from losing one.
AudioClipRef Clip(std::string name, float seconds) {
    const int rate = 1000;
    std::vector<float> s(size_t(std::lround(seconds * rate)), 0.0f);
    return AudioClip::FromFloat(std::move(name), 1, rate, std::move(s));
}

// The entries are chosen for lookup edge cases: 角色 has two lists so that a search stopping at the
// first one shows, "无声" has no clip, "UI_确定" carries an underscore for the prefix form, and 其它 has
// no list at all.
std::shared_ptr<Audio_Data_Table> Table() {
    auto t = std::make_shared<Audio_Data_Table>();
    t->Audio_item_Tabl = {
        {Audio_Type::UI, {{"UI-按钮通用", Clip("click", 0.1f)}, {"UI_确定", Clip("ok", 0.1f)}}},
        {Audio_Type::角色, {{"燕叽-拍打翅膀（木）", Clip("knock", 0.2f)}, {"无声", nullptr}}},
        {Audio_Type::角色, {{"第二张表", Clip("second", 0.2f)}}},
        {Audio_Type::BGM, {{"boss2", Clip("boss2", 6.0f)}}},
    };
    t->Cat_list = {{"cat", Clip("cat", 0.3f)}};
    return t;
}

// Tests fill this by position, as in {true, 0.3f, 0.6f, false}, so reordering the fields silently
// changes what those cases mean.
struct SceneSetup {
    bool withTemp = false;
    float tempBgm = 1, tempSfx = 1;
    bool stopBgm = false;
    float musicSeconds = 10;
};

// A scene like the game's: the manager with its three sources, and a Temp_Data when asked.
void Register(World& w, const SceneSetup& s) {
    auto table = Table();
    // Both captures are copies because the world keeps the builder and runs it again at each load,
    // when the caller's SceneSetup, often a temporary, is gone. Each run also creates another
    // Temp_Data, which the reload test relies on.
    w.RegisterScene("Run", [s, table](World& world) {
        if (s.withTemp) {
            auto& t = world.Create("Temp_Data").AddComponent<Temp_Data>();
            t.bgm_volum = s.tempBgm;
            t.sfx_volum = s.tempSfx;
        }
        auto& obj = world.Create("Audio_Manager");
        auto& m = obj.AddComponent<Audio_Manager>();
        m.Sxf_Audio_source = &world.Create("Sxf", &obj.GetTransform()).AddComponent<AudioSource>();
        m.sigle_Audio_source = &world.Create("Sigle", &obj.GetTransform()).AddComponent<AudioSource>();
        m.Bgm_Audio_source = &world.Create("Bgm", &obj.GetTransform()).AddComponent<AudioSource>();
        m.Audio_Table = table;
        m.normale_bgm = Clip("normal", s.musicSeconds);
        m.Boss_bgm = Clip("boss", 8.0f);
        m.stop_bgm = s.stopBgm;
        m.audio_data_list = {{"chirps", {Clip("c1", 0.1f), Clip("c2", 0.1f)}}, {"empty", {}}};
        m.sxf_slider = &world.Create("Slider_VFX").AddComponent<Slider>();
        m.bgm_slider = &world.Create("Slider_BGM").AddComponent<Slider>();
    });
}

Audio_Manager& Start(World& w, const SceneSetup& s = {}) {
    Register(w, s);
    w.LoadSceneNow("Run");
    w.Frame(kDt);  // before the first frame: volumes and music
    return *Audio_Manager::Instance;
}

// Counts plays requested since the world began, not sounds still audible: a clip that has ended
// still counts. An empty clip name matches any clip of that source.
int PlaysOf(World& w, std::string_view source, std::string_view clip = {}) {
    int n = 0;
    for (auto& p : EnsureAudio(w).Plays()) n += p.source == source && (clip.empty() || p.name == clip);
    return n;
}

}  // namespace

TEST(Audio_Manager, EffectsAreFoundByExactCategoryAndName) {
    struct Case {
        Audio_Type type;
        const char* name;
        int plays;
    } cases[] = {
        {Audio_Type::UI, "UI-按钮通用", 1},
        {Audio_Type::角色, "燕叽-拍打翅膀（木）", 1},
        {Audio_Type::角色, "燕叽-拍打翅膀(木)", 0},  // ASCII brackets
        {Audio_Type::场景, "UI-按钮通用", 0},        // another category's name
        {Audio_Type::其它, "UI-按钮通用", 0},        // a category without a list
        {Audio_Type::UI, "ui-按钮通用", 0},
        {Audio_Type::角色, "第二张表", 0},  // only the first list of a category is searched
        {Audio_Type::角色, "无声", 0},      // an item without a clip
    };
    for (auto& c : cases) {
        // A fresh world for each case starts the count at zero. The scene's music is recorded
        // under "Bgm", so it does not disturb the count for "Sxf".
        World w;
        Audio_Manager& m = Start(w);
        m.Play_vxf_audio(c.type, c.name);
        EXPECT_EQ(PlaysOf(w, "Sxf"), c.plays) << c.name;
    }
}

TEST(Audio_Manager, SameEffectTwiceInAFrameOverlaps) {
    World w;
    Audio_Manager& m = Start(w);
    m.Play_vxf_audio(Audio_Type::UI, "UI-按钮通用");
    m.Play_vxf_audio(Audio_Type::UI, "UI-按钮通用");
    EXPECT_EQ(m.Sxf_Audio_source->SoundingCount(), 2);
    auto& last = EnsureAudio(w).Plays().back();
    // The record's type is the category, and its name is the clip's own name, not the table item's
    // name "UI-按钮通用" that was asked for.
    EXPECT_EQ(last.type, "UI");
    EXPECT_EQ(last.name, "click");
}

TEST(Audio_Manager, CoolDownRefusesRepeatsUntilItRunsOutInGameTime) {
    World w;
    Audio_Manager& m = Start(w);
    m.Play_single_audio(Audio_Type::UI, "UI-按钮通用");
    w.Frame(kDt);
    m.Play_single_audio(Audio_Type::UI, "UI-按钮通用");
    EXPECT_EQ(PlaysOf(w, "Sxf"), 1);

    w.SetTimeScale(0);
    for (int i = 0; i < 30; ++i) w.Frame(kDt);
    m.Play_single_audio(Audio_Type::UI, "UI-按钮通用");
    EXPECT_EQ(PlaysOf(w, "Sxf"), 1) << "the cool-down stands still at time scale 0";

    w.SetTimeScale(1);
    // With the frame before the freeze, seven frames of game time, about 0.117 s, have passed
    // since the first play. Audio_CD has to fit within that, or this count must grow.
    for (int i = 0; i < 6; ++i) w.Frame(kDt);
    m.Play_single_audio(Audio_Type::UI, "UI-按钮通用");
    EXPECT_EQ(PlaysOf(w, "Sxf"), 2);

    // A refused name still restarts the cool-down once it has run out.
    for (int i = 0; i < 7; ++i) w.Frame(kDt);
    m.Play_single_audio(Audio_Type::UI, "nothing");
    EXPECT_FLOAT_EQ(m.Cur_Audio_time, m.Audio_CD);
}

TEST(Audio_Manager, PrefixFormPlaysThroughTheCoolDownAndRestartsIt) {
    World w;
    Audio_Manager& m = Start(w);
    m.Play_single_audio(Audio_Type::UI, "UI-按钮通用");
    w.Frame(kDt);
    // Only one frame after the last play, where the two-argument form is still refused, so a play
    // here shows that this form skips the cool-down check.
    m.Play_single_audio("UI_确定");
    EXPECT_EQ(PlaysOf(w, "Sxf", "ok"), 1) << "looked up whole, underscore and all, in the UI list";
    EXPECT_FLOAT_EQ(m.Cur_Audio_time, m.Audio_CD);

    // Lets the cool-down fall below Audio_CD first; otherwise an unwanted restart by the two
    // failing names would leave the same value and go unnoticed.
    w.Frame(kDt);
    float before = m.Cur_Audio_time;
    m.Play_single_audio("Ui_确定");  // no category is spelled so
    m.Play_single_audio("确定");
    EXPECT_EQ(PlaysOf(w, "Sxf"), 2);
    EXPECT_FLOAT_EQ(m.Cur_Audio_time, before);
}

// The music source loops the clip itself: nothing in the game starts it again, whether game time runs or stands
// still, and the countdown only follows the rounds.
TEST(Audio_Manager, MusicLoopsOnItsSourceWithoutARestartFromTheGame) {
    World w;
    Audio_Manager& m = Start(w);
    ASSERT_EQ(PlaysOf(w, "Bgm", "normal"), 1);
    EXPECT_TRUE(m.Bgm_Audio_source->Loop());

    for (int i = 0; i < 540; ++i) w.Frame(kDt);  // 9 s
    EXPECT_NEAR(m.cur_time, 1.0f, 0.02f);
    w.SetTimeScale(0);
    for (int i = 0; i < 120; ++i) w.Frame(kDt);  // the settings panel is open for 2 s
    EXPECT_NEAR(m.cur_time, 1.0f, 0.02f) << "the countdown waits with game time";
    EXPECT_TRUE(m.Bgm_Audio_source->IsPlaying()) << "the music came round and plays on";
    // The source runs on real time: 9 s played plus 2 s at time scale 0 is 11 s, which is 1 s into
    // the second round of a 10 s clip.
    EXPECT_NEAR(m.Bgm_Audio_source->Time(), 1.0f, 0.05f);

    w.SetTimeScale(1);
    // 62 frames are about 1.03 s, just enough to take the countdown from 1.0 past zero. It wraps
    // to 10 - 0.03 = 9.97, while the source moves on from 1.0 to about 2.03.
    for (int i = 0; i < 62; ++i) w.Frame(kDt);
    EXPECT_EQ(PlaysOf(w, "Bgm"), 1) << "never started again";
    EXPECT_NEAR(m.Bgm_Audio_source->Time(), 2.0f, 0.05f) << "one round on, without a jump";
    EXPECT_NEAR(m.cur_time, 9.97f, 0.05f) << "a new round's countdown";
}

// A scene load (the run starting again) lets the music die away over 150 ms instead of cutting it.
TEST(Audio_Manager, ASceneLoadFadesTheMusicOut) {
    World w;
    Audio_Manager& m = Start(w);
    m.Bgm_Audio_source->SetFadeOutSeconds(0.15f);
    for (int i = 0; i < 60; ++i) w.Frame(kDt);
    w.LoadScene("Run");
    w.Frame(kDt);  // the load happens at this frame's end
    w.Frame(kDt);  // the new scene's music starts
    ASSERT_EQ(PlaysOf(w, "Bgm", "normal"), 2);
    // Asked of the world's audio and not of m's source, because m belongs to the scene before the
    // load. The ten frames that follow last about 0.167 s, longer than the 0.15 s fade.
    EXPECT_EQ(EnsureAudio(w).SoundingCount(), 2u) << "the old music still dies away under the new";
    for (int i = 0; i < 10; ++i) w.Frame(kDt);
    EXPECT_EQ(EnsureAudio(w).SoundingCount(), 1u) << "and is gone";
}

TEST(Audio_Manager, MusicCanBeSwitchedPausedOrLeftAlone) {
    World w;
    Audio_Manager& m = Start(w);
    m.Play_Other_bgm("no such music");
    EXPECT_EQ(m.Cur_Bgm, m.normale_bgm);
    // Neither an unknown name nor a null clip may disturb the running music: the current clip
    // stays and no second play is recorded.
    m.inite_Bgm(nullptr);
    EXPECT_EQ(PlaysOf(w, "Bgm"), 1);

    m.Player_Boss_bgm();
    EXPECT_EQ(m.Cur_Bgm, m.Boss_bgm);
    EXPECT_FLOAT_EQ(m.cur_time, 8.0f);
    // No frame runs between the switch and this check, so the old music has to stop within the
    // call itself.
    EXPECT_EQ(m.Bgm_Audio_source->SoundingCount(), 1) << "the old music was stopped";

    m.Play_Other_bgm("boss2");
    EXPECT_EQ(m.Cur_Bgm->Name(), "boss2");
    EXPECT_FLOAT_EQ(m.bgm_lenth, 6.0f);

    for (int i = 0; i < 30; ++i) w.Frame(kDt);
    m.Pasue_Bgm();
    EXPECT_TRUE(m.Bgm_Audio_source->IsPaused());
    // Half a second of play leaves 5.5 of the 6 s, and this paused second takes the countdown to
    // 4.5. The source stays at 0.5 s, so after a pause the two no longer agree.
    for (int i = 0; i < 60; ++i) w.Frame(kDt);
    EXPECT_NEAR(m.cur_time, 4.5f, 0.02f) << "the countdown goes on while the music is paused";
    m.UnPasue_Bgm();
    EXPECT_TRUE(m.Bgm_Audio_source->IsPlaying());
    EXPECT_NEAR(m.Bgm_Audio_source->Time(), 0.5f, 0.05f) << "it goes on from where it was paused";
}

TEST(Audio_Manager, VolumesAtStartComeFromTemp_DataOrTheDefaults) {
    // Without a Temp_Data, stop_bgm decides between music volume 0 and 1; with one, its stored
    // volumes win whatever stop_bgm says.
    struct Case {
        SceneSetup s;
        float bgm, sfx;
    } cases[] = {
        {{false, 1, 1, true}, 0.0f, 1.0f},
        {{false, 1, 1, false}, 1.0f, 1.0f},
        {{true, 0.3f, 0.6f, true}, 0.3f, 0.6f},
        {{true, 0.3f, 0.6f, false}, 0.3f, 0.6f},
    };
    for (auto& c : cases) {
        int handlerCalls = 0;  // outlives the world
        World w;
        Register(w, c.s);
        // Start is not used here because the listeners must be attached before the first frame, in
        // which the sliders are set.
        w.LoadSceneNow("Run");
        Audio_Manager& m = *Audio_Manager::Instance;
        m.sxf_slider->onValueChanged.AddListener([&](float) { ++handlerCalls; });
        m.bgm_slider->onValueChanged.AddListener([&](float) { ++handlerCalls; });
        w.Frame(kDt);
        EXPECT_FLOAT_EQ(m.bgm_slider->Value(), c.bgm);
        EXPECT_FLOAT_EQ(m.sxf_slider->Value(), c.sfx);
        EXPECT_EQ(handlerCalls, 0) << "the sliders only show the volumes";
        EXPECT_FLOAT_EQ(m.Bgm_Audio_source->Volume(), c.bgm);
        EXPECT_FLOAT_EQ(m.Sxf_Audio_source->Volume(), c.sfx);
        EXPECT_FLOAT_EQ(m.sigle_Audio_source->Volume(), c.sfx);
        // Music at volume 0 is still started, so a play is on record in the first case too.
        EXPECT_FLOAT_EQ(EnsureAudio(w).Plays().front().volume, c.bgm) << "the music starts at its volume";
    }
}

TEST(Audio_Manager, VolumeChangesReachTheSourcesAndSurviveASceneLoad) {
    World w;
    Audio_Manager& m = Start(w, {true});
    Temp_Data* temp = Temp_Data::Instance.Get();
    m.Change_Sxf_volume(0.5f);
    m.Change_Bgm_volume(0.25f);
    EXPECT_FLOAT_EQ(m.Sxf_Audio_source->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(m.sigle_Audio_source->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(temp->sfx_volum, 0.5f);
    EXPECT_FLOAT_EQ(temp->bgm_volum, 0.25f);
    EXPECT_FLOAT_EQ(m.sxf_slider->Value(), 1.0f) << "a volume change leaves the slider where it was";
    EXPECT_FLOAT_EQ(m.bgm_slider->Value(), 1.0f);
    // A NaN is dropped before it reaches the stored volume, which would otherwise carry it into
    // the next scene.
    m.Change_Bgm_volume(NAN);
    EXPECT_FLOAT_EQ(temp->bgm_volum, 0.25f);

    w.LoadScene("Run");
    // The load takes place at the end of this frame; the next one lets the new manager set its
    // volumes.
    w.Frame(kDt);
    w.Frame(kDt);
    ASSERT_TRUE(Temp_Data::Instance);
    EXPECT_EQ(Temp_Data::Instance.Get(), temp) << "the first Temp_Data keeps its place";
    int withBehaviour = 0, objects = 0;
    for (SceneObject* o : w.Roots())
        if (o->Name() == "Temp_Data") {
            ++objects;
            withBehaviour += o->GetComponent<Temp_Data>() != nullptr;
        }
    EXPECT_EQ(objects, 2);
    EXPECT_EQ(withBehaviour, 1) << "the reloaded scene's duplicate lost its behaviour";
    Audio_Manager& again = *Audio_Manager::Instance;
    // The rebuilt scene's own Temp_Data was given 1 and 1, so 0.25 and 0.5 can only have come from
    // the one that survived the load.
    EXPECT_FLOAT_EQ(again.Bgm_Audio_source->Volume(), 0.25f);
    EXPECT_FLOAT_EQ(again.Sxf_Audio_source->Volume(), 0.5f);
}

TEST(Audio_Manager, WithoutTemp_DataChangesReachOnlyTheSources) {
    World w;
    Audio_Manager& m = Start(w);
    // Instance is static, so this also requires that worlds of earlier tests in the same process
    // have let go of theirs.
    ASSERT_FALSE(Temp_Data::Instance);
    m.Change_Bgm_volume(0.4f);
    // 1.5 is above full volume and arrives at the source as 1.0.
    m.Change_Sxf_volume(1.5f);
    EXPECT_FLOAT_EQ(m.Bgm_Audio_source->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(m.Sxf_Audio_source->Volume(), 1.0f);
}

TEST(Audio_Manager, RandomCallsFollowTheChanceAndTheGroups) {
    World w;
    Audio_Manager& m = Start(w);
    Random::Seed(7);
    // The argument acts as a threshold, not as a likelihood: 0 lets each call play, and 101 lets
    // none through.
    for (int i = 0; i < 200; ++i) m.Player_Random_Cat(0);
    EXPECT_EQ(PlaysOf(w, "Sxf", "cat"), 200);
    for (int i = 0; i < 200; ++i) m.Player_Random_Cat(101);
    EXPECT_EQ(PlaysOf(w, "Sxf", "cat"), 200);

    for (int i = 0; i < 40; ++i) m.Play_Random_auido("chirps");
    EXPECT_EQ(PlaysOf(w, "Sxf", "c1") + PlaysOf(w, "Sxf", "c2"), 40);
    EXPECT_GT(PlaysOf(w, "Sxf", "c1"), 0);
    EXPECT_GT(PlaysOf(w, "Sxf", "c2"), 0);
    m.Play_Random_auido("empty");
    m.Play_Random_auido("none");
    // 200 cats at threshold 0 plus 40 chirps; the calls at 101, the empty group and the unknown
    // group add nothing.
    EXPECT_EQ(PlaysOf(w, "Sxf"), 240);

    // The sounds' own draws leave the game's generator where it was: a chirp never changes how a run plays.
    Random::Seed(7);
    // Notes the first number after seed 7, then seeds again and plays sounds before drawing. Had
    // either sound used up a number from the game's generator, the later draw would differ.
    uint32_t next = Random::NextU32();
    Random::Seed(7);
    m.Player_Random_Cat(0);
    m.Play_Random_auido("chirps");
    EXPECT_EQ(Random::NextU32(), next);
}

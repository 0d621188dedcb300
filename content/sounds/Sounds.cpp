/*
 * Builds one bank of the game's sounds and hands it out in the shapes its users want. TheBank
 * fills itself on first use with clips that know their length but get a maker in place of samples;
 * AllSounds and FindSound read it, and the audio table, the random group, the music and the making
 * order are drawn from it. MakeSoundsInBackground runs the makers on one thread ahead of need.
 * AddAudioManager stands at the end of the path, wiring a manager to its sources, table and music.
 */
#include "content/sounds/Sounds.h"

#include <atomic>
#include <thread>

#include "content/sounds/Effects.h"
#include "content/sounds/Music.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/Audio_Manager.h"

namespace content {

namespace {

struct Bank {
    std::vector<SoundEntry> all;
    std::vector<fw::AudioClipRef> chirps;
};

// A clip of that shape whose samples are synthesised on first need.
fw::AudioClipRef Later(const char* name, float seconds, int channels, int rate, synth::Buffer (*make)()) {
    // The frame count is worked out from `seconds` without calling make, so `seconds`, channels
    // and rate have to match what make really produces. The lambda captures just a function
    // pointer, so it does not depend on anything local to this call.
    return fw::AudioClip::Later(name, channels, rate, synth::FramesFor(seconds, rate),
                                [make] { return synth::ToPcm16(make()); });
}

const Bank& TheBank() {
    // A local static is set up once, even if two threads arrive together, and the bank is const
    // from then on.
    static const Bank bank = [] {
        using namespace effects;
        struct Def {
            Audio_Type type;
            const char* name;
            synth::Buffer (*make)();
            float seconds;
        };
        const Def defs[] = {
            {Audio_Type::UI, "UI-按钮通用", ButtonClick, seconds::ButtonClick},
            {Audio_Type::场景, "弹弓-瞄准拉伸", SlingshotStretch, seconds::SlingshotStretch},
            {Audio_Type::场景, "弹弓-发射", SlingshotRelease, seconds::SlingshotRelease},
            {Audio_Type::场景, "弩床-角度调整", CrossbowTurn, seconds::CrossbowTurn},
            {Audio_Type::场景, "弩床-发射", CrossbowShot, seconds::CrossbowShot},
            {Audio_Type::场景, "投弹器-发射", BombThrowerShot, seconds::BombThrowerShot},
            {Audio_Type::场景, "障碍物-碎裂1", WoodBreak, seconds::WoodBreak},
            {Audio_Type::场景, "障碍物-碎裂2", StoneBreak, seconds::StoneBreak},
            {Audio_Type::场景, "云霄飞车-行驶", CoasterRunning, seconds::CoasterRunning},
            {Audio_Type::角色, "燕叽-撞墙", BirdHitsWall, seconds::BirdHitsWall},
            {Audio_Type::角色, "燕叽-降落巢中", BirdLandsInNest, seconds::BirdLandsInNest},
            {Audio_Type::角色, "燕叽-撞击后坠落", BirdFallsAfterCrash, seconds::BirdFallsAfterCrash},
            {Audio_Type::角色, "燕叽-拍打翅膀（木）", WoodenWingBeat, seconds::WoodenWingBeat},
            {Audio_Type::角色, "燕叽-拍打翅膀（羽）", FeatheredWingBeat, seconds::FeatheredWingBeat},
            {Audio_Type::其它, "孔明灯", LanternTaken, seconds::LanternTaken},
            {Audio_Type::其它, "离人泪", RampageTaken, seconds::RampageTaken},
            {Audio_Type::其它, "康陶", CoinTaken, seconds::CoinTaken},
            {Audio_Type::其它, "通用-破风声", WindRush, seconds::WindRush},
            {Audio_Type::其它, "活塞挤压", PistonCrush, seconds::PistonCrush},
            {Audio_Type::其它, "游戏胜利-叽", WinCall, seconds::WinCall},
            {Audio_Type::其它, "游戏失败-滴卟", FailBeep, seconds::FailBeep},
            {Audio_Type::其它, "新纪录", NewBest, seconds::NewBest},
        };
        Bank b;
        for (const Def& d : defs) b.all.push_back({d.type, d.name, Later(d.name, d.seconds, 1, synth::kRate, d.make)});
        b.all.push_back(
            {Audio_Type::BGM, kNormalMusic,
             Later(kNormalMusic, music::LoopSeconds(music::kNormalBpm), 2, music::kMusicRate, music::NormalLoop)});
        b.all.push_back(
            {Audio_Type::BGM, kBossMusic,
             Later(kBossMusic, music::LoopSeconds(music::kBossBpm), 2, music::kMusicRate, music::BossLoop)});
        // Chirps stay out of `all`, so AllSounds does not list them; FindSound, ClipsToMake and
        // BuildAudioTable have to visit them separately. The lambdas capture nothing, which lets
        // them pass as plain function pointers with the index fixed inside.
        b.chirps = {Later("燕叽-啁啾1", seconds::Chirp, 1, synth::kRate, [] { return Chirp(0); }),
                    Later("燕叽-啁啾2", seconds::Chirp, 1, synth::kRate, [] { return Chirp(1); })};
        return b;
    }();
    return bank;
}

// Makes every clip on a thread of its own; leaving the program lets the clip being made finish and no more.
class BackgroundMaker {
  public:
    ~BackgroundMaker() {
        // Set before the join: the thread looks at the flag between clips, so the wait lasts for
        // one clip at most. A thread still joinable when destroyed would end the program, hence
        // the join.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Start(std::vector<fw::AudioClipRef> clips) {
        // A finished thread stays joinable until it is joined, so a second Start does nothing even
        // after the first has made its clips.
        if (thread_.joinable()) return;
        thread_ = std::thread([this, clips = std::move(clips)] {
            for (const auto& c : clips) {
                if (stop_) return;
                c->Make();
            }
        });
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

const std::vector<SoundEntry>& AllSounds() {
    return TheBank().all;
}

fw::AudioClipRef FindSound(std::string_view name) {
    for (const SoundEntry& e : AllSounds())
        if (e.name == name) return e.clip;
    for (const auto& c : TheBank().chirps)
        if (c->Name() == name) return c;
    return nullptr;
}

std::vector<fw::AudioClipRef> ClipsToMake() {
    // What a start shows and plays first: the menu's music and the button click, then the effects of a run,
    // then the second loop.
    std::vector<fw::AudioClipRef> out = {NormalMusic(), FindSound("UI-按钮通用")};
    // The first two clips are already in the list and the boss music is held back for the end, so
    // neither they nor it are queued twice.
    for (const SoundEntry& e : AllSounds())
        if (e.clip != out[0] && e.clip != out[1] && e.name != kBossMusic) out.push_back(e.clip);
    for (const auto& c : TheBank().chirps) out.push_back(c);
    out.push_back(BossMusic());
    return out;
}

void MakeSoundsInBackground() {
    auto clips = ClipsToMake();  // the bank is made before the maker, so it outlives the maker's thread
    static BackgroundMaker maker;
    maker.Start(std::move(clips));
}

fw::AudioClipRef NormalMusic() {
    return FindSound(kNormalMusic);
}
fw::AudioClipRef BossMusic() {
    return FindSound(kBossMusic);
}

std::shared_ptr<const Audio_Data_Table> BuildAudioTable() {
    auto table = std::make_shared<Audio_Data_Table>();
    // One list per category, in the enumeration's order (事件 has no sounds yet but keeps its place).
    for (int t = int(Audio_Type::Null); t <= int(Audio_Type::其它); ++t)
        table->Audio_item_Tabl.push_back({Audio_Type(t), {}});
    // The type's number serves as the index, which is right only while Null is 0 and the lists
    // above are added without gaps.
    for (const SoundEntry& e : AllSounds())
        table->Audio_item_Tabl[size_t(e.type)].Auido_item_list.push_back({e.name, e.clip});
    for (const auto& c : TheBank().chirps) table->Cat_list.push_back({c->Name(), c});
    return table;
}

std::vector<Audio_Data> BuildAudioGroups() {
    return {{"燕叽-啁啾", TheBank().chirps}};
}

Audio_Manager& AddAudioManager(fw::World& world, fw::SceneObject& holder) {
    auto& m = holder.AddComponent<Audio_Manager>();
    auto source = [&](const char* name) {
        return fw::Ref<fw::AudioSource>(&world.Create(name, &holder.GetTransform()).AddComponent<fw::AudioSource>());
    };
    m.Sxf_Audio_source = source("Sxf_Audio_source");
    m.sigle_Audio_source = source("sigle_Audio_source");
    m.Bgm_Audio_source = source("Bgm_Audio_source");
    m.Audio_Table = BuildAudioTable();
    m.audio_data_list = BuildAudioGroups();
    m.normale_bgm = NormalMusic();
    m.Boss_bgm = BossMusic();
    return m;
}

}  // namespace content

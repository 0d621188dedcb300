/*
 * Keeps one bank of sound clips and gives the rest of the program its views of it. TheBank is
 * built on first use; each clip in it is a name, a shape and a function that makes the samples
 * later. The lists, the lookup by name and the audio manager's table and groups all hand out those
 * same clips. ClipsToMake fixes an order for making the samples, and MakeSoundsInBackground works
 * through it on one thread.
 */
#include "content/sounds/Sounds.h"

#include <atomic>
#include <thread>

#include "content/sounds/Effects.h"
#include "content/sounds/Levels.h"
#include "content/sounds/Music.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/Audio_Manager.h"

namespace content {

namespace {

// AllSounds shows only the first list. FindSound also looks among the chirps, while the takes are
// reached through their first clip or through ClipsToMake.
struct Bank {
    std::vector<SoundEntry> all;
    std::vector<fw::AudioClipRef> chirps;
    std::vector<fw::AudioClipRef> takes;  // the wing beats' other takes
};

// How a sound is made: a function of its own, or one take of a sound made in several.
struct Maker {
    // One of the two pointers has to be set. When plain is, it wins and k goes unused.
    synth::Buffer (*plain)() = nullptr;
    synth::Buffer (*take)(int) = nullptr;
    int k = 0;
    synth::Buffer operator()() const { return plain ? plain() : take(k); }
};

// A clip of that shape whose samples are synthesised on first need, at its kind's loudness.
fw::AudioClipRef Later(const std::string& name, float seconds, int channels, int rate, levels::Kind kind, Maker make,
                       std::vector<fw::AudioClipRef> takes = {}) {
    // The shape is given before a sample exists, so channels, rate and seconds have to describe
    // the buffer that make returns. The lambda copies make and kind because it runs after this
    // function has returned.
    return fw::AudioClip::Later(
        name, channels, rate, synth::FramesFor(seconds, rate),
        [make, kind] {
            synth::Buffer b = make();
            levels::Apply(b, kind);
            return synth::ToPcm16(b);
        },
        std::move(takes));
}

// A wing beat and its other takes ("NAME 2", "NAME 3", ...), which it plays in turn.
fw::AudioClipRef WithTakes(const std::string& name, float seconds, synth::Buffer (*make)(int),
                           std::vector<fw::AudioClipRef>& all) {
    std::vector<fw::AudioClipRef> takes;
    // Take 0 is the clip itself, so this starts at 1, named NAME 2. The number is a single
    // character, which serves up to nine takes.
    for (int k = 1; k < effects::kWingBeatTakes; ++k)
        takes.push_back(
            Later(name + ' ' + char('1' + k), seconds, 1, synth::kRate, levels::Kind::Motion, Maker{nullptr, make, k}));
    // Has to come before the next line, which moves the vector away and leaves nothing to copy.
    for (const auto& t : takes) all.push_back(t);
    return Later(name, seconds, 1, synth::kRate, levels::Kind::Motion, Maker{nullptr, make, 0}, std::move(takes));
}

const Bank& TheBank() {
    // A local static is built once, even if several threads ask at the same moment, so references
    // into the bank stay good and ClipsToMake can tell clips apart by comparing refs.
    static const Bank bank = [] {
        using namespace effects;
        struct Def {
            Audio_Type type;
            const char* name;
            synth::Buffer (*make)();
            float seconds;
            levels::Kind kind;
            synth::Buffer (*makeTake)(int) = nullptr;  // for a sound made in takes
        };
        const Def defs[] = {
            {Audio_Type::UI, "UI-按钮通用", ButtonClick, seconds::ButtonClick, levels::Kind::Ui},
            {Audio_Type::场景, "弹弓-瞄准拉伸", SlingshotStretch, seconds::SlingshotStretch, levels::Kind::Motion},
            {Audio_Type::场景, "弹弓-发射", SlingshotRelease, seconds::SlingshotRelease, levels::Kind::Impact},
            {Audio_Type::场景, "弩床-角度调整", CrossbowTurn, seconds::CrossbowTurn, levels::Kind::Motion},
            {Audio_Type::场景, "弩床-发射", CrossbowShot, seconds::CrossbowShot, levels::Kind::Impact},
            {Audio_Type::场景, "投弹器-发射", BombThrowerShot, seconds::BombThrowerShot, levels::Kind::Impact},
            {Audio_Type::场景, "障碍物-碎裂1", WoodBreak, seconds::WoodBreak, levels::Kind::Impact},
            {Audio_Type::场景, "障碍物-碎裂2", StoneBreak, seconds::StoneBreak, levels::Kind::Impact},
            {Audio_Type::场景, "云霄飞车-行驶", CoasterRunning, seconds::CoasterRunning, levels::Kind::Motion},
            {Audio_Type::角色, "燕叽-撞墙", BirdHitsWall, seconds::BirdHitsWall, levels::Kind::Impact},
            {Audio_Type::角色, "燕叽-降落巢中", BirdLandsInNest, seconds::BirdLandsInNest, levels::Kind::Impact},
            {Audio_Type::角色, "燕叽-撞击后坠落", BirdFallsAfterCrash, seconds::BirdFallsAfterCrash,
             levels::Kind::Reward},
            {Audio_Type::角色, "燕叽-拍打翅膀（木）", nullptr, seconds::WoodenWingBeat, levels::Kind::Motion,
             WoodenWingBeat},
            {Audio_Type::角色, "燕叽-拍打翅膀（羽）", nullptr, seconds::FeatheredWingBeat, levels::Kind::Motion,
             FeatheredWingBeat},
            {Audio_Type::其它, "孔明灯", LanternTaken, seconds::LanternTaken, levels::Kind::Reward},
            {Audio_Type::其它, "离人泪", RampageTaken, seconds::RampageTaken, levels::Kind::Reward},
            {Audio_Type::其它, "康陶", CoinTaken, seconds::CoinTaken, levels::Kind::Reward},
            {Audio_Type::其它, "通用-破风声", WindRush, seconds::WindRush, levels::Kind::Motion},
            {Audio_Type::其它, "活塞挤压", PistonCrush, seconds::PistonCrush, levels::Kind::Impact},
            {Audio_Type::其它, "游戏胜利-叽", WinCall, seconds::WinCall, levels::Kind::Win},
            {Audio_Type::其它, "游戏失败-滴卟", FailBeep, seconds::FailBeep, levels::Kind::Reward},
            {Audio_Type::其它, "新纪录", NewBest, seconds::NewBest, levels::Kind::Win},
            {Audio_Type::其它, "烟花", FireworkBurst, seconds::FireworkBurst, levels::Kind::Impact},
        };
        Bank b;
        // WithTakes makes its clips as Kind::Motion whatever the row says, so a row with makeTake
        // has to name that kind for its entry to match.
        for (const Def& d : defs)
            b.all.push_back({d.type, d.name,
                             d.makeTake ? WithTakes(d.name, d.seconds, d.makeTake, b.takes)
                                        : Later(d.name, d.seconds, 1, synth::kRate, d.kind, Maker{d.make}),
                             d.kind});
        // Unlike the mono effects, the loops are stereo and at the music's own rate; their length
        // comes from the same LoopSeconds that Song uses.
        b.all.push_back({Audio_Type::BGM, kNormalMusic,
                         Later(kNormalMusic, music::LoopSeconds(music::kNormalBpm), 2, music::kMusicRate,
                               levels::Kind::Music, Maker{music::NormalLoop}),
                         levels::Kind::Music});
        b.all.push_back({Audio_Type::BGM, kBossMusic,
                         Later(kBossMusic, music::LoopSeconds(music::kBossBpm), 2, music::kMusicRate,
                               levels::Kind::Music, Maker{music::BossLoop}),
                         levels::Kind::Music});
        b.chirps = {
            Later("燕叽-啁啾1", seconds::Chirp, 1, synth::kRate, levels::Kind::Motion, Maker{nullptr, Chirp, 0}),
            Later("燕叽-啁啾2", seconds::Chirp, 1, synth::kRate, levels::Kind::Motion, Maker{nullptr, Chirp, 1})};
        return b;
    }();
    return bank;
}

// Makes every clip on a thread of its own; leaving the program lets the clip being made finish and no more.
class BackgroundMaker {
  public:
    ~BackgroundMaker() {
        // The flag goes up before the join, or the wait would last through all the remaining
        // clips. The join is needed because the thread uses this object, and destroying a
        // std::thread that is still joinable ends the program.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Start(std::vector<fw::AudioClipRef> clips) {
        // A finished thread stays joinable until joined, and only the destructor joins it, so
        // calls after the first do nothing.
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

// Needs an exact match. A wing beat's other takes are not searched, so asking for one by name
// gives null.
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
    // Skips the two already in place and the boss loop, which is added last, so no clip is listed
    // twice.
    for (const SoundEntry& e : AllSounds())
        if (e.clip != out[0] && e.clip != out[1] && e.name != kBossMusic) out.push_back(e.clip);
    for (const auto& c : TheBank().takes) out.push_back(c);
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
    // The category serves as the index, which holds only while Null is 0 and the others follow
    // without gaps, because the loop above pushes the lists in that order.
    for (const SoundEntry& e : AllSounds())
        table->Audio_item_Tabl[size_t(e.type)].Auido_item_list.push_back({e.name, e.clip});
    // Chirps have no SoundEntry, so the loop above does not meet them.
    for (const auto& c : TheBank().chirps) table->Cat_list.push_back({c->Name(), c});
    return table;
}

std::vector<Audio_Data> BuildAudioGroups() {
    return {{"燕叽-啁啾", TheBank().chirps}};
}

Audio_Manager& AddAudioManager(fw::World& world, fw::SceneObject& holder) {
    auto& m = holder.AddComponent<Audio_Manager>();
    // Each source sits on a new object of its own, named after the field it fills and placed under
    // the holder's transform.
    auto source = [&](const char* name) {
        return fw::Ref<fw::AudioSource>(&world.Create(name, &holder.GetTransform()).AddComponent<fw::AudioSource>());
    };
    m.Sxf_Audio_source = source("Sxf_Audio_source");
    m.sigle_Audio_source = source("sigle_Audio_source");
    m.Bgm_Audio_source = source("Bgm_Audio_source");
    // Music that stops (a scene load, the boss loop taking over) fades out instead of cutting off with a click.
    m.Bgm_Audio_source->SetFadeOutSeconds(0.15f);
    m.Audio_Table = BuildAudioTable();
    m.audio_data_list = BuildAudioGroups();
    // The same two clips stand in the table's BGM list, since both ways lead to the bank.
    m.normale_bgm = NormalMusic();
    m.Boss_bgm = BossMusic();
    return m;
}

}  // namespace content

#include "content/sounds/Sounds.h"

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

const Bank& TheBank() {
    static const Bank bank = [] {
        using namespace effects;
        struct Def {
            Audio_Type type;
            const char* name;
            synth::Buffer (*make)();
        };
        const Def defs[] = {
            {Audio_Type::UI, "UI-按钮通用", ButtonClick},
            {Audio_Type::场景, "弹弓-瞄准拉伸", SlingshotStretch},
            {Audio_Type::场景, "弹弓-发射", SlingshotRelease},
            {Audio_Type::场景, "弩床-角度调整", CrossbowTurn},
            {Audio_Type::场景, "弩床-发射", CrossbowShot},
            {Audio_Type::场景, "投弹器-发射", BombThrowerShot},
            {Audio_Type::场景, "障碍物-碎裂1", WoodBreak},
            {Audio_Type::场景, "障碍物-碎裂2", StoneBreak},
            {Audio_Type::场景, "云霄飞车-行驶", CoasterRunning},
            {Audio_Type::角色, "燕叽-撞墙", BirdHitsWall},
            {Audio_Type::角色, "燕叽-降落巢中", BirdLandsInNest},
            {Audio_Type::角色, "燕叽-撞击后坠落", BirdFallsAfterCrash},
            {Audio_Type::角色, "燕叽-拍打翅膀（木）", WoodenWingBeat},
            {Audio_Type::角色, "燕叽-拍打翅膀（羽）", FeatheredWingBeat},
            {Audio_Type::其它, "孔明灯", LanternTaken},
            {Audio_Type::其它, "离人泪", RampageTaken},
            {Audio_Type::其它, "康陶", CoinTaken},
            {Audio_Type::其它, "通用-破风声", WindRush},
            {Audio_Type::其它, "活塞挤压", PistonCrush},
            {Audio_Type::其它, "游戏胜利-叽", WinCall},
            {Audio_Type::其它, "游戏失败-滴卟", FailBeep},
            {Audio_Type::其它, "新纪录", NewBest},
            {Audio_Type::BGM, kNormalMusic, music::NormalLoop},
            {Audio_Type::BGM, kBossMusic, music::BossLoop},
        };
        Bank b;
        for (const Def& d : defs) b.all.push_back({d.type, d.name, synth::ToClip(d.name, d.make())});
        b.chirps = {synth::ToClip("燕叽-啁啾1", Chirp(0)), synth::ToClip("燕叽-啁啾2", Chirp(1))};
        return b;
    }();
    return bank;
}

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

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/sounds/Effects.h"
#include "content/sounds/Levels.h"
#include "content/sounds/Loudness.h"
#include "content/sounds/Sounds.h"
#include "engine/scene/Log.h"

using namespace content;

namespace {

// The largest sample among the first or last `n` frames of every channel.
float EdgeLevel(const fw::AudioClip& c, bool end, size_t n) {
    float m = 0;
    for (size_t i = 0; i < n && i < c.Frames(); ++i)
        for (int ch = 0; ch < c.Channels(); ++ch)
            m = std::max(m, std::fabs(c.Sample(end ? c.Frames() - 1 - i : i, ch)));
    return m;
}

// The level (RMS over both channels, in dB of full scale) of `seconds` of the clip from `from` on.
float LevelDb(const fw::AudioClip& c, float from, float seconds) {
    size_t a = size_t(std::max(0.0f, from) * float(c.SampleRate()));
    size_t b = std::min(c.Frames(), a + size_t(seconds * float(c.SampleRate())));
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        for (int ch = 0; ch < c.Channels(); ++ch) sum += double(c.Sample(i, ch)) * c.Sample(i, ch);
    return 10.0f * std::log10(float(sum / double(std::max<size_t>(1, (b - a) * size_t(c.Channels())))) + 1e-12f);
}

bool IsMusic(const SoundEntry& e) {
    return e.type == Audio_Type::BGM;
}

// A clip's samples as floats, for the loudness meter.
struct Floats {
    explicit Floats(const fw::AudioClip& c) : rate(c.SampleRate()), channels(c.Channels()) {
        for (int16_t v : c.Pcm16Data()) data.push_back(float(v) / 32768.0f);
    }
    loudness::Samples View() const { return {data.data(), data.size() / size_t(channels), channels, rate}; }
    int rate, channels;
    std::vector<float> data;
};

// Every effect a player hears, with its kind: the table's, each wing beat's takes, the chirps.
std::vector<std::pair<fw::AudioClipRef, levels::Kind>> Cues() {
    std::vector<std::pair<fw::AudioClipRef, levels::Kind>> out;
    for (const SoundEntry& e : AllSounds()) {
        if (IsMusic(e)) continue;
        out.push_back({e.clip, e.kind});
        for (const auto& take : e.clip->Takes()) out.push_back({take, e.kind});
    }
    auto table = BuildAudioTable();
    for (const Audio_Item& chirp : table->Cat_list) out.push_back({chirp.Auido_clip, levels::Kind::Motion});
    return out;
}

}  // namespace

// First in this file, while no clip has been made yet.
TEST(Sounds, EveryLengthIsKnownBeforeTheClipIsMadeAndMakingKeepsIt) {
    fw::Log::Clear();
    std::vector<fw::AudioClipRef> clips = ClipsToMake();
    EXPECT_EQ(clips.size(), AllSounds().size() + 2 + 2 * (effects::kWingBeatTakes - 1))
        << "the table's clips, the two chirps and the wing beats' other takes";
    std::set<const fw::AudioClip*> distinct;
    for (const auto& c : clips) {
        distinct.insert(c.get());
        EXPECT_FALSE(c->Ready()) << c->Name();
        EXPECT_GT(c->Length(), 0.05f) << c->Name();
    }
    EXPECT_EQ(distinct.size(), clips.size());
    EXPECT_EQ(clips[0], NormalMusic()) << "the menu's music is made first";
    std::vector<float> lengths;
    for (const auto& c : clips) lengths.push_back(c->Length());
    for (size_t i = 0; i < clips.size(); ++i) {
        clips[i]->Make();
        EXPECT_TRUE(clips[i]->Ready());
        EXPECT_EQ(clips[i]->Length(), lengths[i]) << clips[i]->Name();
    }
    // A making that gives another length than the clip said says so.
    EXPECT_TRUE(fw::Log::Lines().empty()) << fw::Log::Lines().front().text;
}

TEST(Sounds, EveryNameTheGameAsksForStandsInItsCategoryWithAClip) {
    struct Want {
        Audio_Type type;
        const char* name;
    } wants[] = {
        {Audio_Type::UI, "UI-按钮通用"},
        {Audio_Type::场景, "弹弓-瞄准拉伸"},
        {Audio_Type::场景, "弹弓-发射"},
        {Audio_Type::场景, "弩床-角度调整"},
        {Audio_Type::场景, "弩床-发射"},
        {Audio_Type::场景, "投弹器-发射"},
        {Audio_Type::场景, "障碍物-碎裂1"},
        {Audio_Type::场景, "障碍物-碎裂2"},
        {Audio_Type::场景, "云霄飞车-行驶"},
        {Audio_Type::角色, "燕叽-撞墙"},
        {Audio_Type::角色, "燕叽-降落巢中"},
        {Audio_Type::角色, "燕叽-撞击后坠落"},
        {Audio_Type::角色, "燕叽-拍打翅膀（木）"},
        {Audio_Type::角色, "燕叽-拍打翅膀（羽）"},
        {Audio_Type::其它, "孔明灯"},
        {Audio_Type::其它, "离人泪"},
        {Audio_Type::其它, "康陶"},
        {Audio_Type::其它, "通用-破风声"},
        {Audio_Type::其它, "活塞挤压"},
        {Audio_Type::其它, "游戏胜利-叽"},
        {Audio_Type::其它, "游戏失败-滴卟"},
        {Audio_Type::其它, "新纪录"},
        {Audio_Type::其它, "烟花"},
    };
    auto table = BuildAudioTable();
    for (const Want& w : wants) {
        const Audio_List* list = nullptr;
        for (const Audio_List& l : table->Audio_item_Tabl)
            if (l.Type == w.type) {
                list = &l;  // the first list of a category is the one searched
                break;
            }
        ASSERT_NE(list, nullptr) << Audio_Type_Name(w.type);
        const Audio_Item* item = nullptr;
        for (const Audio_Item& i : list->Auido_item_list)
            if (i.Audio_name == w.name) item = &i;
        ASSERT_NE(item, nullptr) << w.name;
        EXPECT_TRUE(item->Auido_clip) << w.name;
    }
    EXPECT_FALSE(table->Cat_list.empty());
}

// Every clip is made to its kind's loudness, not to a peak; no sample reaches above -1 dBFS; none clicks or
// carries DC; no two are the same wave.
TEST(Sounds, EveryClipMeetsItsLoudnessWithoutClickDcOrClipping) {
    std::set<std::vector<int16_t>> seen;
    auto check = [&](const fw::AudioClip& c, levels::Kind kind, bool loop) {
        SCOPED_TRACE(c.Name());
        Floats f(c);
        float lufs = loop ? loudness::Integrated(f.View()) : loudness::Loudest(f.View());
        EXPECT_NEAR(lufs, levels::Lufs(kind), 1.0f);
        EXPECT_LE(loudness::PeakDb(f.View()), levels::kPeakDb);
        EXPECT_LT(std::fabs(loudness::Dc(f.View())), 0.001f);
        if (!loop) {  // a music loop's end runs on into its start
            auto click = loudness::FindClick(f.View());
            EXPECT_FALSE(click.found) << "clicks at " << click.at << " s";
            EXPECT_LT(EdgeLevel(c, false, 8), 0.001f) << "starts with a step";
            EXPECT_LT(EdgeLevel(c, true, 8), 0.001f) << "ends with a step";
        }
        EXPECT_TRUE(seen.insert(c.Pcm16Data()).second) << "a copy of another sound";
    };
    for (const SoundEntry& e : AllSounds())
        if (IsMusic(e)) check(*e.clip, e.kind, true);
    for (const auto& [clip, kind] : Cues()) check(*clip, kind, false);
}

// Cues stay clear over the music: the music is made the quietest kind, with room to spare.
TEST(Sounds, EveryKindOfCueSitsWellOverTheMusic) {
    using levels::Kind;
    for (Kind k : {Kind::Reward, Kind::Win, Kind::Impact, Kind::Motion, Kind::Ui})
        EXPECT_GE(levels::Lufs(k) - levels::Lufs(Kind::Music), 4.0f);
}

// A phone's small speaker gives almost nothing under 400 Hz: every cue keeps most of its loudness there.
TEST(Sounds, EveryCueCarriesThroughAPhoneSpeaker) {
    for (const auto& [clip, kind] : Cues()) {
        Floats f(*clip);
        std::vector<float> phone = loudness::ThroughPhoneSpeaker(f.View());
        float lost = loudness::Loudest(f.View()) - loudness::Loudest({phone.data(), f.View().frames, 1, f.rate});
        EXPECT_LE(lost, 3.0f) << clip->Name();
    }
}

namespace {

// RMS levels (dB) of 5 ms windows.
std::vector<float> WindowLevels(const Floats& f) {
    const size_t win = size_t(f.rate) / 200;
    std::vector<float> out;
    for (size_t a = 0; a + win <= f.data.size(); a += win) {
        double sum = 0;
        for (size_t i = a; i < a + win; ++i) sum += double(f.data[i]) * f.data[i];
        out.push_back(float(10 * std::log10(sum / double(win) + 1e-20)));
    }
    return out;
}

// The spectrum's centre of mass (Hz), by magnitude, in 25 Hz steps up to 12 kHz.
float Centroid(const Floats& f) {
    double num = 0, den = 0;
    for (double hz = 25; hz <= 12000; hz += 25) {
        double w = 2 * 3.14159265358979 * hz / f.rate, re = 0, im = 0;
        for (size_t i = 0; i < f.data.size(); ++i) {
            re += f.data[i] * std::cos(w * double(i));
            im -= f.data[i] * std::sin(w * double(i));
        }
        double mag = std::sqrt(re * re + im * im);
        num += hz * mag;
        den += mag;
    }
    return float(num / den);
}

}  // namespace

// The sound a player hears twice a second for a whole run: loud at once under the thumb, gone before the next
// tap at 8 a second, bright rather than hissy, and never the same wave twice in a row.
TEST(Sounds, WingBeatsAreQuickShortAndVaried) {
    for (const char* name : {"燕叽-拍打翅膀（羽）", "燕叽-拍打翅膀（木）"}) {
        fw::AudioClipRef beat = FindSound(name);
        ASSERT_TRUE(beat);
        ASSERT_GE(beat->Takes().size(), 2u) << name;
        std::vector<fw::AudioClipRef> takes = {beat};
        takes.insert(takes.end(), beat->Takes().begin(), beat->Takes().end());
        for (const auto& take : takes) {
            SCOPED_TRACE(take->Name());
            Floats f(*take);
            size_t loudest = 0;
            for (size_t i = 0; i < f.data.size(); ++i)
                if (std::fabs(f.data[i]) > std::fabs(f.data[loudest])) loudest = i;
            EXPECT_LE(float(loudest) / float(f.rate), 0.015f) << "the loudest point lags the tap";
            std::vector<float> level = WindowLevels(f);
            float top = *std::max_element(level.begin(), level.end());
            for (size_t w = 24; w < level.size(); ++w)  // from 120 ms on: the next tap at 8 a second
                EXPECT_LE(level[w], top - 25.0f) << "still sounding at " << float(w) * 5 << " ms";
            if (std::string(name) == "燕叽-拍打翅膀（羽）") {
                float c = Centroid(f);
                EXPECT_GT(c, 1200.0f);
                EXPECT_LT(c, 1900.0f);
            }
        }
        // Played one after another, the takes come in turn.
        std::set<const fw::AudioClip*> heard;
        for (size_t i = 0; i < takes.size(); ++i) heard.insert(fw::AudioClip::NextTake(beat).get());
        EXPECT_EQ(heard.size(), takes.size()) << name;
    }
}

TEST(Sounds, MusicLoopsLastAtLeastThirtySecondsAndRunOnWithoutASeam) {
    for (auto clip : {NormalMusic(), BossMusic()}) {
        ASSERT_TRUE(clip);
        const fw::AudioClip& c = *clip;
        SCOPED_TRACE(c.Name());
        EXPECT_GE(c.Length(), 30.0f);
        EXPECT_EQ(c.Channels(), 2);
        // No dip where it starts over: its last moments are as loud as the end of any other bar (both loops are
        // 16 bars), and its first ones are not faded in.
        float quietestBarEnd = 0;
        for (int bar = 1; bar < 16; ++bar)
            quietestBarEnd = std::min(quietestBarEnd, LevelDb(c, c.Length() * float(bar) / 16 - 0.4f, 0.4f));
        EXPECT_GT(LevelDb(c, c.Length() - 0.4f, 0.4f), quietestBarEnd - 1);
        EXPECT_GT(LevelDb(c, 0, 0.005f), LevelDb(c, 0.005f, 0.05f) - 6) << "faded in";
        // The end runs on into the start as from one sample to the next: the start is where the last two samples
        // were heading, hardly farther off than a sample usually is from where its two before it were heading.
        auto at = [&](long i, int ch) { return c.Sample(size_t((i + long(c.Frames())) % long(c.Frames())), ch); };
        auto bend = [&](long i, int ch) { return at(i, ch) - 2 * at(i - 1, ch) + at(i - 2, ch); };
        for (int ch = 0; ch < 2; ++ch) {
            double sum = 0;
            for (long i = 2; i < long(c.Frames()); ++i) sum += double(bend(i, ch)) * bend(i, ch);
            float typical = float(std::sqrt(sum / double(c.Frames() - 2)));
            EXPECT_LT(std::fabs(bend(0, ch)), 1.5f * typical);
            EXPECT_LT(std::fabs(bend(1, ch)), 1.5f * typical);
        }
    }
    auto table = BuildAudioTable();
    int music = 0;
    for (const Audio_List& l : table->Audio_item_Tabl)
        if (l.Type == Audio_Type::BGM) music += int(l.Auido_item_list.size());
    EXPECT_EQ(music, 2);
}

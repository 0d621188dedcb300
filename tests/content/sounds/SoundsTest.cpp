#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/sounds/Sounds.h"
#include "engine/scene/Log.h"

using namespace content;

namespace {

float Db(float v) {
    return 20.0f * std::log10(v);
}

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

}  // namespace

// First in this file, while no clip has been made yet.
TEST(Sounds, EveryLengthIsKnownBeforeTheClipIsMadeAndMakingKeepsIt) {
    fw::Log::Clear();
    std::vector<fw::AudioClipRef> clips = ClipsToMake();
    EXPECT_EQ(clips.size(), AllSounds().size() + 2) << "the table's clips and the two chirps";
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

TEST(Sounds, ClipsNeverClipStartAndEndSilentAndDifferFromEachOther) {
    std::set<std::vector<int16_t>> seen;
    for (const SoundEntry& e : AllSounds()) {
        ASSERT_TRUE(e.clip) << e.name;
        const fw::AudioClip& c = *e.clip;
        EXPECT_GT(c.Peak(), 0.1f) << e.name << " is all but silent";
        EXPECT_LE(Db(c.Peak()), -1.0f) << e.name;
        if (!IsMusic(e)) {  // a music loop's end runs on into its start
            EXPECT_LT(EdgeLevel(c, false, 8), 0.01f) << e.name << " starts with a click";
            EXPECT_LT(EdgeLevel(c, true, 8), 0.01f) << e.name << " ends with a click";
        }
        EXPECT_GT(c.Length(), 0.05f) << e.name;
        EXPECT_TRUE(seen.insert(c.Pcm16Data()).second) << e.name << " is a copy of another sound";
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

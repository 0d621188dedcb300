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
        EXPECT_LT(EdgeLevel(c, false, 8), 0.01f) << e.name << " starts with a click";
        EXPECT_LT(EdgeLevel(c, true, 8), 0.01f) << e.name << " ends with a click";
        EXPECT_GT(c.Length(), 0.05f) << e.name;
        EXPECT_TRUE(seen.insert(c.Pcm16Data()).second) << e.name << " is a copy of another sound";
    }
}

TEST(Sounds, MusicLoopsLastAtLeastThirtySecondsAndJoinSmoothly) {
    for (auto clip : {NormalMusic(), BossMusic()}) {
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->Length(), 30.0f) << clip->Name();
        EXPECT_EQ(clip->Channels(), 2);
        // Where the end meets the start again, neither side jumps.
        EXPECT_LT(EdgeLevel(*clip, false, 4), 0.005f) << clip->Name();
        EXPECT_LT(EdgeLevel(*clip, true, 4), 0.005f) << clip->Name();
    }
    auto table = BuildAudioTable();
    int music = 0;
    for (const Audio_List& l : table->Audio_item_Tabl)
        if (l.Type == Audio_Type::BGM) music += int(l.Auido_item_list.size());
    EXPECT_EQ(music, 2);
}

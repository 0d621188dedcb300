/*
 * Effects are looked up by category and name in Audio_Table and played as one-shots on
 * Sxf_Audio_source, while music replaces the clip on Bgm_Audio_source and loops there. The first
 * frame seeds the sound generator, applies the volumes and then starts the normal music; later
 * frames run down the effect cooldown and the music's round. Volume changes go to the sources and
 * to Temp_Data, where the first frame reads them. A missing table, entry, clip or source makes a
 * request end silently.
 */
#include "game/audio/Audio_Manager.h"

#include <cmath>

#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "game/run/Temp_Data.h"

#include "engine/ui/Slider.h"

// The result points into Audio_Table, so it is good only while that table is held and unchanged.
const Audio_Item* Audio_Manager::Find_Item(Audio_Type type, std::string_view audio_name) const {
    if (!Audio_Table) return nullptr;
    for (const Audio_List& list : Audio_Table->Audio_item_Tabl) {
        if (list.Type != type) continue;
        // Only the first list of a category counts.
        for (const Audio_Item& item : list.Auido_item_list)
            if (item.Audio_name == audio_name) return &item;
        return nullptr;
    }
    return nullptr;
}

void Audio_Manager::Lookup_And_Play(Audio_Type type, std::string_view audio_name) {
    const Audio_Item* item = Find_Item(type, audio_name);
    if (!item) return;
    // An entry with an empty clip still overwrites temp_clip; a name that isn't found leaves it as
    // it was.
    temp_clip = item->Auido_clip;
    if (temp_clip && Sxf_Audio_source) Sxf_Audio_source->PlayOneShot(temp_clip, 1.0f, Audio_Type_Name(type));
}

void Audio_Manager::Play_vxf_audio(Audio_Type type, std::string_view audio_name) {
    Lookup_And_Play(type, audio_name);
}

void Audio_Manager::Play_single_audio(Audio_Type type, std::string_view audio_name) {
    if (Cur_Audio_time > 0) return;
    // One cooldown serves all names, and it starts before the lookup, so an unknown name uses it
    // up too.
    Cur_Audio_time = Audio_CD;
    Lookup_And_Play(type, audio_name);
}

void Audio_Manager::Play_single_audio(std::string_view audio_name) {
    // "UI_click" gives the category "UI", but the lookup takes the full name. Without an
    // underscore the whole name is the prefix.
    std::string_view prefix = audio_name.substr(0, audio_name.find('_'));
    Audio_Type type;
    if (!Audio_Type_Parse(prefix, type)) return;
    // This overload restarts the cooldown without waiting for it.
    Cur_Audio_time = Audio_CD;
    Lookup_And_Play(type, audio_name);
}

void Audio_Manager::Play_audio_clip(const fw::AudioClipRef& clip) {
    if (clip && Sxf_Audio_source) Sxf_Audio_source->PlayOneShot(clip);
}

void Audio_Manager::Player_Random_Cat(float random_value) {
    // Comparisons with NaN are false, so the threshold test below would let every call through.
    if (std::isnan(random_value)) {
        fw::Log::Warning("Player_Random_Cat: the chance is not a number; nothing played");
        return;
    }
    int r = Draw(101);
    // The value is a threshold for a draw from 0 to 100: at 0 every call goes on, at 100 only a
    // draw of 100 does, above 100 none.
    if (float(r) < random_value) return;
    if (!Audio_Table || Audio_Table->Cat_list.empty()) return;
    const auto& cats = Audio_Table->Cat_list;
    const Audio_Item& item = cats[size_t(Draw(int(cats.size())))];
    Play_audio_clip(item.Auido_clip);
}

void Audio_Manager::Play_Random_auido(std::string_view audio_name) {
    for (const Audio_Data& group : audio_data_list) {
        if (group.audio_name != audio_name) continue;
        // The first group with the name decides, even when it is empty.
        if (group.audio_list.empty()) return;
        Play_audio_clip(group.audio_list[size_t(Draw(int(group.audio_list.size())))]);
        return;
    }
}

// The sound device loops the music itself, sample for sample: a restart counted in game time would leave a gap
// or cut the end at every round, and drift while the game is paused and the music plays on.
void Audio_Manager::Start_Bgm(const fw::AudioClipRef& clip) {
    // The clip must not be null, as its length is read at once; each caller checks first.
    Cur_Bgm = clip;
    bgm_lenth = clip->Length();
    cur_time = bgm_lenth;
    if (!Bgm_Audio_source) return;
    Bgm_Audio_source->SetClip(clip);
    Bgm_Audio_source->SetLoop(true);
    Bgm_Audio_source->Play(Audio_Type_Name(Audio_Type::BGM));
}

void Audio_Manager::inite_Bgm(const fw::AudioClipRef& clip) {
    if (!clip) return;
    Start_Bgm(clip);
}

void Audio_Manager::Player_Boss_bgm() {
    if (!Boss_bgm) return;
    if (Bgm_Audio_source) Bgm_Audio_source->Stop();
    Start_Bgm(Boss_bgm);
}

void Audio_Manager::Play_Other_bgm(std::string_view bgm_name) {
    const Audio_Item* item = Find_Item(Audio_Type::BGM, bgm_name);
    if (!item) return;
    temp_clip = item->Auido_clip;
    // Checked before the stop, so an unknown name or empty clip leaves the current music playing.
    if (!temp_clip) return;
    if (Bgm_Audio_source) Bgm_Audio_source->Stop();
    Start_Bgm(temp_clip);
}

void Audio_Manager::Change_Bgm_volume(float value) {
    if (!std::isfinite(value)) {
        fw::Log::Warning("Change_Bgm_volume: the volume is not a finite number; kept as it was");
        return;
    }
    value = fw::Clamp01(value);
    if (Bgm_Audio_source) Bgm_Audio_source->SetVolume(value);
    if (Temp_Data::Instance) Temp_Data::Instance->bgm_volum = value;
}

void Audio_Manager::Change_Sxf_volume(float value) {
    if (!std::isfinite(value)) {
        fw::Log::Warning("Change_Sxf_volume: the volume is not a finite number; kept as it was");
        return;
    }
    value = fw::Clamp01(value);
    if (Sxf_Audio_source) Sxf_Audio_source->SetVolume(value);
    if (sigle_Audio_source) sigle_Audio_source->SetVolume(value);
    if (Temp_Data::Instance) Temp_Data::Instance->sfx_volum = value;
}

// The countdown still runs to each round's end in game time, but a round's end restarts nothing: the source
// loops by itself.
void Audio_Manager::Update_Bgm_Time(float time) {
    if (cur_time <= 0) return;
    cur_time -= time;
    if (cur_time > 0) return;
    // The overshoot carries into the next round: with a length of 10, -0.2 becomes 9.8 and -23
    // becomes 7. A length of zero gives 0, which ends the countdown.
    cur_time = bgm_lenth > 0 ? std::fmod(cur_time, bgm_lenth) + bgm_lenth : 0.0f;
}

// Only the source pauses; cur_time keeps running down.
void Audio_Manager::Pasue_Bgm() {
    if (Bgm_Audio_source) Bgm_Audio_source->Pause();
}

void Audio_Manager::UnPasue_Bgm() {
    if (Bgm_Audio_source) Bgm_Audio_source->UnPause();
}

void Audio_Manager::Show_On_Sliders(float sfx, float bgm) {
    // The sliders only show the volumes here: their change handlers would write them back and click.
    if (sxf_slider) sxf_slider->SetValueWithoutNotify(sfx);
    if (bgm_slider) bgm_slider->SetValueWithoutNotify(bgm);
}

// Gives 0 to n - 1, and 0 for n <= 0, so callers rule out empty lists before indexing.
int Audio_Manager::Draw(int n) {
    return n > 0 ? int(sound_draws_.NextU32() % uint32_t(n)) : 0;
}

void Audio_Manager::OnFirstFrame() {
    sound_draws_.Seed(fw::Random::LastSeed().value_or(0) ^ 0x50f7c4a1ull);
    float sfx = 1;
    float bgm = stop_bgm ? 0.0f : 1.0f;
    if (Temp_Data::Instance) {
        bgm = Temp_Data::Instance->bgm_volum;
        sfx = Temp_Data::Instance->sfx_volum;
    }
    Show_On_Sliders(sfx, bgm);
    if (Bgm_Audio_source) Bgm_Audio_source->SetVolume(bgm);
    if (Sxf_Audio_source) Sxf_Audio_source->SetVolume(sfx);
    if (sigle_Audio_source) sigle_Audio_source->SetVolume(sfx);
    // Comes after the volumes, so the music's first sound already has the right level.
    inite_Bgm(normale_bgm);
}

void Audio_Manager::OnFrame() {
    float dt = GetWorld().FrameTime();
    if (Cur_Audio_time > 0) Cur_Audio_time -= dt;
    Update_Bgm_Time(dt);
}

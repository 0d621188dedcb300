// Plays the music and every named sound effect of a scene, with the music and effects volumes.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Random.h"
#include "game/audio/Audio_Data_Table.h"
#include "game/core/SigleManger.h"

namespace fw {
class Slider;
}

class Audio_Manager : public SigleManger_Mono<Audio_Manager> {
    FW_COMPONENT(Audio_Manager)
    Audio_Manager() = default;

    fw::Ref<fw::AudioSource> Sxf_Audio_source;    // every effect plays here as a one-shot
    fw::Ref<fw::AudioSource> sigle_Audio_source;  // carries the effects volume; nothing plays on it
    fw::Ref<fw::AudioSource> Bgm_Audio_source;
    std::vector<Audio_Data> audio_data_list;
    fw::AudioClipRef normale_bgm;
    fw::AudioClipRef Boss_bgm;
    fw::AudioClipRef Cur_Bgm;
    std::shared_ptr<const Audio_Data_Table> Audio_Table;
    fw::Ref<fw::Slider> sxf_slider;
    fw::Ref<fw::Slider> bgm_slider;
    float bgm_lenth = 0;
    float cur_time = 0;  // game time left in the music's round (the source loops it); 0 or less: no loop
    float Audio_CD = 0.1f;
    float Cur_Audio_time = 0;
    fw::AudioClipRef temp_clip;
    bool stop_bgm = false;  // start with silent music when no Temp_Data carries a volume

    void Play_vxf_audio(Audio_Type type, std::string_view audio_name);
    void Play_single_audio(Audio_Type type, std::string_view audio_name);
    void Play_single_audio(std::string_view audio_name);
    void Play_audio_clip(const fw::AudioClipRef& clip);
    void Player_Random_Cat(float random_value);
    void Play_Random_auido(std::string_view audio_name);
    void inite_Bgm(const fw::AudioClipRef& clip);
    void Player_Boss_bgm();
    void Play_Other_bgm(std::string_view bgm_name);
    void Change_Bgm_volume(float value);
    void Change_Sxf_volume(float value);
    void Update_Bgm_Time(float time);
    void Pasue_Bgm();
    void UnPasue_Bgm();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // Finds (type, name) in the table, keeps the clip in temp_clip and plays it on the effects source.
    void Lookup_And_Play(Audio_Type type, std::string_view audio_name);
    const Audio_Item* Find_Item(Audio_Type type, std::string_view audio_name) const;
    void Start_Bgm(const fw::AudioClipRef& clip);
    void Show_On_Sliders(float sfx, float bgm);

    // The random sounds draw from a generator of their own (seeded by the run's seed), so that which chirp
    // sounds never moves the game's own draws: a sound never changes how a run plays.
    fw::RandomStream sound_draws_{0};
    int Draw(int n);
};

// Plays an effect through the scene's audio manager, when the scene has one.
inline void PlayEffect(Audio_Type type, std::string_view name) {
    if (auto* a = Audio_Manager::Instance.Get()) a->Play_vxf_audio(type, name);
}

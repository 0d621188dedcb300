// A sound source on a scene object: its own clip played from the start, and one-shots that overlap it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"

namespace fw {

class AudioSource final : public Component {
    FW_COMPONENT(AudioSource)
    AudioSource() = default;
    // A copy takes the settings; what sounds stays with the original.
    AudioSource(const AudioSource& o)
        : Component(o), clip_(o.clip_), volume_(o.volume_), loop_(o.loop_), fadeOut_(o.fadeOut_) {}

    const AudioClipRef& Clip() const { return clip_; }
    void SetClip(AudioClipRef clip) { clip_ = std::move(clip); }
    float Volume() const { return volume_; }
    // Clamped to 0..1; applies at once to everything sounding on the source. A non-finite value is refused.
    void SetVolume(float volume);
    // The source's own clip plays round and round, its end running on into its start on the sound device itself
    // (music). Takes effect from the next Play.
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Seconds over which the source's own clip fades out when it is stopped, replaced by the next Play, or the
    // source goes away (a scene load); 0 cuts it at once. One-shots always stop at once.
    float FadeOutSeconds() const { return fadeOut_; }
    void SetFadeOutSeconds(float seconds) { fadeOut_ = seconds > 0 ? seconds : 0.0f; }

    // Nothing plays on a source that is destroyed or whose object is inactive.
    // Plays the source's clip from the start, cutting off its previous play (one-shots go on), and resumes
    // whatever was paused on the source. `type` is what the caller calls the sound, for the play record.
    void Play(std::string_view type = {});
    // Plays a clip once on top of whatever sounds; many may overlap. On a paused source it waits for UnPause.
    // A clip with takes plays them in turn (the play is recorded under the clip's name).
    // Copies of one clip started in the same frame share the loudness of one: identical waves add up, and a
    // handful of them at once would only sound as one harsh, clipped copy.
    void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f, std::string_view type = {});
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();

    // The source's own clip is sounding (not paused, not finished).
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // Seconds played of the source's own clip (of its current round, when it loops).
    float Time() const;
    // Voices of this source still sounding (its clip and one-shots, paused ones included).
    int SoundingCount() const;

    void Deactivated() override { Stop(); }
    void Destroyed() override { Stop(); }

  private:
    struct Shot {
        AudioSystem::VoiceId id;
        float scale;
        const AudioClip* clip;
        unsigned long long frame;
        int stacked;  // copies of its clip started with it in its frame
    };
    float ShotGain(const Shot& s) const;
    AudioSystem* Audio() const;
    void Forget();

    AudioClipRef clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    float fadeOut_ = 0;
    bool paused_ = false;
    AudioSystem::VoiceId main_ = 0;
    std::vector<Shot> shots_;
};

}  // namespace fw

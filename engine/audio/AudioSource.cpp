/*
 * Plays a scene object's main clip and its overlapping one-shots, holding only voice ids while the
 * world's AudioSystem owns the voices. Play and PlayOneShot reach that system through Audio(),
 * which may create it; the other methods only look it up and do without it if it is absent. Voices
 * can end or be cut off without notice, so Forget prunes the ids before a new sound starts. While
 * the pause flag is set, new one-shots start paused.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Log.h"

namespace fw {

// A destroyed source, or one on an inactive object, plays nothing (deactivation stops what sounded).
AudioSystem* AudioSource::Audio() const {
    if (!IsAlive() || !IsActiveAndEnabled()) return nullptr;
    return &EnsureAudio(Owner().GetWorld());
}

// Drops the voices that have ended.
void AudioSource::Forget() {
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    if (!a) {
        main_ = 0;
        shots_.clear();
        return;
    }
    if (main_ && !a->Sounding(main_)) main_ = 0;
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [&](const Shot& s) { return !a->Sounding(s.id); }),
                 shots_.end());
}

void AudioSource::SetVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Warning("Audio source '" + Owner().Name() + "': volume is not a finite number; kept " +
                     std::to_string(volume_));
        return;
    }
    volume_ = Clamp01(volume);
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    if (!a) return;
    if (main_) a->SetGain(main_, volume_);
    for (auto& s : shots_) a->SetGain(s.id, ShotGain(s));
}

float AudioSource::ShotGain(const Shot& s) const {
    // Clamped before the split, so equal copies add up to at most 1: volume 0.5 and scale 4 give
    // 2, cut to 1, and two copies get 0.5 each.
    return Clamp01(volume_ * s.scale) / float(s.stacked);
}

void AudioSource::Play(std::string_view type) {
    AudioSystem* a = Audio();
    if (!a) return;
    Forget();
    if (main_) a->FadeOut(main_, fadeOut_);
    // Any fade now runs without the source; dropping the id keeps later SetVolume and Pause calls
    // away from it.
    main_ = 0;
    if (paused_) {
        paused_ = false;
        for (auto& s : shots_) a->Resume(s.id);
    }
    if (!clip_) return;
    main_ = a->Start(clip_, volume_, false, loop_);
    a->Record({std::string(type), clip_->Name(), Owner().Name(), volume_, GetWorld().GameTime(), false});
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volumeScale, std::string_view type) {
    if (!clip) return;
    if (!std::isfinite(volumeScale)) {
        Log::Warning("Audio source '" + Owner().Name() + "': one-shot volume is not a finite number; '" + clip->Name() +
                     "' not played");
        return;
    }
    AudioSystem* a = Audio();
    if (!a) return;
    Forget();
    float scale = std::max(0.0f, volumeScale);
    float gain = Clamp01(volume_ * scale);
    unsigned long long frame = GetWorld().FrameCount();
    int stacked = 1;
    // Each match adds one: with two copies already started in this frame the new one is the third,
    // and all three drop to a third.
    for (auto& s : shots_) stacked += s.clip == clip.get() && s.frame == frame;
    // A clip with takes plays the next of them: the same sound, never twice the same wave in a row.
    if (AudioSystem::VoiceId id = a->Start(AudioClip::NextTake(clip), gain / float(stacked), paused_)) {
        // The 0 for stacked is a placeholder: the loop below matches this new shot too and sets
        // the real count before ShotGain divides by it. The clip asked for is stored, not the
        // take, so different takes still count as copies.
        shots_.push_back({id, scale, clip.get(), frame, 0});
        for (auto& s : shots_)
            if (s.clip == clip.get() && s.frame == frame) {
                s.stacked = stacked;
                a->SetGain(s.id, ShotGain(s));
            }
    }
    a->Record({std::string(type), clip->Name(), Owner().Name(), gain, GetWorld().GameTime(), true});
}

void AudioSource::Stop() {
    paused_ = false;
    // Audio() gives null for an inactive or destroyed source, and this must still reach the voices
    // when Deactivated or Destroyed calls it.
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    if (a) {
        if (main_) a->FadeOut(main_, fadeOut_);
        for (auto& s : shots_) a->Stop(s.id);
    }
    main_ = 0;
    shots_.clear();
}

void AudioSource::Pause() {
    paused_ = true;
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    if (!a) return;
    if (main_) a->Pause(main_);
    for (auto& s : shots_) a->Pause(s.id);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    if (!a) return;
    if (main_) a->Resume(main_);
    for (auto& s : shots_) a->Resume(s.id);
}

bool AudioSource::IsPlaying() const {
    // Sounding counts paused voices, so the flag has to be tested as well.
    if (paused_ || !main_) return false;
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    return a && a->Sounding(main_);
}

float AudioSource::Time() const {
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    return a && main_ && a->Sounding(main_) ? a->Position(main_) : 0.0f;
}

int AudioSource::SoundingCount() const {
    AudioSystem* a = Owner().GetWorld().GetSystem<AudioSystem>();
    if (!a) return 0;
    int n = main_ && a->Sounding(main_) ? 1 : 0;
    for (auto& s : shots_)
        if (a->Sounding(s.id)) ++n;
    return n;
}

}  // namespace fw

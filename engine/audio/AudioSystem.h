// The world's sound: voices on one output (the sound device or the silent backend) and a record of every play.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/scene/World.h"

namespace fw {

class AudioBackend;

// Where the sound of worlds made from now on goes. Silent is the default (tests, the headless runner); the
// desktop and browser games ask for the device, and fall back to silent when none opens.
enum class AudioOutput { Silent, Device };
void SetAudioOutput(AudioOutput output);
AudioOutput GetAudioOutput();

// Resumes the browser's audio context, which starts suspended until a user gesture. The page shell or the
// platform calls it from a touch's end, a click or a key (also exported to JavaScript as _fw_resume_audio).
// Does nothing on the desktop.
void ResumeAudio();

// One play, as the game asked for it.
struct AudioPlay {
    std::string type;    // what the caller said the sound is (a category), or empty
    std::string name;    // the clip's name
    std::string source;  // the name of the scene object whose source played it
    float volume;        // the volume it was asked to play at
    double time;         // game time
    bool oneShot;
};

class AudioSystem final : public System {
  public:
    using VoiceId = uint32_t;
    // More voices than this at once and the oldest is cut off.
    static constexpr size_t kMaxVoices = 32;
    // The record keeps the latest plays only.
    static constexpr size_t kMaxRecorded = 20000;

    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    const char* BackendName() const;
    bool IsSilent() const;

    // A new voice playing the clip at once (0 for no clip); a looping one plays until it is stopped.
    VoiceId Start(const AudioClipRef& clip, float gain, bool startPaused, bool loop = false);
    void Stop(VoiceId v);
    // Turns the voice down to silence over `seconds` of real time, then stops it (at once for 0 or less). A voice
    // fading out belongs to nobody: it goes on by itself, through scene loads too.
    void FadeOut(VoiceId v, float seconds);
    void Pause(VoiceId v);
    void Resume(VoiceId v);
    void SetGain(VoiceId v, float gain);
    // Started and neither stopped nor played to its end (paused voices count).
    bool Sounding(VoiceId v) const;
    float Position(VoiceId v) const;
    float Gain(VoiceId v) const;
    // The gains of every sounding voice added up: how loud the mix can get at most.
    float SoundingGainSum() const;
    size_t SoundingCount() const { return voices_.size(); }

    void Record(AudioPlay play);
    const std::deque<AudioPlay>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }

    void Advance(float scaledDt, float unscaledDt) override;
    void ResumeOutput();

  private:
    struct Voice {
        AudioClipRef clip;  // kept alive while it sounds
        unsigned long long order;
        float gain;
        float fadeFor = 0;   // the fade's whole length, seconds; 0 for a voice that is not fading
        float fadeLeft = 0;  // seconds of the fade still to go
        float fadeFrom = 0;  // the gain the fade started from
    };
    void Reap();

    std::unique_ptr<AudioBackend> backend_;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    unsigned long long order_ = 0;
    std::deque<AudioPlay> plays_;
};

// The world's audio system, made on first use with the output chosen by SetAudioOutput.
AudioSystem& EnsureAudio(World& world);

}  // namespace fw

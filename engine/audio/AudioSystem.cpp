/*
 * Keeps the world's voices by id and forwards their playback to a backend, either the sound device
 * or a silent one that only keeps time. EnsureAudio builds the system on first use; Start then
 * hands out ids, and Advance moves the backend on, steps the fades and removes what has ended.
 * Calls on an id whose voice is gone do nothing, so callers may hold stale ones. A voice dropped
 * from the map is also stopped in the backend, which keeps the two in step.
 */
#include "engine/audio/AudioSystem.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define FW_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define FW_EXPORT
#endif

namespace fw {

namespace {
AudioOutput gOutput = AudioOutput::Silent;
}  // namespace

void SetAudioOutput(AudioOutput output) {
    gOutput = output;
}
AudioOutput GetAudioOutput() {
    return gOutput;
}

void ResumeAudio() {
    // Looks the system up without creating it, so a call before the first sound does nothing.
    if (World* w = World::CurrentOrNull())
        if (auto* a = w->GetSystem<AudioSystem>()) a->ResumeOutput();
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // The other methods use backend_ without a check, so it must not be null.
    if (!backend_) backend_ = CreateSilentBackend();
}

AudioSystem::~AudioSystem() {
    for (auto& [id, v] : voices_) backend_->Stop(id);
    voices_.clear();
}

const char* AudioSystem::BackendName() const {
    return backend_->Name();
}
bool AudioSystem::IsSilent() const {
    return backend_->IsSilent();
}

AudioSystem::VoiceId AudioSystem::Start(const AudioClipRef& clip, float gain, bool startPaused, bool loop) {
    if (!clip) return 0;
    // Ended voices go first, so that they don't cost a live one its place.
    Reap();
    while (voices_.size() >= kMaxVoices) {
        // Ids can wrap round, so age is judged by order, which grows with each voice stored.
        auto oldest = voices_.begin();
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (it->second.order < oldest->second.order) oldest = it;
        backend_->Stop(oldest->first);
        voices_.erase(oldest);
    }
    VoiceId id = next_++;
    // 0 means no voice to callers, so the counter skips it when it wraps.
    if (next_ == 0) next_ = 1;
    if (!backend_->Start(id, clip, gain, loop)) return 0;
    if (startPaused) backend_->Pause(id);
    voices_[id] = Voice{clip, order_++, gain};
    return id;
}

void AudioSystem::FadeOut(VoiceId v, float seconds) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    // Written as a negation so that NaN also stops the voice at once.
    if (!(seconds > 0)) {
        Stop(v);
        return;
    }
    Voice& voice = it->second;
    voice.fadeFor = voice.fadeLeft = seconds;
    // Taken from the present gain, so a second call during a fade carries on down from the level
    // reached.
    voice.fadeFrom = voice.gain;
}

void AudioSystem::Stop(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    backend_->Stop(v);
    voices_.erase(it);
}

void AudioSystem::Pause(VoiceId v) {
    if (voices_.count(v)) backend_->Pause(v);
}
void AudioSystem::Resume(VoiceId v) {
    if (voices_.count(v)) backend_->Resume(v);
}
void AudioSystem::SetGain(VoiceId v, float gain) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    it->second.gain = gain;
    backend_->SetGain(v, gain);
}

float AudioSystem::Gain(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? 0.0f : it->second.gain;
}

float AudioSystem::SoundingGainSum() const {
    float sum = 0;
    for (auto& [id, v] : voices_)
        if (!backend_->Finished(id)) sum += v.gain;
    return sum;
}

bool AudioSystem::Sounding(VoiceId v) const {
    return v != 0 && voices_.count(v) != 0 && !backend_->Finished(v);
}

float AudioSystem::Position(VoiceId v) const {
    return voices_.count(v) ? backend_->Position(v) : 0.0f;
}

void AudioSystem::Record(AudioPlay play) {
    plays_.push_back(std::move(play));
    if (plays_.size() > kMaxRecorded) plays_.pop_front();
}

void AudioSystem::Reap() {
    // Ids are gathered first, since erasing from the map inside the range-for would invalidate its
    // iterator.
    std::vector<VoiceId> done;
    for (auto& [id, v] : voices_)
        if (backend_->Finished(id)) done.push_back(id);
    for (VoiceId id : done) {
        // A finished voice is stopped too, as that is how the backend lets go of its own entry for
        // it.
        backend_->Stop(id);
        voices_.erase(id);
    }
}

void AudioSystem::Advance(float, float unscaledDt) {
    // Sound plays in real time: a paused game (time scale 0) still hears what already sounds.
    backend_->Advance(unscaledDt);
    std::vector<VoiceId> faded;
    for (auto& [id, v] : voices_) {
        if (v.fadeFor <= 0) continue;
        v.fadeLeft -= unscaledDt;
        if (v.fadeLeft <= 0) {
            faded.push_back(id);
            continue;
        }
        // Down along a quarter sine: smooth at its start, and quickest where the ear minds a change least.
        float x = v.fadeLeft / v.fadeFor;
        // With a starting gain of 0.8 and half the time left, this gives 0.8 * sin(0.785), about
        // 0.57.
        v.gain = v.fadeFrom * std::sin(1.5707963f * x);
        backend_->SetGain(id, v.gain);
    }
    for (VoiceId id : faded) Stop(id);
    Reap();
}

void AudioSystem::ResumeOutput() {
    backend_->ResumeOutput();
}

AudioSystem& EnsureAudio(World& world) {
    if (auto* a = world.GetSystem<AudioSystem>()) return *a;
    std::unique_ptr<AudioBackend> backend;
    if (gOutput == AudioOutput::Device) {
        std::string why;
        backend = CreateDeviceBackend(why);
        static bool told = false;  // one line per run, not per world
        if (!backend && !told) {
            told = true;
            Log::Info("Sound: " + why + ", playing silently");
        }
    }
    if (!backend) backend = CreateSilentBackend();
    return world.AddSystem<AudioSystem>(std::move(backend));
}

}  // namespace fw

extern "C" FW_EXPORT void fw_resume_audio() {
    fw::ResumeAudio();
}

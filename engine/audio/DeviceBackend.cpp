// The sound device through OpenAL: OpenAL Soft on the desktop, emscripten's Web Audio implementation in the
// browser. Each voice is an OpenAL source; each clip is uploaded once as a buffer.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceTable.h"
#include "engine/scene/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fw {

namespace {

#ifndef __EMSCRIPTEN__
// OpenAL Soft tries every driver it knows, and ALSA writes its complaints straight to standard error when a
// machine has no sound card; the caller reports the outcome in one line instead.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};
#else
// Browsers start an audio context suspended until the page gets a gesture (iPhones count only the end of a
// touch); every later gesture resumes it again should the system have suspended it meanwhile.
// clang-format off
// A page that holds the game still (hidden, or waiting for the phone to be turned) says so with Module.audioHeld.
EM_JS(void, fw_audio_resume_contexts, (), {
    try {
        if (Module.audioHeld || typeof AL == 'undefined' || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
            if (c && c.audioCtx && c.audioCtx.state != 'running') c.audioCtx.resume();
        }
    } catch (e) {
    }
});
EM_JS(void, fw_audio_listen_for_gestures, (), {
    if (typeof document == 'undefined' || Module.fwAudioListening) return;
    Module.fwAudioListening = true;
    var resume = function() { _fw_resume_audio(); };
    ['touchend', 'pointerup', 'mouseup', 'keydown', 'click'].forEach(function(name) {
        document.addEventListener(name, resume, true);
    });
});
// clang-format on
#endif

class DeviceBackend final : public AudioBackend {
  public:
    ~DeviceBackend() override {
        for (auto& [id, v] : voices_) {
            if (!v.src) continue;
            alSourceStop(v.src);
            alDeleteSources(1, &v.src);
        }
        for (ALuint s : spare_) alDeleteSources(1, &s);
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
        alcMakeContextCurrent(nullptr);
        if (context_) alcDestroyContext(context_);
        if (device_) alcCloseDevice(device_);
    }

    // In the browser the sound device is opened at the player's first gesture: an audio context could not
    // sound before one anyway, and making it is a visible part of a phone's start. Until then voices keep time
    // and start where they would be.
    void OpenLater() { openLater_ = true; }

    bool Open(std::string& why) {
        openLater_ = false;
        {
#ifndef __EMSCRIPTEN__
            QuietStderr quiet;
#endif
            device_ = alcOpenDevice(nullptr);
            if (device_) context_ = alcCreateContext(device_, nullptr);
        }
        if (!device_) {
            why = "no sound device";
            return false;
        }
        if (!context_ || !alcMakeContextCurrent(context_)) {
            why = "the sound device gave no context";
            return false;
        }
#ifdef __EMSCRIPTEN__
        fw_audio_listen_for_gestures();
#endif
        return true;
    }

    const char* Name() const override {
        return "openal";
    }
    bool IsSilent() const override {
        return false;
    }

    bool Start(uint32_t voice, const AudioClipRef& clip, float gain, bool loop) override {
        // A clip still being made elsewhere waits, keeping time, and starts where it would be by then.
        if (!clip->Ready() || !context_) {
            voices_.Set(voice, Voice{0, clip, gain, 0, false, loop});
            return true;
        }
        ALuint src = Play(clip, gain, 0, loop);
        if (!src) return false;
        voices_.Set(voice, Voice{src, clip, gain, 0, false, loop});
        return true;
    }

    void Stop(uint32_t voice) override {
        Voice* v = voices_.Find(voice);
        if (!v) return;
        if (ALuint src = v->src) {
            alSourceStop(src);
            alSourcei(src, AL_BUFFER, 0);
            spare_.push_back(src);
        }
        voices_.Erase(voice);
    }
    void Pause(uint32_t voice) override {
        Voice* v = voices_.Find(voice);
        if (!v) return;
        v->paused = true;
        if (v->src) alSourcePause(v->src);
    }
    void Resume(uint32_t voice) override {
        Voice* v = voices_.Find(voice);
        if (!v) return;
        v->paused = false;
        if (!v->src) return;
        ALint state = 0;
        alGetSourcei(v->src, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) alSourcePlay(v->src);
    }
    void SetGain(uint32_t voice, float gain) override {
        Voice* v = voices_.Find(voice);
        if (!v) return;
        v->gain = gain;
        if (v->src) alSourcef(v->src, AL_GAIN, gain);
    }
    bool Finished(uint32_t voice) const override {
        const Voice* v = voices_.Find(voice);
        if (!v) return true;
        if (!v->src) return !v->loop && v->waited >= v->clip->Length();
        ALint state = 0;
        alGetSourcei(v->src, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }
    float Position(uint32_t voice) const override {
        const Voice* v = voices_.Find(voice);
        if (!v) return 0;
        if (!v->src) return WaitedInClip(*v);
        ALfloat s = 0;
        alGetSourcef(v->src, AL_SEC_OFFSET, &s);
        return s;
    }
    void Advance(float realSeconds) override {
        for (auto& [id, v] : voices_) {
            if (v.src) continue;
            if (!v.paused) v.waited += realSeconds;
            if (!context_ || !v.clip->Ready() || (!v.loop && v.waited >= v.clip->Length())) continue;
            v.src = Play(v.clip, v.gain, WaitedInClip(v), v.loop);
            if (v.src && v.paused) alSourcePause(v.src);
        }
        // Buffers of clips nobody holds any more (a voice holds its clip while it sounds).
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void ResumeOutput() override {
#ifdef __EMSCRIPTEN__
        if (openLater_) {
            std::string why;
            if (!Open(why)) Log::Info("Sound: " + why + ", playing silently");
        }
        fw_audio_resume_contexts();
#endif
    }

  private:
    struct Voice {
        ALuint src = 0;  // 0 while the clip is not made yet
        AudioClipRef clip;
        float gain = 1;
        float waited = 0;  // seconds a waiting voice would have played
        bool paused = false;
        bool loop = false;
    };
    // Where in its clip a waiting voice would be by now.
    static float WaitedInClip(const Voice& v) {
        float len = v.clip->Length();
        return v.loop ? std::fmod(v.waited, len) : std::min(v.waited, len);
    }
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint id;
    };

    // A source playing the clip from `offset` seconds, or 0.
    // The looping is OpenAL's own, so the clip's end runs into its start without a gap (in the browser, a looping
    // buffer source).
    ALuint Play(const AudioClipRef& clip, float gain, float offset, bool loop) {
        ALuint buffer = BufferFor(clip);
        if (!buffer) return 0;
        ALuint src = 0;
        if (!spare_.empty()) {
            src = spare_.back();
            spare_.pop_back();
        } else {
            alGetError();
            alGenSources(1, &src);
            if (alGetError() != AL_NO_ERROR) return 0;
            // Sounds are not placed in space: every source sits on the listener.
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0, 0, 0);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0);
        }
        alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcei(src, AL_BUFFER, ALint(buffer));
        alSourcef(src, AL_GAIN, gain);
        if (offset > 0) alSourcef(src, AL_SEC_OFFSET, offset);
        alSourcePlay(src);
        return src;
    }

    ALuint BufferFor(const AudioClipRef& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) {
            if (it->second.clip.lock() == clip) return it->second.id;
            alDeleteBuffers(1, &it->second.id);  // an older clip lived at this address
            buffers_.erase(it);
        }
        std::vector<int16_t> converted;
        const std::vector<int16_t>* pcm = &clip->Pcm16Data();
        if (clip->GetFormat() != AudioClip::Format::Pcm16) pcm = &(converted = clip->ToPcm16());
        if (pcm->empty()) return 0;
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(id, format, pcm->data(), ALsizei(pcm->size() * sizeof(int16_t)), clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers_[clip.get()] = Buffer{clip, id};
        return id;
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool openLater_ = false;
    VoiceTable<Voice> voices_;
    std::vector<ALuint> spare_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateDeviceBackend(std::string& why) {
    auto b = std::make_unique<DeviceBackend>();
#ifdef __EMSCRIPTEN__
    (void)why;
    b->OpenLater();
#else
    if (!b->Open(why)) return nullptr;
#endif
    return b;
}

}  // namespace fw

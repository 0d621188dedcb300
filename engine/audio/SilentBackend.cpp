/*
 * Keeps time for voices without making a sound, so that they still end and report positions. Start
 * stores the clip's length, Advance moves each unpaused voice on by real seconds, and Finished and
 * Position work from those two numbers.
 */
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceTable.h"

namespace fw {

namespace {

class SilentBackend final : public AudioBackend {
  public:
    const char* Name() const override { return "silent"; }
    bool IsSilent() const override { return true; }
    bool Start(uint32_t voice, const AudioClipRef& clip, float /*gain*/, bool loop) override {
        voices_.Set(voice, Voice{clip->Length(), 0, false, loop});
        return true;
    }
    void Stop(uint32_t voice) override { voices_.Erase(voice); }
    void Pause(uint32_t voice) override {
        if (Voice* v = voices_.Find(voice)) v->paused = true;
    }
    void Resume(uint32_t voice) override {
        if (Voice* v = voices_.Find(voice)) v->paused = false;
    }
    void SetGain(uint32_t, float) override {}
    bool Finished(uint32_t voice) const override {
        const Voice* v = voices_.Find(voice);
        // An unknown or erased voice counts as finished; a looping one doesn't finish by itself.
        return !v || (!v->loop && v->position >= v->length);
    }
    float Position(uint32_t voice) const override {
        const Voice* found = voices_.Find(voice);
        if (!found) return 0;
        const Voice& v = *found;
        // The stored position keeps growing over the rounds: 5 seconds into a 2 second loop gives
        // 1. The length test avoids fmod by zero, which gives NaN.
        if (v.loop) return v.length > 0 ? std::fmod(v.position, v.length) : 0.0f;
        return v.position < v.length ? v.position : v.length;
    }
    void Advance(float realSeconds) override {
        for (auto& [id, v] : voices_)
            if (!v.paused) v.position += realSeconds;
    }

  private:
    struct Voice {
        float length;
        float position;
        bool paused;
        bool loop;
    };
    VoiceTable<Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSilentBackend() {
    return std::make_unique<SilentBackend>();
}

}  // namespace fw

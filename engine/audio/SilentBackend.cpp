#include <cmath>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace fw {

namespace {

class SilentBackend final : public AudioBackend {
  public:
    const char* Name() const override { return "silent"; }
    bool IsSilent() const override { return true; }
    bool Start(uint32_t voice, const AudioClipRef& clip, float /*gain*/, bool loop) override {
        voices_[voice] = Voice{clip->Length(), 0, false, loop};
        return true;
    }
    void Stop(uint32_t voice) override { voices_.erase(voice); }
    void Pause(uint32_t voice) override {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = true;
    }
    void Resume(uint32_t voice) override {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
    }
    void SetGain(uint32_t, float) override {}
    bool Finished(uint32_t voice) const override {
        auto it = voices_.find(voice);
        return it == voices_.end() || (!it->second.loop && it->second.position >= it->second.length);
    }
    float Position(uint32_t voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return 0;
        const Voice& v = it->second;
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
    std::unordered_map<uint32_t, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSilentBackend() {
    return std::make_unique<SilentBackend>();
}

}  // namespace fw

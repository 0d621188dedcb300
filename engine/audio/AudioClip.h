// A sound in memory: interleaved PCM, mono or stereo, 16-bit or float, at a sample rate. A clip may also be made
// later: its shape (and so its length) is known at once, its samples come from a maker on first need or are
// handed over from elsewhere (a worker), so an output that only counts time never has them made.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fw {

class AudioClip;
// Clips are shared and never change once made; components hold them through this.
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    enum class Format { Pcm16, Float };

    // Interleaved samples (frames × channels). Bad input (no name, channels other than 1 or 2, a rate outside
    // 1000..192000 Hz, a sample count that is not whole frames, a non-finite float) logs an error and gives null.
    static AudioClipRef FromPcm16(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);
    static AudioClipRef FromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples);
    // 16-bit samples made on first need by `make` (which may be empty: the samples are then only handed over
    // through Provide). The same checks as above; `frames` must be at least 1.
    using PcmMaker = std::function<std::vector<int16_t>()>;
    // `takes` are other versions of the same sound, played in turn with this one (NextTake) so that a sound
    // heard many times a minute never repeats itself exactly; each must have this clip's shape (one that has
    // not is left out, with an error line).
    static AudioClipRef Later(std::string name, int channels, int sampleRate, size_t frames, PcmMaker make,
                              std::vector<AudioClipRef> takes = {});

    // The version of `clip` to play now: the clip itself and its takes, one after the other.
    static AudioClipRef NextTake(const AudioClipRef& clip);
    const std::vector<AudioClipRef>& Takes() const { return takes_; }

    // The samples are there (always, for a clip made from samples). Safe to ask from any thread.
    bool Ready() const { return ready_.load(std::memory_order_acquire); }
    // Makes the samples now if they are not there yet; another thread asking meanwhile waits for the same making.
    // A maker that gives the wrong number of samples logs an error and the clip is cut or padded with silence to
    // its shape, which never changes.
    void Make() const;
    // Hands over samples made elsewhere; false (and an error line) when they do not fit the shape. Ignored when
    // the samples are already there.
    bool Provide(std::vector<int16_t> samples) const;

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    Format GetFormat() const { return format_; }
    size_t Frames() const { return frames_; }
    // Seconds.
    float Length() const { return float(frames_) / float(sampleRate_); }

    // A sample as a float in [-1, 1] whatever the storage.
    float Sample(size_t frame, int channel) const;
    // The largest absolute sample value, as a fraction of full scale.
    float Peak() const;
    // The samples as interleaved 16-bit PCM (what the sound device is given).
    std::vector<int16_t> ToPcm16() const;

    // The stored samples (a clip made later makes them first).
    const std::vector<int16_t>& Pcm16Data() const {
        Make();
        return pcm16_;
    }
    const std::vector<float>& FloatData() const { return float_; }

  private:
    AudioClip() = default;
    // A clip of that shape with no samples yet.
    static std::shared_ptr<AudioClip> Shaped(std::string name, int channels, int sampleRate, Format format,
                                             size_t frames);
    mutable std::mutex lock_;  // held while the samples are made or handed over
    mutable std::atomic<bool> ready_{true};
    mutable std::atomic<unsigned> turn_{0};
    PcmMaker make_;
    std::vector<AudioClipRef> takes_;
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    Format format_ = Format::Pcm16;
    size_t frames_ = 0;
    mutable std::vector<int16_t> pcm16_;
    std::vector<float> float_;
};

}  // namespace fw

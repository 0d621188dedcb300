// A sound in memory: interleaved PCM, mono or stereo, 16-bit or float, at a sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

    const std::vector<int16_t>& Pcm16Data() const { return pcm16_; }
    const std::vector<float>& FloatData() const { return float_; }

  private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    Format format_ = Format::Pcm16;
    size_t frames_ = 0;
    std::vector<int16_t> pcm16_;
    std::vector<float> float_;
};

}  // namespace fw

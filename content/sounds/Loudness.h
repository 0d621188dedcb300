// Loudness as a listener hears it (ITU-R BS.1770: K-weighting, 400 ms blocks, gating), and the other figures
// the mix is checked by: peak, DC, clicks and what a phone's small speaker keeps.
#pragma once

#include <cstddef>
#include <vector>

namespace content::loudness {

// Interleaved float samples, as read from a clip, a buffer or a WAV file.
struct Samples {
    const float* data;
    size_t frames;
    int channels;
    int rate;
};

// Below this a block counts as silence (BS.1770's absolute gate).
constexpr float kSilence = -70.0f;

// Loudness of every 400 ms block that starts each 100 ms (LUFS); a sound shorter than a block is measured as
// one block with silence after it, as a player hears it among quiet.
std::vector<float> BlockLoudness(const Samples& s);
// Gated integrated loudness (LUFS): the blocks above the absolute gate and within 10 LU of their mean.
// kSilence for silence.
float Integrated(const Samples& s);
// The loudest 400 ms (LUFS): what a short cue is heard at.
float Loudest(const Samples& s);
// The largest absolute sample in dB of full scale.
float PeakDb(const Samples& s);
// The mean of each channel, the largest in absolute value (a fraction of full scale).
float Dc(const Samples& s);
// A step a listener hears as a click: the first or last sample away from zero, or a sound that jumps out of
// silence (within 2 ms of nearly nothing, a tenth of the clip's peak). Empty when there is none; otherwise
// where, in seconds. A loop's ends run on into each other, so only the jumps inside it count.
struct Click {
    bool found = false;
    float at = 0;
};
Click FindClick(const Samples& s, bool loop = false);
// The same sound through a phone's speaker, which gives almost nothing below 400 Hz (a second-order high-pass).
std::vector<float> ThroughPhoneSpeaker(const Samples& s);

}  // namespace content::loudness

/*
 * Builds sound clips whose shape (channels, rate, frame count) is fixed at construction, while the
 * samples are either stored at once or filled in later. The factory functions check their input
 * and return null with an error line when it is bad. A clip made later starts as not ready and is
 * filled once, by its maker or by samples handed over, whichever comes first. The ready flag and
 * the lock guard that one change, after which the samples can be read without locking.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/scene/Log.h"

namespace fw {

namespace {

bool CheckShape(const std::string& name, int channels, int sampleRate, size_t samples) {
    std::string who = "Audio clip '" + name + "': ";
    if (name.empty()) {
        Log::Error("Audio clip without a name was not made");
        return false;
    }
    if (channels != 1 && channels != 2) {
        Log::Error(who + "needs 1 or 2 channels, not " + std::to_string(channels));
        return false;
    }
    if (sampleRate < 1000 || sampleRate > 192000) {
        Log::Error(who + "sample rate " + std::to_string(sampleRate) + " Hz is outside 1000..192000");
        return false;
    }
    // The channel check above must come first: it rules out a zero divisor here. Zero samples
    // pass, so an empty clip can be made from samples.
    if (samples % size_t(channels) != 0) {
        Log::Error(who + std::to_string(samples) + " samples are not whole frames of " + std::to_string(channels) +
                   " channels");
        return false;
    }
    return true;
}

int16_t ToInt16(float v) {
    // Float clips keep finite values beyond full scale, so the clamp is what stops the conversion
    // from overflowing: 1.5 becomes 32767 and -1.5 becomes -32767.
    v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    return int16_t(std::lround(v * 32767.0f));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Shaped(std::string name, int channels, int sampleRate, Format format,
                                             size_t frames) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->channels_ = channels;
    c->sampleRate_ = sampleRate;
    c->format_ = format;
    c->frames_ = frames;
    return c;
}

AudioClipRef AudioClip::FromPcm16(std::string name, int channels, int sampleRate, std::vector<int16_t> samples) {
    if (!CheckShape(name, channels, sampleRate, samples.size())) return nullptr;
    auto c = Shaped(std::move(name), channels, sampleRate, Format::Pcm16, samples.size() / size_t(channels));
    c->pcm16_ = std::move(samples);
    return c;
}

AudioClipRef AudioClip::FromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples) {
    if (!CheckShape(name, channels, sampleRate, samples.size())) return nullptr;
    for (size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i])) {
            Log::Error("Audio clip '" + name + "': sample " + std::to_string(i) + " is not a finite number");
            return nullptr;
        }
    auto c = Shaped(std::move(name), channels, sampleRate, Format::Float, samples.size() / size_t(channels));
    c->float_ = std::move(samples);
    return c;
}

AudioClipRef AudioClip::Later(std::string name, int channels, int sampleRate, size_t frames, PcmMaker make,
                              std::vector<AudioClipRef> takes) {
    if (!CheckShape(name, channels, sampleRate, frames * size_t(channels))) return nullptr;
    if (frames == 0) {
        Log::Error("Audio clip '" + name + "': a clip made later needs its length");
        return nullptr;
    }
    auto c = Shaped(std::move(name), channels, sampleRate, Format::Pcm16, frames);
    c->make_ = std::move(make);
    for (AudioClipRef& t : takes) {
        // A null take is dropped here too. The storage format is not compared.
        if (t && t->channels_ == channels && t->sampleRate_ == sampleRate && t->frames_ == frames) {
            c->takes_.push_back(std::move(t));
            continue;
        }
        Log::Error("Audio clip '" + c->name_ + "': a take of another shape is left out");
    }
    // Shaped leaves the flag true, so it is lowered before the clip is shared with anyone.
    c->ready_.store(false, std::memory_order_release);
    return c;
}

AudioClipRef AudioClip::NextTake(const AudioClipRef& clip) {
    if (!clip || clip->takes_.empty()) return clip;
    // The counter belongs to the clip passed in. With two takes the turns run 0, 1, 2, 0: the
    // clip, takes_[0], takes_[1], then the clip again.
    unsigned turn = clip->turn_.fetch_add(1, std::memory_order_relaxed) % unsigned(clip->takes_.size() + 1);
    return turn == 0 ? clip : clip->takes_[turn - 1];
}

void AudioClip::Make() const {
    if (Ready() || !make_) return;
    std::lock_guard<std::mutex> hold(lock_);
    // Another thread may have filled the clip while this one waited for the lock. The maker runs
    // with the lock held, so it must not ask for this clip's own samples.
    if (Ready()) return;
    std::vector<int16_t> s = make_();
    // The shape never changes: a maker that gives the wrong count is cut or padded with silence.
    if (size_t want = frames_ * size_t(channels_); s.size() != want) {
        Log::Error("Audio clip '" + name_ + "': its making gave " + std::to_string(s.size()) + " samples for " +
                   std::to_string(want));
        s.resize(want, 0);
    }
    pcm16_ = std::move(s);
    // Set last: a thread that sees true through Ready also sees the finished samples.
    ready_.store(true, std::memory_order_release);
}

bool AudioClip::Provide(std::vector<int16_t> samples) const {
    if (Ready()) return true;
    if (samples.size() != frames_ * size_t(channels_)) {
        Log::Error("Audio clip '" + name_ + "': " + std::to_string(samples.size()) +
                   " samples handed over do not fit its " + std::to_string(frames_) + " frames of " +
                   std::to_string(channels_) + " channels");
        return false;
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (Ready()) return true;
    // Reached only while the clip is unfilled, so references given out by Pcm16Data on a ready
    // clip stay valid.
    pcm16_ = std::move(samples);
    ready_.store(true, std::memory_order_release);
    return true;
}

float AudioClip::Sample(size_t frame, int channel) const {
    if (frame >= frames_ || channel < 0 || channel >= channels_) return 0;
    Make();
    // Without a maker the samples may still be missing, and indexing the empty vector would be out
    // of bounds.
    if (!Ready()) return 0;
    // In stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
    size_t i = frame * size_t(channels_) + size_t(channel);
    return format_ == Format::Float ? float_[i] : float(pcm16_[i]) / 32768.0f;
}

float AudioClip::Peak() const {
    Make();
    float peak = 0;
    if (format_ == Format::Float) {
        for (float v : float_) peak = std::max(peak, std::fabs(v));
    } else {
        int m = 0;
        // Widened to int because the magnitude of -32768 does not fit 16 bits; it gives a peak of
        // exactly 1.
        for (int16_t v : pcm16_) m = std::max(m, std::abs(int(v)));
        peak = float(m) / 32768.0f;
    }
    return peak;
}

std::vector<int16_t> AudioClip::ToPcm16() const {
    Make();
    // A clip still waiting for its samples gives an empty vector here.
    if (format_ == Format::Pcm16) return pcm16_;
    std::vector<int16_t> out(float_.size());
    for (size_t i = 0; i < float_.size(); ++i) out[i] = ToInt16(float_[i]);
    return out;
}

}  // namespace fw

// A small synthesiser: oscillators, noise, envelopes, filters and a reverb, enough to make every sound of the
// game from code at start-up (nothing to download).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace content::synth {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318531f;

// The frames a buffer of that many seconds holds.
inline size_t FramesFor(float seconds, int rate) {
    return size_t(std::lround(seconds * float(rate)));
}

// Interleaved float samples.
struct Buffer {
    Buffer(float seconds, int channels = 1, int rate = kRate);
    int rate;
    int channels;
    std::vector<float> data;

    size_t Frames() const { return data.size() / size_t(channels); }
    float& At(size_t frame, int ch = 0) { return data[frame * size_t(channels) + size_t(ch)]; }
    float Seconds(size_t frame) const { return float(frame) / float(rate); }
    // Equal-power gains for a place between left (-1) and right (+1).
    static void PanGains(float pan, float& left, float& right);
};

// Deterministic noise: the same sound on every start, and no draw taken from the game's random generator.
class Noise {
  public:
    explicit Noise(uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1u) {}
    float White() { return Uniform() * 2.0f - 1.0f; }  // [-1, 1)
    float Uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_ >> 8) * (1.0f / 16777216.0f);
    }

  private:
    uint32_t state_;
};

inline float Hz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

// A phase accumulator, so that pitch can move without clicks.
struct Phasor {
    float phase = 0;
    float Next(float hz, int rate) {
        float p = phase;
        phase += hz / float(rate);
        phase -= std::floor(phase);
        return p;
    }
};

// sin(2π·phase) from a table: exact enough for pure tones, and much cheaper than the library call.
struct SineTable {
    static constexpr int kSize = 4096;
    SineTable();
    float v[kSize + 1];
};
extern const SineTable kSineTable;
inline float Sine(float phase) {
    float x = (phase - std::floor(phase)) * float(SineTable::kSize);
    int i = int(x);
    if (i >= SineTable::kSize) i = SineTable::kSize - 1;
    float f = x - float(i);
    return kSineTable.v[i] + (kSineTable.v[i + 1] - kSineTable.v[i]) * f;
}
inline float Triangle(float phase) {
    return 1.0f - 4.0f * std::fabs(phase - 0.5f);
}
inline float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0;
}
// A band-limited sawtooth (polyBLEP), bright without aliasing whistles.
inline float Saw(float phase, float dt) {
    return 2.0f * phase - 1.0f - Blep(phase, dt);
}
// A band-limited square with a pulse width.
inline float Pulse(float phase, float dt, float width = 0.5f) {
    float v = phase < width ? 1.0f : -1.0f;
    v += Blep(phase, dt);
    float p2 = phase + 1.0f - width;
    p2 -= std::floor(p2);
    return v - Blep(p2, dt);
}

// A one-pole smoother: low-pass, and high-pass as what the low-pass leaves.
struct OnePole {
    float z = 0;
    float LowPass(float x, float hz, int rate) {
        float a = 1.0f - std::exp(-kTau * hz / float(rate));
        z += a * (x - z);
        return z;
    }
    float HighPass(float x, float hz, int rate) { return x - LowPass(x, hz, rate); }
};

// A state-variable filter (trapezoidal), stable while its cutoff sweeps.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float lp = 0, bp = 0, hp = 0;
    // The coefficients of the last cutoff and resonance, kept while they stay the same.
    float lastHz = -1, lastQ = -1, k = 0, a1 = 0, a2 = 0, a3 = 0;
    void Run(float x, float hz, float q, int rate) {
        // A sweeping cutoff is retuned in steps of 0.2 %, far below what the ear tells apart.
        if (q != lastQ || std::fabs(hz - lastHz) > 0.002f * lastHz) Tune(hz, q, rate);
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
    void Tune(float hz, float q, int rate);
    float LowPass(float x, float hz, float q, int rate) {
        Run(x, hz, q, rate);
        return lp;
    }
    float BandPass(float x, float hz, float q, int rate) {
        Run(x, hz, q, rate);
        return bp;
    }
    float HighPass(float x, float hz, float q, int rate) {
        Run(x, hz, q, rate);
        return hp;
    }
};

// Envelope shapes over time t in seconds.
inline float Decay(float t, float tau) {
    return t < 0 ? 0.0f : std::exp(-t / tau);
}
// A rise from 0 to 1 over `attack` seconds that starts and ends flat (no click).
inline float Rise(float t, float attack) {
    if (t <= 0) return 0;
    if (t >= attack) return 1;
    float s = Sine(0.25f * t / attack);
    return s * s;
}
// Rises over `attack`, then decays from 1: continuous at the top of the rise, so no step anywhere.
inline float AttackDecay(float t, float attack, float tau) {
    return t < attack ? Rise(t, attack) : Decay(t - attack, tau);
}
// Linear from v0 at t0 to v1 at t1, held outside.
inline float Ramp(float t, float t0, float v0, float t1, float v1) {
    if (t <= t0) return v0;
    if (t >= t1) return v1;
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}
// Exponential from f0 at t0 to f1 at t1 (pitch sweeps), held outside.
inline float Sweep(float t, float t0, float f0, float t1, float f1) {
    if (t <= t0) return f0;
    if (t >= t1) return f1;
    return f0 * std::exp2(std::log2(f1 / f0) * (t - t0) / (t1 - t0));
}
// An exponential decay stepped once a sample: the same curve as Decay, without an exp per sample.
struct DecayStep {
    DecayStep(float tau, int rate) : k(std::exp(-1.0f / (tau * float(rate)))) {}
    float Next() {
        float r = v;
        v *= k;
        return r;
    }
    float v = 1;
    float k;
};
// Attack, hold at 1 and a release that ends at zero at `end`.
inline float Gate(float t, float attack, float end, float release) {
    if (t <= 0 || t >= end) return 0;
    float r = end - t < release ? (end - t) / release : 1.0f;
    return Rise(t, attack) * r * r;
}

// A plate-like reverb (parallel combs into all-passes), mixed into the buffer; stereo buffers get a wider tail.
void AddReverb(Buffer& b, float mix, float roomSize = 0.7f, float damping = 0.4f);
// Repeats the sound after `delay` seconds, each time `feedback` quieter.
void AddEcho(Buffer& b, float delay, float feedback, float mix);

// A gentle high-pass far below hearing (a few hertz) that takes out what drifts.
void RemoveDc(Buffer& b);
// Takes out what is left of each channel's mean without moving either end: the correction is shaped like a
// bell over the sound, zero at both ends.
void ZeroMean(Buffer& b);
// Raised-cosine fades so that the sound starts and ends at exactly zero.
void Fade(Buffer& b, float inSeconds, float outSeconds);
// Scales so that the loudest sample sits at `peakDb` decibels below full scale.
void Normalize(Buffer& b, float peakDb);
// Holds every sample at or under `ceilingDb` by turning the gain down smoothly around the peaks (a few
// milliseconds ahead of each, recovering over 50 ms), so nothing is clipped.
void Limit(Buffer& b, float ceilingDb);
// Scales to a loudness (LUFS, BS.1770) and limits to the ceiling, turning up again what the limiting took:
// `loudest` measures the loudest 400 ms (a cue), else the integrated loudness (music).
void MakeLoud(Buffer& b, float lufs, float ceilingDb, bool loudest);
// The finished sound as 16-bit samples.
std::vector<int16_t> ToPcm16(const Buffer& b);

}  // namespace content::synth

#include "content/sounds/Loudness.h"

#include <algorithm>
#include <cmath>

namespace content::loudness {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A biquad in direct form I, in double: the K-weighting's shelf sits far below the rates' Nyquist.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting's two stages (the head's high shelf and the low cut), made for the rate by the bilinear
// transform from their analog shape, so that 24 kHz music and 44.1 kHz effects are weighted alike. The maths
// functions are the float ones the synthesiser already uses: the browser's download stays small.
double Tan(double x) {
    return double(std::tan(float(x)));
}
Biquad HeadShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = Tan(kPi * f0 / rate);
    double vh = double(std::pow(10.0f, float(gainDb / 20.0)));
    double vb = double(std::pow(float(vh), 0.4996667741545416f));
    double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Biquad LowCut(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = Tan(kPi * f0 / rate);
    double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// 10·log10 by way of log2.
float Db(double power) {
    return 3.01029996f * std::log2(float(power));
}
double ToLufs(double meanSquare) {
    return meanSquare > 0 ? -0.691 + double(Db(meanSquare)) : -1e9;
}
double FromLufs(float lufs) {
    return double(std::exp2((lufs + 0.691f) * 0.332192809f));
}

// The K-weighted energy of each 100 ms step, summed over the channels (floats hold a step's sum well enough).
std::vector<float> StepEnergies(const Samples& s, size_t step) {
    std::vector<float> out;
    for (int c = 0; c < s.channels; ++c) {
        Biquad shelf = HeadShelf(s.rate), cut = LowCut(s.rate);
        size_t k = 0;
        for (size_t i = 0; i < s.frames; ++i) {
            double y = cut.Run(shelf.Run(s.data[i * size_t(s.channels) + size_t(c)]));
            if (k * step + step <= i) ++k;
            if (out.size() <= k) out.resize(k + 1, 0.0f);
            out[k] += float(y * y);
        }
    }
    return out;
}

}  // namespace

std::vector<float> BlockLoudness(const Samples& s) {
    const size_t step = size_t(s.rate) / 10;
    std::vector<float> steps = StepEnergies(s, step);
    // A block is four steps; a sound shorter than that still makes one, with silence after it.
    steps.resize(std::max<size_t>(steps.size(), 4), 0.0f);
    std::vector<float> out;
    for (size_t b = 0; b + 4 <= steps.size(); ++b) {
        double e = double(steps[b]) + steps[b + 1] + steps[b + 2] + steps[b + 3];
        out.push_back(float(std::max(double(kSilence) - 1.0, ToLufs(e / double(4 * step)))));
    }
    return out;
}

float Integrated(const Samples& s) {
    std::vector<float> blocks = BlockLoudness(s);
    auto gatedMean = [&](float gate) {
        double sum = 0;
        int n = 0;
        for (float l : blocks)
            if (l > gate) {
                sum += FromLufs(l);
                ++n;
            }
        return n ? ToLufs(sum / n) : double(kSilence);
    };
    double ungated = gatedMean(kSilence);
    if (ungated <= kSilence) return kSilence;
    return float(gatedMean(float(ungated) - 10.0f));
}

float Loudest(const Samples& s) {
    std::vector<float> blocks = BlockLoudness(s);
    return *std::max_element(blocks.begin(), blocks.end());
}

float PeakDb(const Samples& s) {
    float peak = 0;
    for (size_t i = 0; i < s.frames * size_t(s.channels); ++i) peak = std::max(peak, std::fabs(s.data[i]));
    return peak > 0 ? 2.0f * Db(double(peak)) : -200.0f;
}

float Dc(const Samples& s) {
    float worst = 0;
    for (int c = 0; c < s.channels; ++c) {
        double sum = 0;
        for (size_t i = 0; i < s.frames; ++i) sum += s.data[i * size_t(s.channels) + size_t(c)];
        float mean = s.frames ? float(sum / double(s.frames)) : 0.0f;
        if (std::fabs(mean) > std::fabs(worst)) worst = mean;
    }
    return worst;
}

Click FindClick(const Samples& s, bool loop) {
    const size_t ch = size_t(s.channels);
    auto at = [&](size_t i, size_t c) { return s.data[i * ch + c]; };
    float peak = std::pow(10.0f, PeakDb(s) / 20.0f);
    const float lsb = 1.5f / 32768.0f;         // what 16-bit rounding leaves of silence
    const size_t ramp = size_t(s.rate) / 200;  // 5 ms
    for (size_t c = 0; c < ch; ++c) {
        // The first and last 5 ms rise from and fall to silence (a raised cosine stays under this line).
        for (size_t i = 0; !loop && i < ramp && i < s.frames; ++i) {
            float bound = peak * std::min(1.0f, 2.0f * float(i) / float(ramp)) + lsb;
            if (std::fabs(at(i, c)) > bound) return {true, float(i) / float(s.rate)};
            if (std::fabs(at(s.frames - 1 - i, c)) > bound) return {true, float(s.frames - 1 - i) / float(s.rate)};
        }
        // A jump out of silence inside the sound: the 2 ms before stay under -60 dB of the peak, then one sample
        // moves by a tenth of it.
        const size_t quiet = size_t(s.rate) / 500;
        size_t quietRun = 0;
        for (size_t i = 1; i < s.frames; ++i) {
            if (quietRun >= quiet && std::fabs(at(i, c) - at(i - 1, c)) > 0.1f * peak)
                return {true, float(i) / float(s.rate)};
            quietRun = std::fabs(at(i, c)) < 0.001f * peak ? quietRun + 1 : 0;
        }
    }
    return {};
}

std::vector<float> ThroughPhoneSpeaker(const Samples& s) {
    // A second-order Butterworth high-pass at 400 Hz.
    double k = Tan(kPi * 400.0 / s.rate), q = 0.70710678118654752;
    double a0 = 1.0 + k / q + k * k;
    std::vector<float> out(s.frames * size_t(s.channels));
    for (int c = 0; c < s.channels; ++c) {
        Biquad hp{1.0 / a0, -2.0 / a0, 1.0 / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
        for (size_t i = 0; i < s.frames; ++i) {
            size_t j = i * size_t(s.channels) + size_t(c);
            out[j] = float(hp.Run(s.data[j]));
        }
    }
    return out;
}

}  // namespace content::loudness

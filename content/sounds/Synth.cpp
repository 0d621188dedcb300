#include "content/sounds/Synth.h"

#include <algorithm>

#include "content/sounds/Loudness.h"

namespace content::synth {

Buffer::Buffer(float seconds, int ch, int r) : rate(r), channels(ch), data(FramesFor(seconds, r) * size_t(ch), 0.0f) {}

void Buffer::PanGains(float pan, float& left, float& right) {
    // Pan runs over a quarter circle, so the squares of the two gains add up to 2 at every
    // position: the middle gives 1 and 1, full left about 1.41 and 0.
    float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    left = std::cos(a) * 1.41421356f;
    right = std::sin(a) * 1.41421356f;
}

SineTable::SineTable() {
    for (int i = 0; i <= kSize; ++i) v[i] = float(std::sin(6.283185307179586 * double(i) / kSize));
}
const SineTable kSineTable;

void Svf::Tune(float hz, float q, int rate) {
    lastHz = hz;
    lastQ = q;
    // The tangent runs off to infinity at half the sample rate, so the cutoff stops at 0.45 of the
    // rate; at 24000 that is 10800 Hz.
    float g = std::tan(3.14159265f * std::clamp(hz, 10.0f, 0.45f * float(rate)) / float(rate));
    k = 1.0f / std::max(q, 0.05f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

namespace {

struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    float store = 0;
    float Run(float x, float feedback, float damp) {
        float y = line[pos];
        store = y * (1.0f - damp) + store * damp;
        line[pos] = x + store * feedback;
        if (++pos == line.size()) pos = 0;
        return y;
    }
};

struct AllPass {
    std::vector<float> line;
    size_t pos = 0;
    float Run(float x) {
        float b = line[pos];
        line[pos] = x + b * 0.5f;
        if (++pos == line.size()) pos = 0;
        return b - x;
    }
};

}  // namespace

void AddReverb(Buffer& b, float mix, float roomSize, float damping) {
    // One set of combs on the summed input; each channel hears it through all-passes of its own, which is
    // what spreads a stereo tail. The tail is dark, so it runs at half the rate and is filled in between.
    const int combSizes[4] = {1116, 1188, 1277, 1356};
    const int passSizes[2][2] = {{556, 441}, {579, 464}};
    // The line lengths are counted at 44100 Hz, and the loop below takes one step per two frames:
    // at 24000 Hz the scale is about 0.272 and 1116 becomes 303.
    float scale = float(b.rate) / 2.0f / 44100.0f;
    Comb combs[4];
    for (int i = 0; i < 4; ++i) combs[i].line.assign(size_t(float(combSizes[i]) * scale), 0.0f);
    AllPass passes[2][2];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2; ++i) passes[c][i].line.assign(size_t(float(passSizes[c][i]) * scale), 0.0f);
    // The comb feedback is per pass through the line, so it needs no change for the lower rate.
    float feedback = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
    float damp = damping * damping;  // the same darkening over half as many steps
    size_t n = b.Frames();
    // passes and prev have two entries, so the buffer may have at most two channels.
    const size_t chans = size_t(b.channels);
    float* d = b.data.data();
    float prev[2] = {0, 0};
    for (size_t i = 0; i + 1 < n; i += 2) {
        float in = 0;
        for (size_t c = 0; c < chans; ++c) in += d[i * chans + c] + d[(i + 1) * chans + c];
        in *= 0.15f / float(chans);
        float y = 0;
        for (auto& comb : combs) y += comb.Run(in, feedback, damp);
        y *= 0.25f;
        for (size_t c = 0; c < chans; ++c) {
            float w = passes[c][1].Run(passes[c][0].Run(y));
            d[i * chans + c] += mix * 0.5f * (prev[c] + w);
            d[(i + 1) * chans + c] += mix * w;
            prev[c] = w;
        }
    }
}

void AddEcho(Buffer& b, float delay, float feedback, float mix) {
    size_t d = size_t(delay * float(b.rate));
    if (d == 0) return;
    size_t n = b.Frames();
    std::vector<float> wet(b.data.size(), 0.0f);
    // Going forward, wet[i - d] is already complete when it is read, which is what makes echoes
    // repeat. A delay of 0 frames would read entries of the frame being written, hence the return
    // above.
    for (size_t i = d; i < n; ++i)
        for (int c = 0; c < b.channels; ++c) {
            // The echoes cross between the channels of a stereo buffer.
            int from = b.channels == 2 ? 1 - c : c;
            wet[i * size_t(b.channels) + size_t(c)] =
                b.At(i - d, from) + wet[(i - d) * size_t(b.channels) + size_t(from)] * feedback;
        }
    for (size_t i = 0; i < b.data.size(); ++i) b.data[i] += mix * wet[i];
}

void RemoveDc(Buffer& b) {
    for (int c = 0; c < b.channels; ++c) {
        float x1 = 0, y1 = 0;
        for (size_t i = 0; i < b.Frames(); ++i) {
            float x = b.At(i, c);
            // Lets changes through and forgets a steady offset; 0.9995 puts the corner near 2 Hz
            // at a rate of 24000.
            float y = x - x1 + 0.9995f * y1;
            x1 = x;
            y1 = y;
            b.At(i, c) = y;
        }
    }
}

void ZeroMean(Buffer& b) {
    size_t n = b.Frames();
    if (n < 3) return;
    // A Hann bell: its mean is one half.
    for (int c = 0; c < b.channels; ++c) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += b.At(i, c);
        float mean = float(sum / double(n));
        for (size_t i = 0; i < n; ++i) {
            float w = 0.5f - 0.5f * std::cos(kTau * float(i) / float(n - 1));
            b.At(i, c) -= 2.0f * mean * w;
        }
    }
}

void Limit(Buffer& b, float ceilingDb) {
    const float ceiling = std::pow(10.0f, ceilingDb / 20.0f);
    size_t n = b.Frames();
    std::vector<float> g(n, 1.0f);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < b.channels; ++c) {
            float a = std::fabs(b.At(i, c));
            if (a > ceiling) g[i] = std::min(g[i], ceiling / a);
        }
    // The gain may fall by all of its range in 3 ms before a peak and rise back over 50 ms after it: each
    // pass keeps every sample's gain under what its neighbours need.
    const float down = 1.0f / (0.003f * float(b.rate)), up = 1.0f / (0.05f * float(b.rate));
    for (size_t i = 1; i < n; ++i) g[i] = std::min(g[i], g[i - 1] + up);
    for (size_t i = n - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + down);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < b.channels; ++c) b.At(i, c) *= g[i];
}

void MakeLoud(Buffer& b, float lufs, float ceilingDb, bool loudest) {
    auto measure = [&](const Buffer& x) {
        loudness::Samples s{x.data.data(), x.Frames(), x.channels, x.rate};
        return loudest ? loudness::Loudest(s) : loudness::Integrated(s);
    };
    float level = measure(b);
    if (level <= loudness::kSilence) return;
    // The limiter takes a little loudness off the loudest sounds; a few rounds give it back.
    float gainDb = lufs - level;
    Buffer out = b;
    for (int round = 0; round < 5; ++round) {
        float g = std::pow(10.0f, gainDb / 20.0f);
        for (size_t i = 0; i < out.data.size(); ++i) out.data[i] = b.data[i] * g;
        Limit(out, ceilingDb);
        float miss = lufs - measure(out);
        if (std::fabs(miss) < 0.05f) break;
        gainDb += miss;
    }
    b.data = std::move(out.data);
}

void Fade(Buffer& b, float inSeconds, float outSeconds) {
    size_t n = b.Frames();
    // The added frame keeps the divisor above zero: with a fade of 0 s one frame is still
    // silenced.
    size_t fi = std::min(n, size_t(inSeconds * float(b.rate)) + 1);
    size_t fo = std::min(n, size_t(outSeconds * float(b.rate)) + 1);
    for (size_t i = 0; i < fi; ++i) {
        float g = 0.5f - 0.5f * std::cos(3.14159265f * float(i) / float(fi));
        for (int c = 0; c < b.channels; ++c) b.At(i, c) *= g;
    }
    for (size_t i = 0; i < fo; ++i) {
        float g = 0.5f - 0.5f * std::cos(3.14159265f * float(i) / float(fo));
        for (int c = 0; c < b.channels; ++c) b.At(n - 1 - i, c) *= g;
    }
}

void Normalize(Buffer& b, float peakDb) {
    float peak = 0;
    for (float v : b.data) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    float g = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (float& v : b.data) v *= g;
}

std::vector<int16_t> ToPcm16(const Buffer& b) {
    std::vector<int16_t> pcm(b.data.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        float v = std::clamp(b.data[i], -1.0f, 1.0f) * 32767.0f;
        // The cast cuts towards zero, so half a step is added away from zero first: 0.5 becomes
        // 16383.5 and then 16384.
        pcm[i] = int16_t(v >= 0 ? v + 0.5f : v - 0.5f);
    }
    return pcm;
}

}  // namespace content::synth

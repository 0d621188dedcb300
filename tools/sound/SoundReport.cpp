// The sound report: figures of WAV files as a player hears them.
//
//   sound_report FILE.wav|DIR ...        per file: length, peak, loudness, what a phone speaker keeps, DC, clicks
//   sound_report --run DUMP.json DIR     each cue of a run (its dump's `sounds`, mixed from the clips in DIR)
//                                        against everything else sounding then: LU over the rest, per clip
//   sound_report --gaps FILE.wav         a recording's quietest moments (5 ms windows), to find gaps and dips
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/sounds/Loudness.h"

namespace fs = std::filesystem;
using content::loudness::Samples;

namespace {

// Samples are interleaved, so a frame is one sample of each channel. View only borrows `data`: the
// Wav must outlive it and `data` must not be resized meanwhile.
struct Wav {
    std::vector<float> data;
    int channels = 0;
    int rate = 0;
    size_t Frames() const { return channels ? data.size() / size_t(channels) : 0; }
    Samples View() const { return {data.data(), Frames(), channels, rate}; }
};

// Reads `n` bytes, at most four, lowest first, by walking down from the last: 44 AC gives 0xAC44,
// or 44100.
uint32_t Le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// 16-bit or 32-bit integer PCM and 32-bit float, plain or extensible: what the game and OpenAL Soft's wave
// writer write.
bool ReadWav(const fs::path& path, Wav& out, std::string& why) {
    // A file that can't be opened reads as zero bytes, so the size test below turns it away too.
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        why = "not a WAV file";
        return false;
    }
    int format = 0, bits = 0;
    // Walks the chunks after the 12-byte header: a 4-byte id, a 4-byte size, then the body. Chunks
    // of other kinds are stepped over, and the first data chunk ends the walk.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = Le(&b[at + 4], 4);
        const unsigned char* body = &b[at + 8];
        // A chunk may claim more bytes than the file holds, as in a recording cut short; reading
        // only what is there keeps `body` inside the buffer.
        size_t have = std::min<size_t>(size, b.size() - at - 8);
        if (!std::memcmp(&b[at], "fmt ", 4) && have >= 16) {
            format = int(Le(body, 2));
            out.channels = int(Le(body + 2, 2));
            out.rate = int(Le(body + 4, 4));
            bits = int(Le(body + 14, 2));
            // The extensible format keeps its real format code in the first two bytes of the
            // sub-format field, 24 bytes into the body.
            if (format == 0xfffe && have >= 26) format = int(Le(body + 24, 2));
        } else if (!std::memcmp(&b[at], "data", 4)) {
            // Without a format chunk before it, the data can't be split into frames, so this ends
            // as "no sound in it".
            if (out.channels < 1 || out.rate < 1) break;
            size_t n = have / size_t(bits / 8);
            // Drops a last frame that is not whole: 7 samples in stereo become 6.
            out.data.resize(n - n % size_t(out.channels));
            for (size_t i = 0; i < out.data.size(); ++i) {
                const unsigned char* p = body + i * size_t(bits / 8);
                if (format == 1 && bits == 16)
                    out.data[i] = float(int16_t(Le(p, 2))) / 32768.0f;
                else if (format == 1 && bits == 32)
                    out.data[i] = float(double(int32_t(Le(p, 4))) / 2147483648.0);
                else if (format == 3 && bits == 32) {
                    // The bytes are assembled as an integer first, then its bits copied, so the
                    // float comes out right whatever the alignment of `p`.
                    uint32_t u = Le(p, 4);
                    std::memcpy(&out.data[i], &u, 4);
                } else {
                    why = "a sample format other than 16-bit, 32-bit or float PCM";
                    return false;
                }
            }
            return true;
        }
        // Chunk bodies are padded to an even length that the size leaves out: a body of 5 bytes
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    why = "no sound in it";
    return false;
}

std::string Fixed(float v, int decimals = 1) {
    char s[32];
    std::snprintf(s, sizeof s, "%.*f", decimals, double(v));
    return s;
}

// Spaces that fill a name out to the table's first column: CJK characters take two columns of a terminal.
int Pad(const std::string& name) {
    // Counts columns rather than bytes, which is what printf's own width would count. The lead
    // byte tells a character's length; those of three or four bytes count as two columns. Two such
    // characters and "_bgm" make 8, leaving 14 spaces.
    int width = 0;
    for (size_t i = 0; i < name.size();) {
        unsigned char ch = static_cast<unsigned char>(name[i]);
        int len = ch < 0x80 ? 1 : ch < 0xe0 ? 2 : ch < 0xf0 ? 3 : 4;
        width += len >= 3 ? 2 : 1;
        i += size_t(len);
    }
    return std::max(0, 22 - width);
}

std::vector<fs::path> WavFiles(const std::vector<std::string>& args) {
    std::vector<fs::path> out;
    for (const std::string& a : args) {
        if (fs::is_directory(a)) {
            std::vector<fs::path> in;
            for (auto& e : fs::directory_iterator(a))
                if (e.path().extension() == ".wav") in.push_back(e.path());
            // A folder is listed in no fixed order; sorting keeps reports comparable. Subfolders
            // are not entered, and files named directly skip the extension test, so a wrong one
            // gets its error from ReadWav.
            std::sort(in.begin(), in.end());
            out.insert(out.end(), in.begin(), in.end());
        } else {
            out.push_back(a);
        }
    }
    return out;
}

int Table(const std::vector<std::string>& args) {
    using namespace content::loudness;
    std::printf("%-22s %8s %9s %9s %9s %9s %8s  %s\n", "clip", "length", "peak", "loudest", "integr.", "phone", "DC",
                "click");
    std::printf("%-22s %8s %9s %9s %9s %9s %8s\n", "", "s", "dBFS", "LUFS", "LUFS", "LU lost", "");
    int failed = 0;
    for (const fs::path& p : WavFiles(args)) {
        Wav w;
        std::string why;
        if (!ReadWav(p, w, why)) {
            std::fprintf(stderr, "sound_report: %s: %s\n", p.string().c_str(), why.c_str());
            // One unreadable file doesn't stop the table; it only makes the exit status 1 once the
            // others are printed.
            failed = 1;
            continue;
        }
        Samples s = w.View();
        std::vector<float> phone = ThroughPhoneSpeaker(s);
        float loudest = Loudest(s);
        // Same frames and channels as the original, so the two compare directly: -14 LUFS in full
        // and -20 through the speaker is 6 LU lost.
        float lost = loudest - Loudest({phone.data(), s.frames, s.channels, s.rate});
        std::string name = p.stem().string();
        // The music loops ("..._bgm"): its ends are its seam, not its edges.
        bool loop = name.size() > 4 && name.compare(name.size() - 4, 4, "_bgm") == 0;
        Click c = FindClick(s, loop);
        std::printf("%s%*s %8s %9s %9s %9s %9s %8s  %s\n", name.c_str(), Pad(name), "",
                    Fixed(float(s.frames) / float(s.rate), 2).c_str(), Fixed(PeakDb(s)).c_str(), Fixed(loudest).c_str(),
                    Fixed(Integrated(s)).c_str(), Fixed(lost).c_str(), Fixed(Dc(s), 4).c_str(),
                    c.found ? ("at " + Fixed(c.at * 1000, 1) + " ms").c_str() : "none");
    }
    return failed;
}

// A clip at the mix's rate (linear in between: enough for loudness).
std::vector<float> MonoAt(const Wav& w, int rate) {
    size_t n = size_t(double(w.Frames()) * rate / w.rate);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        // The place in the source of output frame `i`: going from 22050 to 44100 Hz, frame 3 falls
        // at 1.5, halfway between source frames 1 and 2. Past the last frame the clamps below hold
        // its value.
        double x = double(i) * w.rate / rate;
        size_t a = std::min(size_t(x), w.Frames() - 1), b = std::min(a + 1, w.Frames() - 1);
        float f = float(x - double(a)), v = 0;
        for (int c = 0; c < w.channels; ++c)
            v += w.data[a * size_t(w.channels) + size_t(c)] * (1 - f) + w.data[b * size_t(w.channels) + size_t(c)] * f;
        // A stereo clip heard as mono keeps its loudness: the channels' energies add.
        out[i] = w.channels == 2 ? v * 0.5f * std::sqrt(2.0f) : v;
    }
    return out;
}

// Rebuilds the run as one mono mix, then takes each cue back out of it to measure what it competed
// with. A missing clip ends the run, since a mix without it would flatter the other cues.
int Run(const std::string& dumpPath, const std::string& dir) {
    using content::loudness::Loudest;
    std::ifstream f(dumpPath);
    // With exceptions off, bad or empty input gives a discarded value instead of throwing, and the
    // check below catches it.
    nlohmann::json dump = nlohmann::json::parse(f, nullptr, false);
    if (dump.is_discarded() || !dump.contains("sounds")) {
        std::fprintf(stderr, "sound_report: %s is not a state dump with sounds\n", dumpPath.c_str());
        return 2;
    }
    const int rate = 44100;
    std::map<std::string, std::vector<float>> clips;
    struct Play {
        std::string name;
        bool music;
        size_t at;
    };
    std::vector<Play> plays;
    double end = 0;
    for (auto& p : dump["sounds"]) {
        std::string name = p.value("name", "");
        if (!clips.count(name)) {
            Wav w;
            std::string why;
            if (!ReadWav(fs::path(dir) / (name + ".wav"), w, why)) {
                std::fprintf(stderr, "sound_report: no clip '%s' in %s (%s)\n", name.c_str(), dir.c_str(), why.c_str());
                return 1;
            }
            clips[name] = MonoAt(w, rate);
        }
        double t = p.value("time", 0.0);
        // Copies of a clip started together sound as one (the source shares one copy's loudness among them).
        bool twin = false;
        // Starts are compared as whole samples, so times of 1.00001 s and 1.00002 s, both sample
        // 44100, are twins. A twin is neither mixed nor counted as a play.
        for (const Play& q : plays) twin |= q.name == name && q.at == size_t(t * rate);
        if (twin) continue;
        plays.push_back({name, p.value("type", "") == "BGM", size_t(t * rate)});
        // Music counts here for one pass only; the mix ends with whichever clip's single pass ends
        // last.
        end = std::max(end, t + double(clips[name].size()) / rate);
    }
    // Everything a player hears, and each cue's own part.
    std::vector<float> mix(size_t(end * rate) + 1, 0.0f), music(mix.size(), 0.0f);
    // Takes the next music in the dump's order, not by time, so the dump must list music in the
    // order it starts. The last one runs to the end of the mix.
    auto musicEnd = [&](size_t i) {
        for (size_t j = i + 1; j < plays.size(); ++j)
            if (plays[j].music) return plays[j].at;
        return mix.size();
    };
    for (size_t i = 0; i < plays.size(); ++i) {
        const auto& c = clips[plays[i].name];
        // The music loops until the next music replaces it.
        size_t until = plays[i].music ? musicEnd(i) : std::min(mix.size(), plays[i].at + c.size());
        for (size_t k = plays[i].at; k < until; ++k) {
            // The remainder wraps music round: for a clip of 100 samples started at 50, k = 170
            // reads sample 20. A cue stops at its own end and never wraps.
            float v = c[(k - plays[i].at) % c.size()];
            mix[k] += v;
            if (plays[i].music) music[k] += v;
        }
    }
    std::map<std::string, std::vector<float>> over, overMusic;
    const size_t block = rate * 4 / 10;
    for (const Play& p : plays) {
        if (p.music) continue;
        const auto& c = clips[p.name];
        // The cue's loudest 400 ms, and what else sounds in those same 400 ms.
        float best = -1e9f;
        size_t bestAt = p.at;
        // Steps by 100 ms. The first window is measured even if the cue is shorter than 400 ms,
        // with silence filling it; later ones must fit whole. A 600 ms cue (26460 samples) gets
        // windows at 0, 4410 and 8820.
        for (size_t s = p.at; s == p.at || s + block <= p.at + c.size(); s += rate / 10) {
            std::vector<float> cue(block, 0.0f);
            for (size_t k = 0; k < block && s + k < p.at + c.size(); ++k) cue[k] = c[s - p.at + k];
            float l = Loudest({cue.data(), block, 1, rate});
            if (l > best) best = l, bestAt = s;
        }
        std::vector<float> rest(block, 0.0f), tune(block, 0.0f);
        for (size_t k = 0; k < block && bestAt + k < mix.size(); ++k) {
            size_t j = bestAt + k - p.at;
            // Only this play is subtracted, so another play of the same clip that overlaps it
            // still counts as the rest.
            rest[k] = mix[bestAt + k] - (j < c.size() ? c[j] : 0.0f);
            tune[k] = music[bestAt + k];
        }
        // Above zero the cue is the louder: -18 LUFS against -24 gives 6 LU over.
        over[p.name].push_back(best - Loudest({rest.data(), block, 1, rate}));
        overMusic[p.name].push_back(best - Loudest({tune.data(), block, 1, rate}));
    }
    std::printf("%-22s %6s %9s %9s %9s %9s\n", "cue", "plays", "median", "least", "median", "least");
    std::printf("%-22s %6s %9s %9s %9s %9s\n", "", "", "LU over", "LU over", "LU over", "LU over");
    std::printf("%-22s %6s %19s %19s\n", "", "", "the rest", "the music");
    for (auto& [name, v] : over) {
        std::sort(v.begin(), v.end());
        std::vector<float>& m = overMusic[name];
        // Sorted apart from `v`, so the least over the rest and the least over the music may come
        // from different plays. With an even count the median is the upper of the middle two.
        std::sort(m.begin(), m.end());
        std::printf("%s%*s %6zu %9s %9s %9s %9s\n", name.c_str(), Pad(name), "", v.size(),
                    Fixed(v[v.size() / 2]).c_str(), Fixed(v.front()).c_str(), Fixed(m[m.size() / 2]).c_str(),
                    Fixed(m.front()).c_str());
    }
    return 0;
}

int Gaps(const std::string& path) {
    Wav w;
    std::string why;
    if (!ReadWav(path, w, why)) {
        std::fprintf(stderr, "sound_report: %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    // The level of each 5 ms, and how far each falls under the second around it.
    const size_t win = size_t(w.rate) / 200;
    std::vector<float> level;
    for (size_t a = 0; a + win <= w.Frames(); a += win) {
        double sum = 0;
        for (size_t i = a * size_t(w.channels); i < (a + win) * size_t(w.channels); ++i)
            sum += double(w.data[i]) * w.data[i];
        // Mean square over all channels in dB: 0.01 gives -20. The tiny addend keeps the logarithm
        // finite, putting pure silence at -200.
        level.push_back(float(10.0 * std::log10(sum / double(win * size_t(w.channels)) + 1e-20)));
    }
    // Before the first sound and after the last is the recording's own edge, not a gap.
    size_t first = 0, last = level.size();
    while (first < level.size() && level[first] < -60) ++first;
    while (last > first && level[last - 1] < -60) --last;
    // If no window reaches -60 dB, `first` and `last` meet at the end and no dips are listed.
    std::printf("%s: %.2f s, sound from %.3f s to %.3f s\n", path.c_str(), double(w.Frames()) / w.rate,
                double(first) * 0.005, double(last) * 0.005);
    struct Dip {
        size_t at;
        float level, under;
    };
    std::vector<Dip> dips;
    for (size_t i = first; i < last; ++i) {
        // A hundred windows each way, cut at the sound's own ends so the silence outside can't
        // lower the median. Comparing before subtracting keeps the unsigned index from wrapping
        // below zero.
        size_t a = i >= first + 100 ? i - 100 : first, b = std::min(last, i + 100);
        std::vector<float> around(level.begin() + long(a), level.begin() + long(b));
        // A median hardly moves for a short gap, where a mean would sink with it: among windows at
        // -20 dB, one at -45 shows as 25 under. Only the copy is reordered.
        std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
        dips.push_back({i, level[i], around[around.size() / 2] - level[i]});
    }
    // Every window is a candidate, so one long gap can fill several of the eight rows.
    std::sort(dips.begin(), dips.end(), [](const Dip& x, const Dip& y) { return x.under > y.under; });
    std::printf("deepest dips under the median of the second around them (5 ms windows):\n");
    for (size_t i = 0; i < std::min<size_t>(8, dips.size()); ++i)
        std::printf("  at %8.3f s  %7.1f dBFS  %5.1f dB under\n", double(dips[i].at) * 0.005, double(dips[i].level),
                    double(dips[i].under));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--run") return Run(args[1], args[2]);
    if (args.size() == 2 && args[0] == "--gaps") return Gaps(args[1]);
    // An option with the wrong number of arguments lands here too, rather than being taken for a
    // file name.
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr,
                     "usage: sound_report FILE.wav|DIR ...\n"
                     "       sound_report --run DUMP.json DIR\n"
                     "       sound_report --gaps FILE.wav\n");
        return 2;
    }
    return Table(args);
}

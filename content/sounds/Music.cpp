/*
 * Writes two pieces of music into stereo buffers, note by note. Each loop function walks sixteen
 * bars, turns the bar's chord and tune into calls of the instrument functions, and closes with
 * Song::Finish. An instrument wraps its oscillators and filters in a lambda for Song::Note, which
 * runs it only for a key it has not met; Song::Mix then adds the stored mono note at its time,
 * level and place. The Song holds what they share: the tempo, the output and the stored notes.
 * Finish has to come last, because it works on the whole output at once.
 */
#include "content/sounds/Music.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace content::music {

using namespace synth;

namespace {

constexpr int R = kMusicRate;

// A loop being written: notes are placed by beat; whatever rings past the end is folded back onto the start,
// so the last bar flows into the first without a seam. Each distinct note is synthesised once and mixed in
// wherever it recurs, which keeps start-up fast.
class Song {
  public:
    // Members are initialised in the order they are declared, so length_ has to stay ahead of
    // out_, which is sized from it. At 120 beats a minute a beat is 0.5 s, the loop 32 s and the
    // output 35 s. The spare three seconds hold what rings on: a Marimba note, the longest tail,
    // lasts at most 0.7 * 3.5 = 2.45 s.
    explicit Song(float bpm) : beat_(60.0f / bpm), length_(LoopSeconds(bpm)), out_(length_ + 3.0f, 2, R) {}

    float Sec(float beat) const { return beat * beat_; }

    // The note called `key`, made by calling voice(t) for `ring` seconds the first time it is asked for.
    // With `halfRate` the voice is made at half the rate (it must run its oscillators at R / 2) and filled in
    // between: fine for dark, slow sounds.
    template <class F>
    const std::vector<float>& Note(const std::string& key, float ring, F&& voice, bool halfRate = false) {
        // The key alone decides whether a stored note is reused, so whatever changes the sound has
        // to be in it. Gain and pan stay out because Mix applies them.
        auto it = notes_.find(key);
        if (it != notes_.end()) return it->second;
        std::vector<float> v(size_t(ring * float(R)));
        if (halfRate) {
            float prev = 0;
            // One voice sample fills two: the second gets x itself, the first the mean of x and
            // the one before. Voice outputs 0.2 and 0.4 become 0.1, 0.2, 0.3, 0.4. In a note of
            // odd length the last sample stays zero.
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                float x = voice(float(i) / float(R));
                v[i] = 0.5f * (prev + x);
                v[i + 1] = x;
                prev = x;
            }
        } else {
            for (size_t i = 0; i < v.size(); ++i) v[i] = voice(float(i) / float(R));
        }
        // Whatever still rings at the end of its time fades out instead of stopping with a click.
        size_t tail = std::min(v.size(), size_t(0.02f * float(R)));
        // Counts back from the end: the last sample is multiplied by 0, the one before by 1/480,
        // and so on. A note shorter than the 20 ms fades over its whole length.
        for (size_t i = 0; i < tail; ++i) v[v.size() - 1 - i] *= float(i) / float(tail);
        // The reference stays good while more notes are added, since a std::map does not move its
        // elements.
        return notes_.emplace(key, std::move(v)).first->second;
    }

    void Mix(const std::vector<float>& note, float start, float gain, float pan) {
        float left, right;
        Buffer::PanGains(pan, left, right);
        left *= gain;
        right *= gain;
        size_t from = size_t(std::lround(std::max(0.0f, start) * float(R)));
        // Cuts the note where the output ends. The inner min keeps the unsigned subtraction from
        // wrapping when the start lies past the end; n is then 0.
        size_t n = std::min(note.size(), out_.Frames() - std::min(out_.Frames(), from));
        float* d = out_.data.data() + 2 * from;
        for (size_t i = 0; i < n; ++i) {
            d[2 * i] += note[i] * left;
            d[2 * i + 1] += note[i] * right;
        }
    }

    // The loop: the tail that rings past the end, the reverb's and the DC filter's included, is laid over the
    // start, so the end runs on into the start as it would into a repeat. Nothing fades at the loop point. Its
    // loudness is set afterwards, as the music's (Levels.h).
    Buffer Finish(float reverb) {
        // Both steps change out_ in place, so a Song is finished once: a second call would lay
        // reverb on reverb.
        AddReverb(out_, reverb, 0.65f, 0.45f);
        RemoveDc(out_);
        size_t n = size_t(std::lround(length_ * float(R)));
        Buffer loop(length_, 2, R);
        for (size_t i = 0; i < n * 2; ++i) loop.data[i] = out_.data[i];
        // Frame n lands on frame 0, n + 1 on 1, and so on, so the 3 spare seconds are added to the
        // loop's first 3. The second test stops the fold should the tail be longer than the loop.
        for (size_t i = n * 2; i < out_.data.size() && i - n * 2 < loop.data.size(); ++i)
            loop.data[i - n * 2] += out_.data[i];
        return loop;
    }

  private:
    float beat_;
    float length_;
    Buffer out_;
    std::map<std::string, std::vector<float>> notes_;
};

// A tune note in musical units: its start within the bar, its length and its MIDI number. The
// loops add the bar's first beat and convert with Song::Sec.
struct N {
    float beat, beats, midi;
};

// Values are rounded to thousandths, so float noise in a computed length does not store the same
// note twice: a flute on 76 for 0.46 s is flute:76000:460.
std::string Key(const char* instrument, float a, float b = 0) {
    char key[64];
    std::snprintf(key, sizeof key, "%s:%ld:%ld", instrument, std::lround(a * 1000), std::lround(b * 1000));
    return key;
}

// --- instruments ----------------------------------------------------------------------------------------------

void Marimba(Song& s, float at, float midi, float vel, float pan) {
    float f = Hz(midi);
    // Higher notes die away sooner: 0.55 at midi 60, 0.406 at 72, and the lower limit 0.2 from 90
    // up. The ring, 3.5 times this, shrinks with it.
    float tau = std::clamp(0.55f - (midi - 60.0f) * 0.012f, 0.2f, 0.7f);
    Phasor p1, p4, p10;
    DecayStep d1(tau, R), d4(0.06f, R), d10(0.015f, R);
    // The partial near ten times the pitch is left out from 10800 Hz up, short of the 12000 Hz
    // (half the rate) where it would alias. It is kept for f below about 1091 Hz.
    const bool high = f * 9.9f < 0.45f * R;
    s.Mix(s.Note(Key("marimba", midi), tau * 3.5f,
                 [&](float t) {
                     float v = Sine(p1.Next(f, R)) * d1.Next();
                     v += 0.3f * Sine(p4.Next(f * 4.0f, R)) * d4.Next();
                     if (high) v += 0.08f * Sine(p10.Next(f * 9.9f, R)) * d10.Next();
                     return v * Rise(t, 0.001f);
                 }),
          at, vel, pan);
}

void Flute(Song& s, float at, float dur, float midi, float vel, float pan) {
    float f = Hz(midi);
    Phasor p, vibrato;
    OnePole breath;
    Noise n(uint32_t(midi * 131 + dur * 977));
    DecayStep chiff(0.05f, R);
    s.Mix(s.Note(Key("flute", midi, dur), dur + 0.12f,
                 [&](float t) {
                     float vib = 1.0f + 0.005f * Rise(t - 0.15f, 0.2f) * Sine(vibrato.Next(5.5f, R));
                     // One phase drives the three partials, so the harmonics follow the vibrato
                     // and stay in step with the fundamental.
                     float ph = p.Next(f * vib, R);
                     float v = Sine(ph) + 0.18f * Sine(2 * ph) + 0.06f * Sine(3 * ph);
                     v += 0.4f * breath.LowPass(n.White(), 2500, R) * chiff.Next();
                     return v * Gate(t, 0.035f, dur + 0.1f, 0.12f);
                 }),
          at, vel, pan);
}

void PluckBass(Song& s, float at, float dur, float midi, float vel) {
    float f = Hz(midi);
    Phasor p;
    DecayStep d(0.35f, R);
    // d fades the note alike whatever its length, while the gate follows dur; that is why dur is
    // part of the key here and not in Marimba.
    s.Mix(s.Note(Key("pluckbass", midi, dur), dur + 0.06f,
                 [&](float t) {
                     float ph = p.Next(f, R);
                     float v = Sine(ph) + 0.3f * Sine(2 * ph) + 0.08f * Sine(3 * ph);
                     return v * Rise(t, 0.004f) * d.Next() * Gate(t, 0.001f, dur + 0.05f, 0.05f);
                 }),
          at, vel, 0.0f);
}

void SawBass(Song& s, float at, float dur, float midi, float vel) {
    float f = Hz(midi);
    Phasor p, q;
    Svf filter;
    DecayStep d(0.07f, R);
    // Counts samples, so cut is worked out on calls 0, 16, 32 and so on. It has to start at 0: the
    // first call then sets cut before the filter uses it. Brass and PulsePluck do the same.
    int n = 0;
    float cut = 0;
    s.Mix(s.Note(Key("sawbass", midi, dur), dur + 0.03f,
                 [&](float t) {
                     float env = d.Next();
                     if ((n++ & 15) == 0) cut = 180.0f + 1400.0f * env;  // the filter follows every 16 samples
                     float x = Saw(p.Next(f, R), f / R) + 0.5f * Sine(q.Next(f * 0.5f, R));
                     return filter.LowPass(x, cut, 1.4f, R) * Gate(t, 0.003f, dur + 0.02f, 0.03f);
                 }),
          at, vel, 0.0f);
}

// Detuned saws, softened: a slow chord that fills the space.
void Pad(Song& s, float at, float dur, const std::vector<float>& chord, float vel, float cutoff, float tremolo) {
    int k = 0;
    for (float midi : chord) {
        float f = Hz(midi);
        // Spreads the tones evenly: three sit at -0.5, 0 and 0.5. A single tone goes to the
        // middle, which also avoids dividing by zero.
        float pan = chord.size() > 1 ? -0.5f + float(k) / float(chord.size() - 1) : 0.0f;
        ++k;
        Phasor a, b, c, trem;
        Svf filter;
        // Note calls a half-rate voice once for every two samples, so the oscillators and the
        // filter here must be given H; with R the pad would sound an octave too low.
        constexpr int H = R / 2;
        // Tones are stored one by one, not as chords: C major (60, 64, 67) and G major (67, 71,
        // 74) share 67, mixed at pan 0.5 for one and -0.5 for the other. The key holds neither
        // cutoff nor the tremolo rate, so a Song has to keep to one value of each.
        s.Mix(s.Note(
                  Key(tremolo > 0 ? "pad-tremolo" : "pad", midi, dur), dur + 0.45f,
                  [&](float t) {
                      float x = Saw(a.Next(f * 0.996f, H), f / H) + Saw(b.Next(f * 1.004f, H), f / H) +
                                0.5f * Sine(c.Next(f * 0.5f, H));
                      float y = filter.LowPass(x, cutoff, 0.7f, H);
                      float tr = tremolo > 0 ? 0.8f + 0.2f * Sine(trem.Next(tremolo, H)) : 1.0f;
                      return 0.3f * y * tr * Gate(t, 0.3f, dur + 0.4f, 0.4f);
                  },
                  true),
              at, vel, pan);
    }
}

void Brass(Song& s, float at, float dur, float midi, float vel, float pan) {
    float f = Hz(midi);
    Phasor a, b, vibrato;
    Svf filter;
    int n = 0;
    float cut = 0;
    s.Mix(s.Note(Key("brass", midi, dur), dur + 0.1f,
                 [&](float t) {
                     float vib = 1.0f + 0.006f * Rise(t - 0.2f, 0.2f) * Sine(vibrato.Next(5.0f, R));
                     if ((n++ & 15) == 0) cut = 700.0f + 2200.0f * AttackDecay(t, 0.06f, 0.35f);
                     // The pulse runs 0.3 percent sharp of the saw, so the two beat slowly, about
                     // 1.3 times a second at 440 Hz.
                     float x = Saw(a.Next(f * vib, R), f / R) + 0.5f * Pulse(b.Next(f * vib * 1.003f, R), f / R, 0.4f);
                     return 0.5f * filter.LowPass(x, cut, 0.9f, R) * Gate(t, 0.03f, dur + 0.08f, 0.1f);
                 }),
          at, vel, pan);
}

void PulsePluck(Song& s, float at, float midi, float vel, float pan) {
    float f = Hz(midi);
    Phasor p;
    Svf filter;
    DecayStep d(0.05f, R), amp(0.09f, R);
    int n = 0;
    float cut = 0;
    // The ring is fixed, so pitch alone is the key. At the boss tempo a sixteenth is 0.117 s, so a
    // pluck still rings under the next two.
    s.Mix(s.Note(Key("pulse", midi), 0.35f,
                 [&](float t) {
                     float env = d.Next();
                     if ((n++ & 15) == 0) cut = 600.0f + 3000.0f * env;
                     float y = filter.LowPass(Pulse(p.Next(f, R), f / R, 0.3f), cut, 1.0f, R);
                     return 0.5f * y * Rise(t, 0.002f) * amp.Next();
                 }),
          at, vel, pan);
}

void Kick(Song& s, float at, float vel) {
    Phasor p;
    DecayStep d(0.2f, R);
    // Every kick is the same stored note; only the gain given to Mix tells a strong beat from a
    // weak one.
    s.Mix(s.Note("kick", 0.5f,
                 [&](float t) { return Sine(p.Next(Sweep(t, 0, 150, 0.08f, 48), R)) * Rise(t, 0.001f) * d.Next(); }),
          at, vel, 0.0f);
}

// Drums made of noise come in a few takes, so repeats do not sound stamped out.
void Clap(Song& s, float at, float vel, int take) {
    // The seed and the key below must use the same remainder, or different noises would fall under
    // one key.
    Noise n(uint32_t(7001 + take % 3));
    Svf band;
    s.Mix(s.Note(Key("clap", float(take % 3)), 0.3f,
                 [&](float t) {
                     float env = 0;
                     for (float d : {0.0f, 0.011f, 0.022f}) env = std::max(env, AttackDecay(t - d, 0.0005f, 0.008f));
                     // The three short bursts and the longer tail are joined by taking the
                     // largest, not the sum, so overlaps do not grow louder.
                     env = std::max(env, 0.6f * AttackDecay(t - 0.022f, 0.001f, 0.09f));
                     return 2.0f * band.BandPass(n.White(), 1500, 1.5f, R) * env;
                 }),
          at, vel, 0.1f);
}

void Snare(Song& s, float at, float vel, int take) {
    Noise n(uint32_t(7101 + take % 3));
    Svf band;
    Phasor tone;
    DecayStep d(0.12f, R), dt(0.06f, R);
    s.Mix(s.Note(Key("snare", float(take % 3)), 0.35f,
                 [&](float t) {
                     float r = Rise(t, 0.001f);
                     float v = 1.5f * band.BandPass(n.White(), 2500, 0.8f, R) * r * d.Next();
                     v += 0.6f * Sine(tone.Next(Sweep(t, 0, 230, 0.03f, 180), R)) * r * dt.Next();
                     return v;
                 }),
          at, vel, 0.1f);
}

void Shaker(Song& s, float at, float vel, float pan, int take) {
    Noise n(uint32_t(7201 + take % 4));
    Svf high;
    s.Mix(s.Note(Key("shaker", float(take % 4)), 0.15f,
                 [&](float t) { return high.HighPass(n.White(), 6000, 0.8f, R) * AttackDecay(t, 0.008f, 0.035f); }),
          at, vel, pan);
}

void Hat(Song& s, float at, float vel, float pan, int take) {
    Noise n(uint32_t(7301 + take % 4));
    Svf high;
    DecayStep d(0.025f, R);
    s.Mix(s.Note(Key("hat", float(take % 4)), 0.12f,
                 [&](float t) { return high.HighPass(n.White(), 8000, 0.9f, R) * Rise(t, 0.0005f) * d.Next(); }),
          at, vel, pan);
}

void Tom(Song& s, float at, float midi, float vel) {
    float f = Hz(midi);
    Phasor p;
    Noise n(uint32_t(midi * 17));
    OnePole low;
    DecayStep d(0.25f, R), dn(0.03f, R);
    // The seed and the sweep both follow from midi, so pitch alone is the key; the boss loop's 50,
    // 47 and 43 make three stored notes.
    s.Mix(s.Note(Key("tom", midi), 0.7f,
                 [&](float t) {
                     float r = Rise(t, 0.001f);
                     float v = Sine(p.Next(Sweep(t, 0, f * 1.6f, 0.05f, f), R)) * r * d.Next();
                     v += 0.5f * low.LowPass(n.White(), 900, R) * r * dn.Next();
                     return v;
                 }),
          at, vel, -0.15f);
}

// The notes of a chord symbol's triad, rooted in octave 4 (C4 = 60).
std::vector<float> Triad(float root, bool minor) {
    // The third is 3 semitones up in minor and 4 in major: root 69 in minor gives 69, 72, 76.
    return {root, root + (minor ? 3.0f : 4.0f), root + 7.0f};
}

}  // namespace

Buffer NormalLoop() {
    Song s(kNormalBpm);
    struct Chord {
        float root;  // midi, octave 4
        bool minor;
    };
    const float C = 60, F = 65, G = 67, A = 69;
    // One chord a bar. This table, the tune and the loop below are written for 16 bars and have to
    // agree with kLoopBars, which sets the length of the output.
    const Chord chords[16] = {{C, false}, {G, false}, {A, true},  {F, false}, {C, false}, {G, false},
                              {F, false}, {G, false}, {A, true},  {F, false}, {C, false}, {G, false},
                              {F, false}, {G, false}, {C, false}, {G, false}};
    // The tune, bar by bar: (beat in the bar, beats, note).
    const std::vector<std::vector<N>> tune = {
        {{0, 1, 76}, {1, .5f, 79}, {1.5f, .5f, 81}, {2, 1, 79}, {3, 1, 76}},
        {{0, 1.5f, 74}, {1.5f, .5f, 71}, {2, 1, 74}, {3, 1, 79}},
        {{0, .5f, 72}, {.5f, .5f, 76}, {1, 1, 81}, {2, .5f, 79}, {2.5f, .5f, 76}, {3, 1, 72}},
        {{0, 1, 69}, {1, .5f, 72}, {1.5f, .5f, 77}, {2, 2, 76}},
        {{0, 1, 79}, {1, .5f, 84}, {1.5f, .5f, 83}, {2, .5f, 81}, {2.5f, .5f, 79}, {3, 1, 76}},
        {{0, 1, 74}, {1, .5f, 79}, {1.5f, .5f, 81}, {2, 2, 83}},
        {{0, .5f, 84}, {.5f, .5f, 81}, {1, 1, 77}, {2, .5f, 81}, {2.5f, .5f, 79}, {3, 1, 77}},
        {{0, 1, 79}, {1, 1, 74}, {2, 2, 79}},
        {{0, .5f, 76}, {.5f, .5f, 77}, {1, .5f, 76}, {1.5f, .5f, 72}, {2, 1, 69}, {3, 1, 72}},
        {{0, .5f, 77}, {.5f, .5f, 79}, {1, .5f, 77}, {1.5f, .5f, 72}, {2, 2, 69}},
        {{0, .5f, 79}, {.5f, .5f, 81}, {1, .5f, 79}, {1.5f, .5f, 76}, {2, 1, 72}, {3, .5f, 74}, {3.5f, .5f, 76}},
        {{0, 1.5f, 74}, {1.5f, .5f, 71}, {2, 2, 67}},
        {{0, 1, 81}, {1, .5f, 79}, {1.5f, .5f, 77}, {2, 1, 76}, {3, 1, 77}},
        {{0, 1, 79}, {1, .5f, 77}, {1.5f, .5f, 76}, {2, 1, 74}, {3, 1, 71}},
        {{0, 1, 72}, {1, .5f, 76}, {1.5f, .5f, 79}, {2, 2, 84}},
        {{0, 1, 83}, {1, 1, 79}, {2, 2, 74}},
    };
    // Indices into the five tones built for each bar. For C major (60, 64, 67, 72, 76) the eighths
    // play 60, 67, 72, 76, 72, 67, 64, 67.
    const int arp[8] = {0, 2, 3, 4, 3, 2, 1, 2};
    // One counter numbers claps, shakers and hats together, and each instrument takes its own
    // remainder. Bars 0 to 3 use up 0 to 31, so the first claps get 32 and 33, which are takes 2
    // and 0.
    int take = 0;
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& c = chords[bar];
        float b0 = float(bar) * 4.0f;
        std::vector<float> triad = Triad(c.root, c.minor);
        Pad(s, s.Sec(b0), s.Sec(4.0f), triad, 0.22f, 1100, 0);

        // Mallets walk the chord in eighths.
        float tones[5] = {triad[0], triad[1], triad[2], triad[0] + 12, triad[1] + 12};
        for (int e = 0; e < 8; ++e)
            Marimba(s, s.Sec(b0 + 0.5f * float(e)), tones[arp[e]], e % 2 ? 0.22f : 0.3f, e % 2 ? 0.35f : 0.2f);

        // Two octaves under the chord: C at 60 puts the bass on 36, with 43 for the fifth and 48
        // for the octave.
        float root = c.root - 24;
        PluckBass(s, s.Sec(b0), s.Sec(1.0f), root, 0.55f);
        PluckBass(s, s.Sec(b0 + 1.5f), s.Sec(0.5f), root + 7, 0.4f);
        PluckBass(s, s.Sec(b0 + 2), s.Sec(1.0f), root, 0.5f);
        PluckBass(s, s.Sec(b0 + 3.5f), s.Sec(0.5f), root + 12, 0.4f);

        // Each note is held for 92 percent of its written length, so neighbours are told apart: a
        // beat of 0.5 s becomes 0.46 s.
        for (const N& n : tune[size_t(bar)]) Flute(s, s.Sec(b0 + n.beat), s.Sec(n.beats) * 0.92f, n.midi, 0.3f, -0.1f);

        Kick(s, s.Sec(b0), 0.6f);
        Kick(s, s.Sec(b0 + 2), 0.5f);
        // Claps join at bar 4 and hats at bar 8, so the loop thickens as it goes and thins out
        // again on the repeat.
        if (bar >= 4) {
            Clap(s, s.Sec(b0 + 1), 0.22f, take++);
            Clap(s, s.Sec(b0 + 3), 0.22f, take++);
        }
        for (int e = 0; e < 8; ++e) {
            Shaker(s, s.Sec(b0 + 0.5f * float(e)), e % 2 ? 0.16f : 0.08f, 0.4f, take++);
            if (bar >= 8 && e % 2) Hat(s, s.Sec(b0 + 0.5f * float(e)), 0.1f, -0.3f, take++);
        }
        // A sparkle at the end of each phrase, the loop's last one leading into its first.
        if (bar % 4 == 3) {
            Marimba(s, s.Sec(b0 + 3.0f), triad[2] + 24, 0.12f, 0.6f);
            Marimba(s, s.Sec(b0 + 3.5f), triad[0] + 36, 0.1f, 0.6f);
        }
    }
    return s.Finish(0.22f);
}

Buffer BossLoop() {
    Song s(kBossBpm);
    struct Chord {
        float root;
        bool minor;
    };
    const float A = 57, D = 62, E = 64, F = 65, G = 67;
    const Chord chords[16] = {{A, true}, {F, false}, {D, true},  {E, false}, {A, true}, {F, false},
                              {D, true}, {E, false}, {F, false}, {G, false}, {A, true}, {A, true},
                              {D, true}, {E, false}, {F, false}, {E, false}};
    const std::vector<std::vector<N>> tune = {
        {{0, 1.5f, 72}, {1.5f, .5f, 74}, {2, 1, 77}, {3, 1, 76}},
        {{0, 1.5f, 74}, {1.5f, .5f, 76}, {2, 2, 79}},
        {{0, 1, 81}, {1, .5f, 80}, {1.5f, .5f, 81}, {2, 1, 76}, {3, 1, 72}},
        {{0, 3, 69}},
        {{0, 1, 74}, {1, 1, 77}, {2, 1, 81}, {3, .5f, 79}, {3.5f, .5f, 77}},
        {{0, 2, 76}, {2, 1, 80}, {3, 1, 83}},
        {{0, 1, 84}, {1, .5f, 83}, {1.5f, .5f, 81}, {2, 1, 77}, {3, 1, 72}},
        {{0, 2, 71}, {2, 2, 68}},
    };
    // Each bar takes ten numbers, two snares and then eight hats. Ten is one more than a multiple
    // of three, so the snares move on by a take each bar: 0 and 1, then 1 and 2, then 2 and 0.
    int take = 0;
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& c = chords[bar];
        float b0 = float(bar) * 4.0f;
        std::vector<float> triad = Triad(c.root, c.minor);
        // The triad an octave down with its root on top: 45, 48, 52 and 57 for A minor.
        Pad(s, s.Sec(b0), s.Sec(4.0f), {triad[0] - 12, triad[1] - 12, triad[2] - 12, triad[0]}, 0.2f, 1600, 6.0f);

        // A bass that never lets go: eighths on the root, jumping an octave on the off-beats.
        float root = (c.root > 60 ? c.root - 24 : c.root - 12);
        // The octave falls on eighths 3 and 7 only. A note of 0.42 beats is 0.197 s and its ring
        // 0.227 s, just inside the 0.234 s of an eighth, so bass notes do not overlap.
        for (int e = 0; e < 8; ++e)
            SawBass(s, s.Sec(b0 + 0.5f * float(e)), s.Sec(0.42f), root + (e % 4 == 3 ? 12.0f : 0.0f), 0.42f);

        // A nervous ostinato in sixteenths on the chord's tones (the E major chord brings the raised seventh).
        float ost[4] = {triad[0] + 12, triad[2] + 12, triad[1] + 12, triad[2] + 12};
        if (bar >= 2)
            for (int e = 0; e < 16; ++e)
                PulsePluck(s, s.Sec(b0 + 0.25f * float(e)), ost[e % 4], e % 4 == 0 ? 0.3f : 0.2f,
                           e % 2 ? 0.45f : -0.45f);

        // The tune has eight rows, for bars 8 to 15, so this test also keeps the index below in
        // range.
        if (bar >= 8)
            for (const N& n : tune[size_t(bar - 8)])
                Brass(s, s.Sec(b0 + n.beat), s.Sec(n.beats) * 0.95f, n.midi, 0.32f, -0.1f);

        Kick(s, s.Sec(b0), 0.6f);
        Kick(s, s.Sec(b0 + 1.5f), 0.4f);
        Kick(s, s.Sec(b0 + 2), 0.55f);
        Snare(s, s.Sec(b0 + 1), 0.3f, take++);
        Snare(s, s.Sec(b0 + 3), 0.3f, take++);
        for (int e = 0; e < 8; ++e) Hat(s, s.Sec(b0 + 0.5f * float(e)), e % 2 ? 0.14f : 0.08f, 0.3f, take++);
        if (bar % 4 == 3) {
            // In bar 15 the toms ring 0.7 s each, past the end of the loop, and Finish carries the
            // rest onto the start.
            Tom(s, s.Sec(b0 + 3.0f), 50, 0.45f);
            Tom(s, s.Sec(b0 + 3.25f), 47, 0.45f);
            Tom(s, s.Sec(b0 + 3.5f), 43, 0.5f);
        }
    }
    return s.Finish(0.18f);
}

}  // namespace content::music

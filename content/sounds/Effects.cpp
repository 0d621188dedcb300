/*
 * Synthesises the game's short sound effects from code instead of loading recordings. Each public
 * function sets up its own oscillators, filters and seeded noise, hands Render a lambda that mixes
 * them one sample at a time, and returns the buffer after Finish has tidied its ends. Some pass
 * the buffer through a reverb or echo between those two steps. Effects built from many small
 * impacts first list them as Knock entries and let Knocks play that list inside the lambda. All
 * generator state lives in locals captured by reference, so calls share nothing and each one
 * starts from fresh state.
 */
#include "content/sounds/Effects.h"

#include <algorithm>

namespace content::effects {

using namespace synth;

namespace {

// Fills a mono buffer sample by sample; `f` keeps its own oscillator and filter state.
template <class F>
Buffer Render(float seconds, F&& f) {
    Buffer b(seconds);
    // Frames are visited once each, in rising order. The oscillators, filters and envelopes behind
    // `f` advance one step per call, so skipping, repeating or splitting the range would change
    // pitch and tone. The loop ends before Render returns, which keeps the callers' by-reference
    // captures valid.
    for (size_t i = 0; i < b.Frames(); ++i) b.data[i] = f(b.Seconds(i));
    return b;
}

// No drift and fades at both ends (5 ms at least): every effect starts and ends at zero, without a step. Its
// loudness is set afterwards, by its kind (Levels.h).
Buffer Finish(Buffer b, float fadeOut = 0.02f) {
    // The offset comes off before the fades. Removing it afterwards could shift the faded ends
    // away from zero again and bring back the click.
    RemoveDc(b);
    Fade(b, 0.005f, std::max(0.005f, fadeOut));
    return b;
}

// Sharp bursts of filtered noise that ring at their pitch: knocks, clicks, splinters, track joints.
struct Knock {
    // `at` is the strike time in seconds from the start of the effect, `hz` and `q` tune the
    // band-pass that rings, `tau` sets the decay in seconds and with it how long the knock is kept
    // alive, and `gain` scales it against its neighbours.
    float at, hz, q, tau, gain;
};
// Plays a list of knocks as a single voice. Next has to be called once per sample with a rising
// `t`: retired knocks are not revisited, and each filter and decay moves on by one sample per
// call. To replay the list, build a new object.
class Knocks {
  public:
    explicit Knocks(std::vector<Knock> ks) : ks_(std::move(ks)) {
        // In the order they are struck. A handful at most: an insertion sort is all it takes, and far less code
        // for the browser to download than the library's.
        for (size_t i = 1; i < ks_.size(); ++i)
            for (size_t j = i; j > 0 && ks_[j].at < ks_[j - 1].at; --j) std::swap(ks_[j], ks_[j - 1]);
        // Filters and decays are created after the sort, so index k refers to the same knock in
        // all three lists. Reordering `ks_` later would pair a knock with another one's decay.
        for (const Knock& k : ks_) {
            filters_.emplace_back();
            decays_.emplace_back(k.tau, kRate);
        }
    }
    // Returns the sum of the knocks sounding at `t`, or zero when none is. The caller supplies the
    // noise sample, and all knocks still in their strike phase share it.
    float Next(float t, float white) {
        float y = 0;
        for (size_t k = first_; k < ks_.size(); ++k) {
            const Knock& kn = ks_[k];
            float lt = t - kn.at;
            if (lt < 0) break;  // this one and all after it have not been struck yet
            // A knock is dropped after twelve decay times plus 10 ms: with a tau of 0.02 that is
            // 0.25 s after its strike.
            if (lt > 12.0f * kn.tau + 0.01f) {
                // Only the front of the list can move forward. A short knock that finishes behind
                // a longer one is skipped by the `continue` until the longer one has gone. The
                // loop then goes on at the new front, so several can retire in one sample.
                if (k == first_) ++first_;  // rung out
                continue;
            }
            // Noise feeds the filter only for the first 3 ms, fading linearly: halfway, at 1.5 ms,
            // it is scaled by 0.5. From then on the input is zero and what is heard is the filter
            // ringing at `hz`.
            float excite = lt < 0.003f ? white * (1.0f - lt / 0.003f) : 0.0f;
            // The filter must be run even on zero input, since that is what lets it ring out. The
            // decay is first stepped at the strike, so it counts from there and not from the start
            // of the effect.
            y += kn.gain * 4.0f * filters_[k].BandPass(excite, kn.hz, kn.q, kRate) * decays_[k].Next();
        }
        return y;
    }

  private:
    std::vector<Knock> ks_;
    std::vector<Svf> filters_;
    std::vector<DecayStep> decays_;
    // Index of the earliest knock not yet retired; it only grows, and reaches the list's size when
    // all have rung out.
    size_t first_ = 0;
};

}  // namespace

// Three layers make the click: a falling body, a lower steady tock that lasts a little longer, and
// a few milliseconds of high-passed noise for the edge.
Buffer ButtonClick() {
    Phasor body, tock;
    OnePole hp;
    Noise n(11);
    return Finish(Render(seconds::ButtonClick,
                         [&](float t) {
                             float f = Sweep(t, 0, 1800, 0.03f, 900);
                             // The phasor adds up the changing frequency sample by sample, so the
                             // glide has no phase jumps. Multiplying the current frequency by `t`
                             // instead would bend the pitch wrongly.
                             float v = Sine(body.Next(f, kRate)) * AttackDecay(t, 0.001f, 0.018f);
                             v += 0.4f * Sine(tock.Next(420, kRate)) * AttackDecay(t, 0.001f, 0.025f);
                             v += 0.3f * hp.HighPass(n.White(), 3000, kRate) * Decay(t, 0.003f);
                             return v;
                         }),
                  0.03f);
}

Buffer SlingshotStretch() {
    Phasor saw;
    Svf tone, friction;
    OnePole grain;
    Noise n(21);
    const float len = seconds::SlingshotStretch;
    return Finish(Render(len,
                         [&](float t) {
                             // Pitch and the low-pass cutoff climb together over the whole length,
                             // 90 to 220 Hz and 600 to 1400 Hz, so the tension seems to grow until
                             // the end.
                             float f = Sweep(t, 0, 90, len, 220);
                             float x = Saw(saw.Next(f, kRate), f / kRate);
                             float body = tone.LowPass(x, Sweep(t, 0, 600, len, 1400), 2.0f, kRate);
                             // The rubber creaks in uneven grains as it stretches.
                             float creak = 0.55f + 0.45f * std::fabs(grain.LowPass(n.White(), 30, kRate)) * 6.0f;
                             // The cap keeps the creak between 0.55 and 1, so it can only dull the
                             // body and not boost it. A smoothed noise value of 0.1 gives 0.55 +
                             // 0.27 = 0.82; from about 0.17 upwards the result stays at 1.
                             creak = std::min(creak, 1.0f);
                             float rub = friction.BandPass(n.White(), 2000, 3.0f, kRate) * 0.6f;
                             return (body * creak + rub) * Rise(t, 0.08f) * Gate(t, 0.001f, len, 0.15f);
                         }),
                  0.05f);
}

Buffer SlingshotRelease() {
    Phasor band, band2, ring;
    Svf whoosh, slap;
    OnePole snap;
    Noise n(31);
    return Finish(Render(seconds::SlingshotRelease,
                         [&](float t) {
                             // One wobble factor bends both band tones and the ring, so they move
                             // as a single piece of rubber. It starts at up to 8 % either way and
                             // dies out with its own decay.
                             float wobble = 1.0f + 0.08f * Sine(9.0f * t) * Decay(t, 0.1f);
                             float v = Sine(band.Next(140 * wobble, kRate)) * AttackDecay(t, 0.002f, 0.15f);
                             v += 0.35f * Triangle(band2.Next(280 * wobble, kRate)) * AttackDecay(t, 0.002f, 0.08f);
                             float w = whoosh.BandPass(n.White(), Sweep(t, 0, 3000, 0.35f, 500), 1.5f, kRate);
                             v += 1.2f * w * AttackDecay(t, 0.005f, 0.12f);
                             v += 0.6f * snap.HighPass(n.White(), 2000, kRate) * Decay(t, 0.004f);
                             // The band slaps the frame: a bright crack, and the rubber's high ring.
                             v += 3.5f * slap.BandPass(n.White(), 1800, 2.0f, kRate) * AttackDecay(t, 0.001f, 0.03f);
                             v += 0.3f * Sine(ring.Next(1260 * wobble, kRate)) * AttackDecay(t, 0.002f, 0.09f);
                             return v;
                         }),
                  0.1f);
}

Buffer CrossbowTurn() {
    Noise n(41);
    std::vector<Knock> ks;
    // Four ratchet clicks, 75 ms apart at 0.005, 0.08, 0.155 and 0.23 s, each 60 Hz lower than the
    // last: 1800, 1740, 1680, 1620.
    for (int i = 0; i < 4; ++i) ks.push_back({0.005f + 0.075f * float(i), 1800.0f - 60.0f * float(i), 8, 0.02f, 1});
    Knocks knocks(std::move(ks));
    Phasor wood;
    return Finish(Render(seconds::CrossbowTurn, [&](float t) {
        float v = knocks.Next(t, n.White());
        // Time since the latest click, wrapping at the same moments as the knocks above: at t =
        // 0.08 the argument is 0.15, two whole periods, so `lt` is 0. The added period keeps the
        // argument positive from t = 0, as fmod keeps the sign of its input. Change the 0.005 and
        // 0.075 here and in the loop together.
        float lt = std::fmod(t - 0.005f + 0.075f, 0.075f);
        // The upper limit stops the wooden tone before the wrap at 0.305 s, which would otherwise
        // sound a fifth time with no click to go with it.
        if (t > 0.005f && t < 0.3f) v += 0.5f * Sine(wood.Next(650, kRate)) * AttackDecay(lt, 0.0005f, 0.012f);
        return v;
    }));
}

Buffer CrossbowShot() {
    Phasor thump, twang;
    OnePole thwack;
    Svf bolt;
    Noise n(51);
    return Finish(
        Render(seconds::CrossbowShot,
               [&](float t) {
                   float v = Sine(thump.Next(Sweep(t, 0, 95, 0.12f, 60), kRate)) * AttackDecay(t, 0.001f, 0.12f);
                   v += 0.8f * thwack.LowPass(n.White(), 3000, kRate) * Decay(t, 0.02f);
                   float wob = 1.0f + 0.05f * Sine(14.0f * t);
                   v += 0.45f * Triangle(twang.Next(220 * wob, kRate)) * AttackDecay(t, 0.001f, 0.2f);
                   // The bolt's rush has its own clock, starting 30 ms after the string's thump.
                   float bt = t - 0.03f;
                   // The two sweeps meet at 4000 Hz when `bt` is 0.15, so the filter opens and
                   // closes again without a jump. Alter that value or time in both halves.
                   float cut = bt < 0.15f ? Sweep(bt, 0, 1500, 0.15f, 4000) : Sweep(bt, 0.15f, 4000, 0.6f, 1200);
                   v += 2.0f * bolt.BandPass(n.White(), cut, 1.2f, kRate) * AttackDecay(bt, 0.02f, 0.15f);
                   return v;
               }),
        0.1f);
}

Buffer BombThrowerShot() {
    Phasor creak, boom, pop, whistle;
    OnePole puff;
    Svf flight, creakTone, knock;
    Noise n(61);
    return Finish(
        Render(seconds::BombThrowerShot,
               [&](float t) {
                   // The arm creaks, swings and thumps against its stop; the bomb whistles off.
                   float c = creakTone.LowPass(Saw(creak.Next(160, kRate), 160.0f / kRate), 900, 3, kRate);
                   float v = 0.35f * c * Gate(t, 0.01f, 0.1f, 0.04f) * (0.6f + 0.4f * Sine(40 * t));
                   // Second clock, for the moment the arm reaches its stop: boom, puff, pop and
                   // knock all start from it, 80 ms in, so they land as one hit.
                   float bt = t - 0.08f;
                   v += 1.0f * Sine(boom.Next(Sweep(bt, 0, 70, 0.2f, 40), kRate)) * AttackDecay(bt, 0.002f, 0.18f);
                   v += 0.9f * puff.LowPass(n.White(), 400, kRate) * AttackDecay(bt, 0.002f, 0.12f) * 2.0f;
                   v += 0.3f * Sine(pop.Next(Sweep(bt, 0, 600, 0.06f, 250), kRate)) * AttackDecay(bt, 0.001f, 0.04f);
                   // Third clock, 40 ms after the stop, shared by the rush of air and the whistle
                   // of the departing bomb.
                   float ft = t - 0.12f;
                   v += 0.9f * flight.BandPass(n.White(), Sweep(ft, 0, 800, 0.55f, 300), 2.0f, kRate) *
                        AttackDecay(ft, 0.05f, 0.2f);
                   // The arm knocks on its wooden stop, and the bomb whistles away, falling in pitch.
                   v += 3.0f * knock.BandPass(n.White(), 1400, 3.0f, kRate) * AttackDecay(bt, 0.001f, 0.035f);
                   v += 0.25f * Sine(whistle.Next(Sweep(ft, 0, 2600, 0.6f, 1300), kRate)) *
                        AttackDecay(ft, 0.04f, 0.25f);
                   return v;
               }),
        0.1f);
}

Buffer WoodBreak() {
    // The splinters' layout is drawn from one noise source and the samples from another, so
    // changing the number of splinters leaves the noise of the other layers as it was.
    Noise r(71);
    std::vector<Knock> ks;
    for (int i = 0; i < 11; ++i) {
        // Multiplying two draws crowds the splinters towards the start: two draws of 0.5 give 0.02
        // + 0.33 * 0.25, about 0.10 s, where a single one would give about 0.19 s.
        float at = 0.02f + 0.33f * r.Uniform() * r.Uniform();
        // The gain follows the strike time, so late splinters are quieter than early ones.
        ks.push_back({at, 900.0f + 2100.0f * r.Uniform(), 6, 0.015f, 0.9f * Decay(at, 0.2f)});
    }
    Knocks knocks(std::move(ks));
    Noise n(72);
    OnePole crack;
    Phasor thunk;
    return Finish(Render(seconds::WoodBreak,
                         [&](float t) {
                             float v = 0.7f * crack.HighPass(n.White(), 1000, kRate) * Decay(t, 0.008f);
                             v += 0.8f * Sine(thunk.Next(Sweep(t, 0, 180, 0.08f, 130), kRate)) *
                                  AttackDecay(t, 0.001f, 0.06f);
                             v += knocks.Next(t, n.White());
                             return v;
                         }),
                  0.1f);
}

Buffer StoneBreak() {
    Noise r(81);
    std::vector<Knock> ks;
    for (int i = 0; i < 18; ++i) {
        // A single draw here, so the rubble is spread evenly from 0.05 to 0.6 s instead of
        // bunching at the break.
        float at = 0.05f + 0.55f * r.Uniform();
        // The elements of a braced list are evaluated left to right, so the pitch is drawn before
        // the decay time on any compiler. Moving these draws into ordinary function arguments
        // would lose that order and could change the sound.
        ks.push_back({at, 2000.0f + 3000.0f * r.Uniform(), 10, 0.006f + 0.006f * r.Uniform(), 0.35f * Decay(at, 0.3f)});
    }
    Knocks knocks(std::move(ks));
    Noise n(82);
    Svf rumble;
    Phasor thud;
    return Finish(
        Render(seconds::StoneBreak,
               [&](float t) {
                   float v = 1.0f * rumble.LowPass(n.White(), 300, 0.7f, kRate) * AttackDecay(t, 0.005f, 0.2f);
                   v += 0.9f * Sine(thud.Next(Sweep(t, 0, 80, 0.12f, 50), kRate)) * AttackDecay(t, 0.002f, 0.1f);
                   v += knocks.Next(t, n.White());
                   return v;
               }),
        0.15f);
}

Buffer CoasterRunning() {
    const float len = seconds::CoasterRunning;
    Noise r(91);
    std::vector<Knock> ks;
    // Track joints pass ever faster as the car picks up speed: clack-clack pairs.
    for (float at = 0.1f, gap = 0.32f; at < len - 0.2f; at += gap, gap = std::max(0.18f, gap * 0.93f)) {
        // Each joint adds three knocks: the first clack, a softer one 60 ms later, and a short
        // high ring 2 ms after the first. They are pushed out of time order, which is fine only
        // because Knocks sorts them. Joints fall at 0.1, 0.42 and about 0.72 s, the gap shrinking
        // by 7 % each time down to 0.18 s.
        ks.push_back({at, 1200, 4, 0.01f, 1.0f});
        ks.push_back({at + 0.06f, 1150, 4, 0.01f, 0.8f});
        ks.push_back({at + 0.002f, 2400, 12, 0.02f, 0.5f});
    }
    Knocks knocks(std::move(ks));
    Noise n(92);
    Svf low, mid;
    Phasor hum, hum2;
    return Finish(Render(len,
                         [&](float t) {
                             // One noise sample feeds both rumble filters, so they act as two
                             // bands of the same roar; the knocks draw a sample of their own
                             // further down.
                             float white = n.White();
                             float v = 1.6f * low.LowPass(white, 150, 0.7f, kRate);
                             v += 0.8f * mid.LowPass(white, 600, 0.7f, kRate) * (0.7f + 0.3f * Sine(6 * t));
                             float wob = 1.0f + 0.01f * Sine(3 * t);
                             v += 0.25f * Triangle(hum.Next(55 * wob, kRate)) +
                                  0.12f * Sine(hum2.Next(110 * wob, kRate));
                             v += knocks.Next(t, n.White());
                             return v * Rise(t, 0.25f) * Gate(t, 0.001f, len, 0.5f);
                         }),
                  0.05f);
}

Buffer BirdHitsWall() {
    Phasor thud, squawk;
    OnePole soft;
    Noise n(101);
    return Finish(Render(seconds::BirdHitsWall,
                         [&](float t) {
                             float v =
                                 Sine(thud.Next(Sweep(t, 0, 140, 0.06f, 70), kRate)) * AttackDecay(t, 0.001f, 0.06f);
                             v += 0.8f * soft.LowPass(n.White(), 1500, kRate) * Decay(t, 0.025f) * 2.0f;
                             // The squawk comes 30 ms after the thud, so the bird seems to answer
                             // the blow.
                             float st = t - 0.03f;
                             float f = Sweep(st, 0, 2600, 0.08f, 1500) * (1.0f + 0.03f * Sine(35 * st));
                             v += 0.9f * Sine(squawk.Next(f, kRate)) * AttackDecay(st, 0.005f, 0.05f);
                             return v;
                         }),
                  0.05f);
}

Buffer BirdLandsInNest() {
    Noise r(111);
    std::vector<float> grains;
    // Start times of the straw rustles, spread over the first 0.35 s. They need no sorting,
    // because all fourteen envelopes are summed for every sample.
    for (int i = 0; i < 14; ++i) grains.push_back(0.35f * r.Uniform());
    Svf straw;
    Noise n(112);
    Phasor plop, chirp;
    return Finish(Render(seconds::BirdLandsInNest,
                         [&](float t) {
                             float g = 0;
                             for (float at : grains) g += AttackDecay(t - at, 0.004f, 0.02f);
                             // Where many rustles overlap their envelopes add up, so the sum is
                             // held at 1.5 to keep a chance cluster from drowning the other
                             // layers.
                             float v = 0.6f * straw.BandPass(n.White(), 3500, 1.2f, kRate) * std::min(g, 1.5f);
                             v += 0.7f * Sine(plop.Next(Sweep(t, 0, 220, 0.05f, 160), kRate)) *
                                  AttackDecay(t, 0.002f, 0.05f);
                             // A happy two-note chirp once settled.
                             for (float at : {0.3f, 0.45f}) {
                                 float ct = t - at;
                                 // The two notes occupy 0.30 to 0.42 s and 0.45 to 0.57 s. As they
                                 // never overlap, the shared phasor advances at most once per
                                 // sample; overlapping windows would step it twice and raise the
                                 // pitch.
                                 if (ct >= 0 && ct < 0.12f) {
                                     float f = Sweep(ct, 0, 2200, 0.06f, 3200);
                                     v += 0.45f * Sine(chirp.Next(f, kRate)) * AttackDecay(ct, 0.005f, 0.03f);
                                 }
                             }
                             return v;
                         }),
                  0.08f);
}

Buffer BirdFallsAfterCrash() {
    const float len = seconds::BirdFallsAfterCrash;
    Phasor whistle;
    return Finish(Render(len,
                         [&](float t) {
                             // A dizzy slide down.
                             float f = Sweep(t, 0, 1600, 1.0f, 350) * (1.0f + 0.03f * Sine(7 * t));
                             float p = whistle.Next(f, kRate);
                             // The overtone reads the same phase doubled, so it stays locked an
                             // octave above the whistle through the glide and the wobble.
                             float v = Sine(p) + 0.15f * Sine(2 * p);
                             return v * Rise(t, 0.02f) * Gate(t, 0.001f, len, 0.25f);
                         }),
                  0.05f);
}

// Each take moves pitch, timing and grain a little: the same wing, never the same beat twice in a row.
namespace {
// `pitch` multiplies frequencies, `pace` multiplies envelope and delay times (above 1 is slower),
// and `seed` selects the noise.
struct TakeShape {
    float pitch, pace;
    uint32_t seed;
};
TakeShape ShapeOf(int take) {
    // The rows have to keep up with `kWingBeatTakes`. Raising the constant alone still compiles,
    // but the extra rows are filled with zeros, giving those takes a pitch and pace of 0.
    static const TakeShape shapes[kWingBeatTakes] = {
        {1.0f, 1.0f, 1}, {1.06f, 0.92f, 2}, {0.95f, 1.08f, 3}, {1.03f, 1.04f, 4}};
    // The second modulo brings negative takes into range, as % keeps the sign in C++. With four
    // takes, 5 becomes 1, and -1 becomes -1 + 4 = 3.
    return shapes[((take % kWingBeatTakes) + kWingBeatTakes) % kWingBeatTakes];
}
}  // namespace

Buffer WoodenWingBeat(int take) {
    const TakeShape k = ShapeOf(take);
    Phasor a1, a2, b1, b2;
    Svf hollowA, hollowB, clack, flap;
    Noise n(121 + 17 * k.seed);
    const float second = 0.032f * k.pace;  // the second wing's knock, close behind the first
    return Finish(Render(seconds::WoodenWingBeat,
                         [&](float t) {
                             // Two hollow knocks of wooden wings, a dry clack on the first, and a breath of air.
                             float white = n.White();
                             float f = 520 * k.pitch, g = 440 * k.pitch;
                             // The partial at 1.52 times the base is not a whole multiple of it,
                             // which makes the knock sound like struck wood and not like a sung
                             // note.
                             float v = (Sine(a1.Next(f, kRate)) + 0.4f * Sine(a2.Next(f * 1.52f, kRate))) *
                                       AttackDecay(t, 0.0015f, 0.016f * k.pace);
                             // The noise is shaped before it enters the filter, so a burst of
                             // about 2 ms sets the resonance ringing. Applying the envelope to the
                             // filter's output would cut that ring short.
                             v += 2.0f * hollowA.BandPass(white * AttackDecay(t, 0.001f, 0.002f), f, 10, kRate);
                             v += 1.6f *
                                  clack.BandPass(white * AttackDecay(t, 0.0008f, 0.003f), 1700 * k.pitch, 4, kRate);
                             float bt = t - second;
                             v += 0.55f * (Sine(b1.Next(g, kRate)) + 0.4f * Sine(b2.Next(g * 1.52f, kRate))) *
                                  AttackDecay(bt, 0.0015f, 0.014f * k.pace);
                             v += 1.1f * hollowB.BandPass(white * AttackDecay(bt, 0.001f, 0.002f), g, 10, kRate);
                             v += 0.25f * flap.BandPass(white, 900, 1, kRate) * AttackDecay(t - 0.008f, 0.006f, 0.015f);
                             return v;
                         }),
                  0.03f);
}

Buffer FeatheredWingBeat(int take) {
    const TakeShape k = ShapeOf(take);
    Svf air, body, flutter, soft, softer;
    Phasor thrum, pulse;
    Noise n(131 + 29 * k.seed);
    return Finish(Render(seconds::FeatheredWingBeat,
                         [&](float t) {
                             // The feathers bite the air at once: a bright "fwup" that falls in pitch, a soft
                             // push of air under it, and a quick flutter as the feathers close.
                             float white = n.White();
                             float cut = Sweep(t, 0, 2300 * k.pitch, 0.05f * k.pace, 1100 * k.pitch);
                             float env = AttackDecay(t, 0.004f, 0.016f * k.pace);
                             float flutterRate = 95.0f * k.pitch;
                             // The grain swings between 0.5 and 1, so the flutter thins the air
                             // without ever silencing it.
                             float grain = 0.75f + 0.25f * Sine(pulse.Next(flutterRate, kRate));
                             float v = 1.6f * air.BandPass(white, cut, 1.4f, kRate) * env * grain;
                             v += 0.5f * body.BandPass(white, 1500 * k.pitch, 3.0f, kRate) * env;
                             v += 0.5f * flutter.BandPass(white, 1700 * k.pitch, 2.0f, kRate) *
                                  AttackDecay(t - 0.028f * k.pace, 0.004f, 0.01f);
                             // Feathers, not a hiss: the air's highest part is taken off.
                             v = softer.LowPass(soft.LowPass(v, 2600, 0.7f, kRate), 2600, 0.7f, kRate);
                             // The thrum is added after the two low-passes, which therefore shape
                             // only the noise layers.
                             v += 0.35f * Sine(thrum.Next(Sweep(t, 0, 320, 0.03f, 190), kRate)) *
                                  AttackDecay(t, 0.003f, 0.012f);
                             return v;
                         }),
                  0.03f);
}

Buffer LanternTaken() {
    Phasor bells[4], bells2[4];
    Svf glow;
    Noise n(141);
    const float notes[4] = {84, 88, 91, 96};
    Buffer b = Render(seconds::LanternTaken, [&](float t) {
        float v = 0;
        for (int i = 0; i < 4; ++i) {
            float bt = t - 0.08f * float(i);
            // A bell that has not started is skipped altogether, so its phasors stay untouched
            // until its own strike. The strikes follow at 0, 0.08, 0.16 and 0.24 s.
            if (bt < 0) continue;
            float f = Hz(notes[i]);
            v += 0.5f * Sine(bells[i].Next(f, kRate)) * AttackDecay(bt, 0.003f, 0.45f);
            v += 0.15f * Sine(bells2[i].Next(f * 2.0f, kRate)) * AttackDecay(bt, 0.003f, 0.15f);
        }
        v += 0.6f * glow.LowPass(n.White(), 500, 0.7f, kRate) * AttackDecay(t, 0.2f, 0.3f);
        return v;
    });
    // Reverb goes in before Finish, so the closing fade also covers its tail and the buffer still
    // ends at zero.
    AddReverb(b, 0.5f, 0.6f, 0.5f);
    return Finish(std::move(b), 0.2f);
}

Buffer RampageTaken() {
    const float len = seconds::RampageTaken;
    Phasor drop, saw;
    Svf sweep;
    Buffer b = Render(len, [&](float t) {
        // A tear drop, then a surge of power.
        float v = 0.8f * Sine(drop.Next(Sweep(t, 0, 600, 0.04f, 1800), kRate)) * AttackDecay(t, 0.001f, 0.06f);
        float st = t - 0.08f;
        if (st >= 0) {
            float f = Sweep(st, 0, 110, 0.7f, 220);
            float x = Saw(saw.Next(f, kRate), f / kRate);
            // The filter opens from 300 to 4000 Hz while the saw climbs one octave, so the surge
            // gets brighter as well as higher.
            float y = sweep.LowPass(x, Sweep(st, 0, 300, 0.7f, 4000), 4.0f, kRate);
            float tremolo = 0.75f + 0.25f * Sine(12 * st);
            // The gate is 0.08 s shorter than the effect because `st` starts 0.08 s late; both
            // therefore run out together.
            v += 0.5f * y * tremolo * Rise(st, 0.05f) * Gate(st, 0.001f, len - 0.08f, 0.25f);
        }
        return v;
    });
    AddEcho(b, 0.09f, 0.3f, 0.3f);
    return Finish(std::move(b), 0.05f);
}

Buffer CoinTaken() {
    Phasor a, b;
    OnePole soft;
    return Finish(Render(seconds::CoinTaken,
                         [&](float t) {
                             float v = 0;
                             if (t < 0.075f) {
                                 float f = Hz(83);
                                 v = Pulse(a.Next(f, kRate), f / kRate, 0.25f) * 0.5f + Sine(a.phase);
                                 v *= Gate(t, 0.002f, 0.075f, 0.01f);
                             }
                             // The second note enters at 0.07 s, 5 ms before the first one's
                             // window closes, so the pair joins without a gap.
                             float bt = t - 0.07f;
                             if (bt >= 0) {
                                 float f = Hz(88);
                                 float p = b.Next(f, kRate);
                                 v += (Pulse(p, f / kRate, 0.25f) * 0.5f + Sine(p)) * AttackDecay(bt, 0.002f, 0.15f);
                             }
                             // The low-pass sits outside both branches and runs on every sample,
                             // which carries its state smoothly from one note into the next.
                             return soft.LowPass(v, 5000, kRate);
                         }),
                  0.05f);
}

Buffer WindRush() {
    const float len = seconds::WindRush;
    Svf band;
    Svf low;
    Noise n(151);
    return Finish(Render(len,
                         [&](float t) {
                             float white = n.White();
                             // Both sweeps pass through 2500 Hz at 0.4 s; keep that value and time
                             // equal in the two halves, or the gust jumps in tone.
                             float cut = t < 0.4f ? Sweep(t, 0, 400, 0.4f, 2500) : Sweep(t, 0.4f, 2500, len, 800);
                             float v = band.BandPass(white, cut, 1.2f, kRate);
                             v += 1.5f * low.LowPass(white, 200, 0.7f, kRate);
                             return v * Rise(t, 0.25f) * Gate(t, 0.001f, len, 0.4f);
                         }),
                  0.03f);
}

Buffer PistonCrush() {
    Phasor partials[4], thud;
    OnePole hiss, crunch;
    Noise n(161);
    // The upper partials are not whole multiples of 220 Hz, which gives the clang of metal. The
    // matching `tau` entries shorten as the pitch rises, so the brightness goes first and the low
    // tone lingers.
    const float hz[4] = {220, 563, 1047, 1678};
    const float tau[4] = {0.25f, 0.15f, 0.1f, 0.06f};
    const float amp[4] = {0.3f, 0.35f, 0.4f, 0.35f};
    return Finish(
        Render(seconds::PistonCrush,
               [&](float t) {
                   float white = n.White();
                   // Air hisses as the piston drives down, then metal slams on metal.
                   float v = 0.35f * hiss.HighPass(white, 3000, kRate) * Rise(t, 0.1f) *
                             (t < 0.12f ? 1.0f : Decay(t - 0.12f, 0.01f));
                   // Time since the slam. The hiss starts to die at the same 0.12 s, so the three
                   // places that hold this number have to move together.
                   float ct = t - 0.12f;
                   if (ct >= 0) {
                       for (int i = 0; i < 4; ++i)
                           v += amp[i] * Sine(partials[i].Next(hz[i], kRate)) * AttackDecay(ct, 0.0008f, tau[i]);
                       v += 0.6f * Sine(thud.Next(Sweep(ct, 0, 90, 0.12f, 45), kRate)) * AttackDecay(ct, 0.001f, 0.12f);
                       v += 0.8f * crunch.LowPass(white, 2000, kRate) * Decay(ct, 0.04f) * 2.0f;
                   }
                   return v;
               }),
        0.1f);
}

Buffer WinCall() {
    // One syllable of the call: it starts at `at`, lasts `dur` seconds and glides from `f0` to
    // `f1`.
    struct Note {
        float at, dur, f0, f1;
    };
    std::vector<Note> notes = {{0.0f, 0.08f, 2000, 2800}, {0.1f, 0.08f, 2200, 3000}, {0.2f, 0.15f, 2600, 3600}};
    // A trill of eight syllables alternating between 3000 and 3400 Hz, each rising 5 % (3000 to
    // 3150). One starts every 60 ms and lasts 50 ms, so the last ends at 0.89 s, ahead of the
    // closing note at 0.95 s.
    for (int i = 0; i < 8; ++i) {
        float f = i % 2 ? 3400.0f : 3000.0f;
        notes.push_back({0.42f + 0.06f * float(i), 0.05f, f, f * 1.05f});
    }
    notes.push_back({0.95f, 0.25f, 2400, 3800});
    Phasor voice, pad[3];
    const float chord[3] = {72, 76, 79};
    Buffer b = Render(seconds::WinCall, [&](float t) {
        float v = 0;
        for (const Note& nt : notes) {
            float lt = t - nt.at;
            // At most one note passes this test at a time, as their windows do not overlap. The
            // single `voice` phasor depends on that: two active notes would both advance it in the
            // same sample.
            if (lt < 0 || lt > nt.dur) continue;
            float f = Sweep(lt, 0, nt.f0, nt.dur, nt.f1);
            float p = voice.Next(f, kRate);
            v += (Sine(p) + 0.2f * Sine(2 * p)) * Gate(lt, 0.006f, nt.dur, 0.03f);
        }
        // A warm major chord under the call.
        for (int i = 0; i < 3; ++i) v += 0.12f * Sine(pad[i].Next(Hz(chord[i]), kRate)) * Gate(t, 0.1f, 1.35f, 0.4f);
        return v;
    });
    AddReverb(b, 0.35f, 0.5f, 0.5f);
    return Finish(std::move(b), 0.05f);
}

Buffer FailBeep() {
    Phasor di, bu, bu2, reed;
    OnePole soft;
    Svf nasal;
    return Finish(
        Render(seconds::FailBeep,
               [&](float t) {
                   float v = 0;
                   if (t < 0.12f) {
                       float p = di.Next(880, kRate);
                       v += soft.LowPass(Pulse(p, 880.0f / kRate), 2500, kRate) * 0.6f * Gate(t, 0.004f, 0.12f, 0.02f);
                   }
                   float bt = t - 0.2f;
                   if (bt >= 0) {
                       // The falling tone holds off for 0.05 s and then drops from 330 to 196 Hz,
                       // between 0.25 and 0.65 s of the whole effect.
                       float f = Sweep(bt, 0.05f, 330, 0.45f, 196);
                       float p = bu.Next(f, kRate);
                       float body = Sine(p) + 0.3f * Triangle(bu2.Next(f, kRate));
                       body += 1.8f * nasal.BandPass(Pulse(reed.Next(f, kRate), f / kRate, 0.2f), 1500, 1.5f, kRate);
                       v += body * Gate(bt, 0.01f, 0.58f, 0.25f);
                   }
                   return v;
               }),
        0.04f);
}

Buffer NewBest() {
    // Four bell notes climbing a major chord, the last one held, each with an octave partial that fades first.
    const float notes[4] = {84, 88, 91, 96};
    const float at[4] = {0, 0.09f, 0.18f, 0.3f};
    Phasor bell[4], partial[4], shimmer;
    Noise n(211);
    Svf air;
    Buffer b = Render(1.3f, [&](float t) {
        float v = 0;
        for (int i = 0; i < 4; ++i) {
            float lt = t - at[i];
            if (lt < 0) continue;
            float f = Hz(notes[i]);
            // The last bell rings nearly three times as long as the others. Its partial lasts 0.4
            // of that, 0.18 s against 0.45 s, so the brightness leaves before the note does.
            float tail = i == 3 ? 0.45f : 0.16f;
            v += 0.5f * Sine(bell[i].Next(f, kRate)) * AttackDecay(lt, 0.004f, tail);
            v += 0.18f * Sine(partial[i].Next(2.01f * f, kRate)) * AttackDecay(lt, 0.002f, tail * 0.4f);
        }
        // A soft glittering wash under the last note.
        float st = t - 0.3f;
        // The wash starts with the last bell, whose 0.3 s is also the last entry of `at`; move
        // both together.
        if (st > 0) {
            float sparkle = air.BandPass(n.White(), 7000, 2.0f, kRate);
            v += 0.25f * sparkle * AttackDecay(st, 0.05f, 0.35f);
            v += 0.08f * Sine(shimmer.Next(Hz(103), kRate)) * AttackDecay(st, 0.02f, 0.3f);
        }
        return v;
    });
    AddReverb(b, 0.3f, 0.5f, 0.5f);
    return Finish(std::move(b), 0.08f);
}

Buffer Chirp(int variant) {
    Phasor voice;
    // Even variants give two rising syllables, odd ones three falling. Negative numbers work too,
    // since only a remainder of zero counts as even.
    const bool rising = variant % 2 == 0;
    return Finish(Render(seconds::Chirp,
                         [&](float t) {
                             float v = 0;
                             for (int i = 0; i < (rising ? 2 : 3); ++i) {
                                 float lt = t - 0.09f * float(i);
                                 // Syllables last 70 ms and start 90 ms apart, so 20 ms of rest
                                 // keeps them separate and one phasor can serve them all. The
                                 // falling ones start at 3400, 3200 and 3000 Hz and all end at
                                 // 2400.
                                 if (lt < 0 || lt > 0.07f) continue;
                                 float f = rising ? Sweep(lt, 0, 2500, 0.07f, 3500)
                                                  : Sweep(lt, 0, 3400 - 200 * float(i), 0.07f, 2400);
                                 v += Sine(voice.Next(f, kRate)) * Gate(lt, 0.005f, 0.07f, 0.02f);
                             }
                             return v;
                         }),
                  0.03f);
}

Buffer FireworkBurst() {
    Noise r(131);
    std::vector<Knock> ks;
    for (int i = 0; i < 36; ++i) {
        // Thick at first, thinning out as the sparks burn down.
        float at = 0.1f + 0.8f * r.Uniform() * r.Uniform();
        // Each spark is a very short knock of 2 to 6 ms decay. Its gain is measured from the first
        // possible spark at 0.1 s, so later ones are fainter as well as rarer.
        ks.push_back({at, 2600.0f + 4200.0f * r.Uniform(), 9, 0.002f + 0.004f * r.Uniform(),
                      0.5f * Decay(at - 0.1f, 0.35f)});
    }
    Knocks crackle(std::move(ks));
    Noise n(132);
    Svf boom;
    Phasor thud;
    Buffer b = Render(seconds::FireworkBurst, [&](float t) {
        float v = 0.8f * boom.LowPass(n.White(), Sweep(t, 0, 1600, 0.12f, 250), 0.8f, kRate) *
                  AttackDecay(t, 0.002f, 0.08f);
        v += 0.9f * Sine(thud.Next(Sweep(t, 0, 130, 0.14f, 55), kRate)) * AttackDecay(t, 0.002f, 0.11f);
        v += crackle.Next(t, n.White());
        return v;
    });
    AddReverb(b, 0.3f, 0.8f, 0.45f);
    // The long fade lets the reverb die away over the last quarter of a second instead of being
    // cut off.
    return Finish(std::move(b), 0.25f);
}

}  // namespace content::effects

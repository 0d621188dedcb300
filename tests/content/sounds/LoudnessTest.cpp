#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/sounds/Loudness.h"
#include "content/sounds/Synth.h"

using namespace content;
using loudness::Samples;

namespace {

// `seconds` of a sine at `amplitude` (a fraction of full scale) on every channel.
std::vector<float> Tone(float hz, float amplitude, float seconds, int rate, int channels = 1) {
    std::vector<float> v;
    for (size_t i = 0; i < size_t(seconds * float(rate)); ++i)
        for (int c = 0; c < channels; ++c)
            v.push_back(amplitude * float(std::sin(2.0 * 3.14159265358979 * hz * double(i) / rate)));
    return v;
}

Samples View(const std::vector<float>& v, int rate, int channels = 1) {
    return {v.data(), v.size() / size_t(channels), channels, rate};
}

}  // namespace

// The cases every BS.1770 meter is checked by: a full-scale 997 Hz sine on one channel reads -3.01 LUFS, at the
// music's rate as at the effects'; both channels add their energies; silence and quiet passages are gated away.
TEST(Loudness, ReadsTheKnownCasesAtBothRates) {
    for (int rate : {44100, 24000}) {
        SCOPED_TRACE(rate);
        auto full = Tone(997, 1.0f, 5, rate);
        EXPECT_NEAR(loudness::Integrated(View(full, rate)), -3.01f, 0.05f);
        auto stereo = Tone(997, 0.1f, 5, rate, 2);
        EXPECT_NEAR(loudness::Integrated(View(stereo, rate, 2)), -20.0f, 0.05f);

        // 10 s at -20 dBFS then 10 s at -40 dBFS (over 10 LU under the mean): the quiet half is gated out.
        auto loudThenQuiet = Tone(997, 0.1f, 10, rate);
        auto quiet = Tone(997, 0.01f, 10, rate);
        loudThenQuiet.insert(loudThenQuiet.end(), quiet.begin(), quiet.end());
        EXPECT_NEAR(loudness::Integrated(View(loudThenQuiet, rate)), -23.01f, 0.1f);
        // A tone and as long a silence: the silence does not count.
        auto withSilence = Tone(997, 0.1f, 10, rate);
        withSilence.resize(withSilence.size() * 2, 0.0f);
        EXPECT_NEAR(loudness::Integrated(View(withSilence, rate)), -23.01f, 0.1f);
    }
    // A 100 ms burst is heard over a 400 ms block: a quarter of the energy, 6 dB under the tone's own level.
    auto burst = Tone(997, 1.0f, 0.1f, 44100);
    EXPECT_NEAR(loudness::Loudest(View(burst, 44100)), -9.03f, 0.1f);
    std::vector<float> silence(44100, 0.0f);
    EXPECT_EQ(loudness::Integrated(View(silence, 44100)), loudness::kSilence);
}

TEST(Loudness, FindsClicksDcAndWhatAPhoneSpeakerLoses) {
    const int rate = 44100;
    // A tone that starts at full level steps out of silence; faded in and out it does not.
    auto tone = Tone(997, 0.5f, 0.3f, rate);
    tone[0] = 0.3f;
    EXPECT_TRUE(loudness::FindClick(View(tone, rate)).found);
    synth::Buffer b(0.3f);
    for (size_t i = 0; i < b.Frames(); ++i) b.data[i] = 0.5f * std::sin(2 * 3.14159265f * 997 * b.Seconds(i));
    synth::Fade(b, 0.005f, 0.005f);
    EXPECT_FALSE(loudness::FindClick({b.data.data(), b.Frames(), 1, rate}).found);
    // A sound that jumps out of silence in its middle clicks there.
    for (size_t i = 4410; i < 6615; ++i) b.data[i] = 0;
    auto click = loudness::FindClick({b.data.data(), b.Frames(), 1, rate});
    EXPECT_TRUE(click.found);
    EXPECT_NEAR(click.at, 0.15f, 0.001f);

    std::vector<float> offset(rate, 0.02f);
    EXPECT_NEAR(loudness::Dc(View(offset, rate)), 0.02f, 1e-5f);

    // A 100 Hz tone all but vanishes through the phone's speaker; a 2 kHz one keeps its loudness.
    for (auto [hz, lostAtLeast, lostAtMost] : {std::tuple{100.0f, 20.0f, 40.0f}, std::tuple{2000.0f, 0.0f, 0.3f}}) {
        auto t = Tone(hz, 0.5f, 1, rate);
        auto through = loudness::ThroughPhoneSpeaker(View(t, rate));
        float lost = loudness::Loudest(View(t, rate)) - loudness::Loudest(View(through, rate));
        EXPECT_GE(lost, lostAtLeast) << hz;
        EXPECT_LE(lost, lostAtMost) << hz;
    }
}

// The envelopes' rises are continuous: from 0 at the start to 1 at the top and on down the decay, no two
// samples apart by more than the steepest slope of the shape allows.
TEST(Envelopes, RiseAndDecayWithoutAStep) {
    struct Case {
        float attack, tau;
    } cases[] = {{0.0008f, 0.025f}, {0.001f, 0.018f}, {0.002f, 0.15f}, {0.045f, 0.06f}, {0.3f, 0.45f}};
    const float dt = 1.0f / float(synth::kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << ", tau " << c.tau);
        EXPECT_EQ(synth::AttackDecay(0, c.attack, c.tau), 0.0f);
        EXPECT_NEAR(synth::AttackDecay(c.attack, c.attack, c.tau), 1.0f, 1e-4f);
        const float steepest = std::max(3.14159265f / (2 * c.attack), 1 / c.tau) * dt * 1.05f;
        float before = 0, top = 0;
        for (float t = 0; t < c.attack + 5 * c.tau; t += dt) {
            float v = synth::AttackDecay(t, c.attack, c.tau);
            ASSERT_LE(std::fabs(v - before), steepest) << "at " << t << " s";
            before = v;
            top = std::max(top, v);
        }
        EXPECT_NEAR(top, 1.0f, 1e-3f);
    }
}

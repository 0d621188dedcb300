/*
 * Plays clips through an AudioSource in a World stepped by fixed frames, and checks what is still
 * sounding, how loud it is and how far it has played. The audio system comes from EnsureAudio for
 * each world; besides its voices it keeps a list of the plays started, which the tests read to see
 * what began and at what volume. The log and the choice of audio output are shared by all tests,
 * so a test that counts log lines clears the log just before the call it looks at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Log.h"

using namespace fw;

namespace {

// Frame counts below turn into seconds by this step: 30 frames are 0.5 s, 60 are 1 s. Where a
// position is checked after some frames, the tolerance of 0.02 s is a little over one frame.
constexpr float kDt = 1.0f / 60.0f;

// A mono sine at half amplitude. Adding 0.5 rounds the sample count to the nearest whole, so a
// product that lands just under a whole number does not lose a sample: 0.5 s at the default rate
// gives 500.
AudioClipRef Tone(std::string name, float seconds, int rate = 1000) {
    std::vector<float> s(size_t(seconds * float(rate) + 0.5f));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(float(i) * 0.3f);
    return AudioClip::FromFloat(std::move(name), 1, rate, std::move(s));
}

void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Frame(kDt);
}

}  // namespace

TEST(AudioClip, BadShapesAreRefusedWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::string name;
        int channels;
        int rate;
        std::vector<float> samples;
    } cases[] = {
        {"no name", "", 1, 8000, {0, 0}},
        {"three channels", "c", 3, 8000, {0, 0, 0}},
        {"no rate", "c", 1, 0, {0}},
        {"half a frame", "c", 2, 8000, {0, 0, 0}},
        {"not a number", "c", 1, 8000, {0, nan, 0}},
    };
    // Clearing the log for each case ties the last line to this refusal and not to the one before.
    // The check for an empty log must stop the test, since back() on an empty list is undefined.
    for (auto& c : cases) {
        Log::Clear();
        EXPECT_EQ(AudioClip::FromFloat(c.name, c.channels, c.rate, c.samples), nullptr) << c.what;
        ASSERT_FALSE(Log::Lines().empty()) << c.what;
        EXPECT_EQ(Log::Lines().back().level, LogLevel::Error) << c.what;
    }
}

TEST(AudioClip, LengthPeakAndConversionFollowTheFrames) {
    // Samples are counted over both channels: 8000 values are 4000 stereo frames, which at 8000
    // frames a second last 0.5 s.
    auto stereo = AudioClip::FromPcm16("s", 2, 8000, std::vector<int16_t>(2 * 4000, 0));
    ASSERT_TRUE(stereo);
    EXPECT_FLOAT_EQ(stereo->Length(), 0.5f);
    EXPECT_EQ(stereo->Frames(), 4000u);

    auto f = AudioClip::FromFloat("f", 1, 1000, {0.0f, 0.5f, -1.5f, 1.0f});
    ASSERT_TRUE(f);
    // The float clip keeps -1.5 as it is; clamping happens only in the conversion to 16 bits.
    // There 0.5 * 32767 = 16383.5 rounds to 16384, and the clamped -1 gives -32767, not -32768.
    EXPECT_FLOAT_EQ(f->Peak(), 1.5f);
    std::vector<int16_t> pcm = f->ToPcm16();
    EXPECT_EQ(pcm, (std::vector<int16_t>{0, 16384, -32767, 32767})) << "out-of-range samples are clamped";
    EXPECT_NEAR(f->Sample(1, 0), 0.5f, 1e-6);
    // The clip has four frames; reading past the end gives silence.
    EXPECT_EQ(f->Sample(9, 0), 0.0f);
}

TEST(AudioClip, AClipMadeLaterKnowsItsLengthAndIsMadeOnceOnFirstNeed) {
    int makings = 0;
    auto later = AudioClip::Later("later", 2, 24000, 36000, [&] {
        ++makings;
        return std::vector<int16_t>(2 * 36000, 1000);
    });
    ASSERT_TRUE(later);
    EXPECT_FLOAT_EQ(later->Length(), 1.5f);
    EXPECT_FALSE(later->Ready());

    // A silent output plays it by its length alone.
    World w;
    auto& src = w.Create("Bgm").AddComponent<AudioSource>();
    src.SetClip(later);
    src.Play();
    // 60 frames are 1 s of the 1.5 s clip, so it still sounds; 40 more bring it to about 1.67 s,
    // past its end. The maker must not have run for any of this.
    Frames(w, 60);
    EXPECT_TRUE(src.IsPlaying());
    Frames(w, 40);
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(makings, 0);

    // Reading a sample is the first need and runs the maker. The explicit Make after it finds the
    // samples there, so the count stays at 1.
    EXPECT_NEAR(later->Sample(10, 1), 1000.0f / 32768.0f, 1e-6);
    later->Make();
    EXPECT_TRUE(later->Ready());
    EXPECT_EQ(makings, 1);
    // Four samples would not fit this shape, yet the answer is true because the clip is already
    // made; the old data stays.
    EXPECT_TRUE(later->Provide(std::vector<int16_t>(4, 0))) << "samples already there are kept";
    EXPECT_EQ(later->Pcm16Data()[0], 1000);
}

TEST(AudioClip, SamplesHandedOverMustFitTheShapeAndAWrongMakingIsFitted) {
    auto waiting = AudioClip::Later("waiting", 1, 44100, 441, nullptr);
    ASSERT_TRUE(waiting);
    waiting->Make();  // nothing to make it with: it waits for its samples
    EXPECT_FALSE(waiting->Ready());
    EXPECT_EQ(waiting->Sample(0, 0), 0.0f);
    Log::Clear();
    // One sample short of the 441 promised: refused with one log line, and the clip goes on
    // waiting, so the right number can still be handed over.
    EXPECT_FALSE(waiting->Provide(std::vector<int16_t>(440, 7)));
    EXPECT_FALSE(waiting->Ready());
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_TRUE(waiting->Provide(std::vector<int16_t>(441, 7)));
    EXPECT_TRUE(waiting->Ready());

    // The maker returns 500 samples for a clip of 441. Unlike a wrong hand-over, this is cut to
    // the promised length and logged as an error.
    auto wrong = AudioClip::Later("wrong", 1, 44100, 441, [] { return std::vector<int16_t>(500, 3); });
    Log::Clear();
    EXPECT_EQ(wrong->Pcm16Data().size(), 441u) << "the shape never changes";
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(AudioClip::Later("none", 1, 44100, 0, nullptr), nullptr);
}

TEST(AudioSource, OneShotsOverlapAndPlayRestartsOnlyTheOwnClip) {
    World w;
    auto& src = w.Create("Fx").AddComponent<AudioSource>();
    auto hit = Tone("hit", 1.0f);
    src.SetClip(Tone("song", 10.0f));
    src.Play("BGM");
    src.PlayOneShot(hit, 1.0f, "角色");
    src.PlayOneShot(hit);
    EXPECT_EQ(src.SoundingCount(), 3);
    Frames(w, 30);
    EXPECT_NEAR(src.Time(), 0.5f, 0.02f);

    src.Play();
    EXPECT_NEAR(src.Time(), 0.0f, 1e-6) << "the own clip starts over";
    EXPECT_EQ(src.SoundingCount(), 3) << "one-shots are not cut off by Play";

    // 70 frames since the one-shots began, but only 40 since the song was restarted.
    Frames(w, 40);  // the one-shots (1 s) have ended by now
    EXPECT_EQ(src.SoundingCount(), 1);
    EXPECT_TRUE(src.IsPlaying());

    const auto& plays = EnsureAudio(w).Plays();
    // Four starts: the song, two hits and the song again. A play given no type is listed with an
    // empty one.
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_EQ(plays[0].type, "BGM");
    EXPECT_EQ(plays[0].name, "song");
    EXPECT_EQ(plays[1].type, "角色");
    EXPECT_EQ(plays[1].source, "Fx");
    EXPECT_TRUE(plays[1].oneShot);
    EXPECT_EQ(plays[2].type, "");
}

TEST(AudioSource, SoundKeepsRealTimeWhileTheGameIsPausedAndPauseHoldsIt) {
    World w;
    auto& src = w.Create("Music").AddComponent<AudioSource>();
    src.SetClip(Tone("song", 1.0f));
    src.Play();
    w.SetTimeScale(0);
    Frames(w, 30);
    EXPECT_NEAR(src.Time(), 0.5f, 0.02f) << "a time scale of 0 does not stop what sounds";

    src.Pause();
    EXPECT_FALSE(src.IsPlaying());
    // Two seconds, twice the clip's length: without the hold it would have ended.
    Frames(w, 120);
    EXPECT_NEAR(src.Time(), 0.5f, 0.02f);
    src.UnPause();
    EXPECT_TRUE(src.IsPlaying());
    Frames(w, 35);
    EXPECT_FALSE(src.IsPlaying()) << "played to its end";
    EXPECT_EQ(src.SoundingCount(), 0);

    src.Play();
    src.PlayOneShot(Tone("x", 2.0f));
    src.Stop();
    EXPECT_EQ(src.SoundingCount(), 0) << "Stop ends the one-shots too";
}

// Music loops on the output itself: it plays on past its length with no restart from anyone, its position
// coming round; a pause holds it where it was, and it goes on from there.
TEST(AudioSource, ALoopingClipComesRoundByItselfAndAPauseHoldsIt) {
    World w;
    auto& src = w.Create("Music").AddComponent<AudioSource>();
    src.SetClip(Tone("loop", 2.0f));
    src.SetLoop(true);
    src.Play();
    Frames(w, 150);  // 2.5 s
    EXPECT_TRUE(src.IsPlaying());
    EXPECT_NEAR(src.Time(), 0.5f, 0.02f);
    EXPECT_EQ(EnsureAudio(w).Plays().size(), 1u) << "nothing started it again";
    src.Pause();
    Frames(w, 120);
    EXPECT_NEAR(src.Time(), 0.5f, 0.02f);
    src.UnPause();
    Frames(w, 60);
    EXPECT_NEAR(src.Time(), 1.5f, 0.02f) << "on from where it was";
    EXPECT_EQ(EnsureAudio(w).Plays().size(), 1u);
}

// A source with a fade-out lets its own clip die away over that time, in real time, when it is stopped,
// replaced or destroyed (a scene load): the voice goes on, quieter each frame, then ends.
TEST(AudioSource, ItsOwnClipFadesOutWhenStoppedReplacedOrDestroyed) {
    for (const char* how : {"stop", "replace", "destroy"}) {
        SCOPED_TRACE(how);
        World w;
        AudioSystem& audio = EnsureAudio(w);
        auto& obj = w.Create("Music");
        auto& src = obj.AddComponent<AudioSource>();
        src.SetClip(Tone("loop", 2.0f));
        src.SetLoop(true);
        src.SetFadeOutSeconds(0.15f);
        src.Play();
        Frames(w, 30);
        if (std::string(how) == "stop") src.Stop();
        if (std::string(how) == "replace") src.Play();
        if (std::string(how) == "destroy") {
            w.Destroy(obj);
            // Destroy takes effect only when a frame ends, so one must pass before the voice is
            // left without its source.
            w.Frame(kDt);  // gone at the frame's end
        }
        // Replacing leaves two voices, the old one dying away and the new one at full gain. The
        // 1.0 taken off the sum below is that new voice, which leaves the fading one alone to
        // compare.
        size_t fading = std::string(how) == "replace" ? 2 : 1;
        float last = 1.0f;
        for (int frame = 0; frame < 8; ++frame) {  // 0.13 s
            w.Frame(kDt);
            EXPECT_EQ(audio.SoundingCount(), fading) << "frame " << frame;
            float gain = audio.SoundingGainSum() - (fading == 2 ? 1.0f : 0.0f);
            EXPECT_LT(gain, last) << "frame " << frame;
            last = gain;
        }
        // Eleven frames make 0.18 s, past the fade of 0.15 s. The clip loops, so only the fade can
        // have ended it.
        Frames(w, 3);
        EXPECT_EQ(audio.SoundingCount(), fading - 1) << "gone once faded";
    }
}

TEST(AudioSource, OneShotOnAPausedSourceWaitsForUnPause) {
    World w;
    auto& src = w.Create("Fx").AddComponent<AudioSource>();
    src.Pause();
    src.PlayOneShot(Tone("x", 0.5f));
    Frames(w, 60);
    EXPECT_EQ(src.SoundingCount(), 1);
    src.UnPause();
    Frames(w, 40);
    EXPECT_EQ(src.SoundingCount(), 0);
}

TEST(AudioSource, VolumeIsClampedAndNonFiniteValuesAreRefused) {
    World w;
    auto& src = w.Create("Fx").AddComponent<AudioSource>();
    src.SetVolume(1.7f);
    EXPECT_EQ(src.Volume(), 1.0f);
    src.SetVolume(-2.0f);
    EXPECT_EQ(src.Volume(), 0.0f);
    src.SetVolume(0.25f);
    Log::Clear();
    // Infinity is not clamped to 1 like 1.7 was: the old volume stays and one line is logged.
    src.SetVolume(std::numeric_limits<float>::infinity());
    EXPECT_EQ(src.Volume(), 0.25f);
    EXPECT_EQ(Log::Lines().size(), 1u);
    // The one-shot's own scale multiplies the source's volume: 0.25 * 2 = 0.5.
    src.PlayOneShot(Tone("x", 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(EnsureAudio(w).Plays().back().volume, 0.5f);
}

TEST(AudioSource, InactiveCopiedAndDestroyedSourcesKeepTheirOwnVoices) {
    World w;
    auto& obj = w.Create("Fx");
    auto& src = obj.AddComponent<AudioSource>();
    src.SetClip(Tone("song", 5.0f));
    src.SetVolume(0.3f);
    src.Play();

    auto& copy = w.Instantiate(src);
    EXPECT_EQ(copy.Volume(), 0.3f);
    EXPECT_EQ(copy.Clip(), src.Clip());
    EXPECT_EQ(copy.SoundingCount(), 0) << "a copy makes its own sound";
    EXPECT_TRUE(src.IsPlaying());

    obj.SetActive(false);
    EXPECT_EQ(src.SoundingCount(), 0) << "deactivation silences the source";
    src.Play();
    EXPECT_EQ(EnsureAudio(w).Plays().size(), 1u) << "an inactive source plays nothing";

    copy.Play();
    // The first source is already silent, so a total of 0 shows that the copy's voice ended with
    // its object.
    w.Destroy(copy.Owner());
    Frames(w, 1);
    EXPECT_EQ(EnsureAudio(w).SoundingCount(), 0u);
}

TEST(AudioSource, CopiesOfOneClipInOneFrameSoundAsLoudAsOne) {
    World w;
    auto& src = w.Create("Fx").AddComponent<AudioSource>();
    src.SetVolume(0.8f);
    auto click = Tone("click", 0.5f);
    for (int i = 0; i < 6; ++i) src.PlayOneShot(click);
    src.PlayOneShot(Tone("coin", 0.5f));
    AudioSystem& a = EnsureAudio(w);
    EXPECT_EQ(src.SoundingCount(), 7) << "every copy still plays";
    EXPECT_NEAR(a.SoundingGainSum(), 1.6f, 1e-5) << "six clicks as loud as one, plus the coin";
    EXPECT_FLOAT_EQ(a.Plays()[0].volume, 0.8f);

    w.Frame(kDt);
    src.PlayOneShot(click);  // a later frame: a new click at full volume
    // The earlier sounds last 0.5 s and are still going: 1.6 + 0.8 = 2.4. Halving the source's
    // volume then reaches voices already sounding, giving 1.2.
    EXPECT_NEAR(a.SoundingGainSum(), 2.4f, 1e-5);
    src.SetVolume(0.4f);
    EXPECT_NEAR(a.SoundingGainSum(), 1.2f, 1e-5);
}

TEST(AudioSystem, TheOldestVoiceGivesWayWhenAllAreTaken) {
    World w;
    auto& src = w.Create("Fx").AddComponent<AudioSource>();
    auto clip = Tone("x", 3.0f);
    for (size_t i = 0; i < AudioSystem::kMaxVoices + 5; ++i) src.PlayOneShot(clip);
    EXPECT_EQ(EnsureAudio(w).SoundingCount(), AudioSystem::kMaxVoices);
    // The source's own count must stop at the limit too: a voice that was taken over no longer
    // counts for it.
    EXPECT_EQ(src.SoundingCount(), int(AudioSystem::kMaxVoices));
}

TEST(AudioSystem, WithoutADeviceTheDeviceOutputFallsBackToSilence) {
    SetAudioOutput(AudioOutput::Device);
    World w;
    AudioSystem& a = EnsureAudio(w);
    // Set to silent before the skip below can leave the test, so that later worlds do not ask for
    // a device.
    SetAudioOutput(AudioOutput::Silent);
    if (!a.IsSilent()) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_STREQ(a.BackendName(), "silent");
    int infos = 0;
    for (auto& l : Log::Lines()) infos += l.level == LogLevel::Info && l.text.find("Sound:") == 0;
    EXPECT_LE(infos, 1);
}

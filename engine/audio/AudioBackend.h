// What the audio system needs of a sound output. The voices are numbered by the system; a backend plays,
// pauses and stops them and says when one has played to its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace fw {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsSilent() const = 0;
    // Starts the clip at once on a new voice; false when the output cannot take another voice. A looping voice
    // runs from its end straight on into its start, sample for sample, until it is stopped.
    virtual bool Start(uint32_t voice, const AudioClipRef& clip, float gain, bool loop) = 0;
    virtual void Stop(uint32_t voice) = 0;
    virtual void Pause(uint32_t voice) = 0;
    virtual void Resume(uint32_t voice) = 0;
    virtual void SetGain(uint32_t voice, float gain) = 0;
    // The voice has played to its end (a stopped or unknown voice also counts as finished).
    virtual bool Finished(uint32_t voice) const = 0;
    // Seconds played of the voice's clip (of its current round, for a looping voice).
    virtual float Position(uint32_t voice) const = 0;
    // Once a frame, with the real (unscaled) seconds that passed.
    virtual void Advance(float realSeconds) = 0;
    // The browser's audio context may have been suspended until a user gesture.
    virtual void ResumeOutput() {}
};

// Plays nothing but keeps every voice's position in real time, so lengths, one-shots, stopping and pausing
// behave as with a device.
std::unique_ptr<AudioBackend> CreateSilentBackend();
// The sound device through OpenAL (OpenAL Soft on the desktop, emscripten's Web Audio one in the browser);
// null when no device opens, with the reason in `why`.
std::unique_ptr<AudioBackend> CreateDeviceBackend(std::string& why);

}  // namespace fw

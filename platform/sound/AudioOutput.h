#pragma once
// Where the system's mix goes: a sound device, or a recording for tests. The output decides when
// to pull the next block of mixed frames through the render callback.

#include "platform/sound/FmodTypes.h"

#include <cstdint>
#include <functional>

namespace FMOD
{
class AudioOutput
{
public:
    // Fills `frames` interleaved frames of the output format.
    using RenderCallback = std::function<void(int16_t* interleaved, unsigned frames)>;

    virtual ~AudioOutput() = default;

    // Number of playback devices this output can use; 0 means no sound is possible.
    virtual int GetDriverCount() = 0;
    // Opens the output in signed 16-bit interleaved frames; FMOD_ERR_OUTPUT_INIT on failure.
    virtual FMOD_RESULT Start(int sampleRate, int channels, RenderCallback render) = 0;
    // Stops pulling frames; no render call runs after it returns. Safe to call when not started.
    virtual void Stop() = 0;
};
}   // namespace FMOD

#pragma once
// Reads a RIFF WAVE image into 16-bit PCM.

#include "platform/sound/FmodTypes.h"
#include "platform/sound/PcmData.h"

#include <cstddef>
#include <cstdint>

namespace FMOD
{
class WavDecoder
{
public:
    // True when the bytes start like a RIFF WAVE file.
    static bool Recognises(const uint8_t* data, size_t size);

    // Accepts integer PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo (also in the
    // extensible header). A damaged or cut-off file gives FMOD_ERR_FILE_BAD, another encoding
    // FMOD_ERR_FORMAT; `out` is only written on success.
    static FMOD_RESULT Decode(const uint8_t* data, size_t size, PcmData& out);
};
}   // namespace FMOD

#pragma once
// Decodes MPEG-1/2/2.5 layer III data to 16-bit PCM through the Windows audio compression manager
// (the system's MP3 codec).

#include "platform/sound/FmodTypes.h"
#include "platform/sound/PcmData.h"

#include <cstddef>
#include <cstdint>

namespace FMOD
{
class Mp3Decoder
{
public:
    // Header facts of one layer III frame.
    struct FrameHeader
    {
        int sampleRate = 0;
        int channels = 0;
        int bitrateKbps = 0;
        int frameBytes = 0;
        int samplesPerFrame = 0;
    };

    // Parses the four header bytes at `data`; false when they are not a usable layer III header.
    static bool ParseFrameHeader(const uint8_t* data, size_t size, FrameHeader& header);

    // Offset of the first frame whose successor (or the end of the data) also lines up, after
    // skipping an ID3v2 tag; returns `size` when there is none.
    static size_t FindFirstFrame(const uint8_t* data, size_t size);

    // True when the bytes start with an ID3v2 tag or a layer III frame.
    static bool Recognises(const uint8_t* data, size_t size);

    // FMOD_ERR_FORMAT when there is no frame, FMOD_ERR_CODEC when no codec accepts the stream or
    // nothing decodes; `out` is only written on success.
    static FMOD_RESULT Decode(const uint8_t* data, size_t size, PcmData& out);
};
}   // namespace FMOD

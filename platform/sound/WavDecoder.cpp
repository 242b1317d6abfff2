/*
 * Walks the RIFF chunks after the 12-byte header, keeping the fields of the fmt chunk and
 * converting the first data chunk to 16-bit samples once the format checks pass. Other chunks are
 * skipped by their padded size; a data chunk before fmt, a cut-off chunk or running out of chunks
 * without data gives FMOD_ERR_FILE_BAD.
 */
#include "platform/sound/WavDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace
{
constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatFloat = 0x0003;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian, the byte order of RIFF fields.
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Wider integers keep their top 16 bits and 8-bit ones are recentred, e.g. byte 200 gives (200 -
// 128) * 256 = 18432; floats are clipped to [-1, 1] and non-finite ones become silence.
int16_t SampleToInt16(const uint8_t* p, uint16_t format, uint16_t bits)
{
    if (format == kFormatFloat)
    {
        float value;
        std::memcpy(&value, p, sizeof(value));
        if (!std::isfinite(value))
            return 0;
        value = std::clamp(value, -1.0f, 1.0f);
        return static_cast<int16_t>(std::lround(value * 32767.0f));
    }
    switch (bits)
    {
    case 8:
        return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);   // 8-bit WAV is unsigned
    case 16:
        return static_cast<int16_t>(ReadU16(p));
    case 24:
        return static_cast<int16_t>(ReadU16(p + 1));   // keep the high 16 bits
    default:
        // Decode admits integer widths of 8, 16, 24 and 32 only, so this is 32 bits and the top
        // two bytes are the high half.
        return static_cast<int16_t>(ReadU16(p + 2));
    }
}
}   // namespace

bool WavDecoder::Recognises(const uint8_t* data, size_t size)
{
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

FMOD_RESULT WavDecoder::Decode(const uint8_t* data, size_t size, PcmData& out)
{
    if (!Recognises(data, size))
        return FMOD_ERR_FORMAT;

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t sampleRate = 0;

    size_t offset = 12;
    while (offset + 8 <= size)
    {
        const uint8_t* chunk = data + offset;
        const uint32_t chunkSize = ReadU32(chunk + 4);
        const size_t bodyOffset = offset + 8;
        // Written as a subtraction so a huge chunk size cannot overflow a sum; the loop test keeps
        // bodyOffset within size.
        const bool complete = chunkSize <= size - bodyOffset;

        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (!complete || chunkSize < 16)
                return FMOD_ERR_FILE_BAD;
            const uint8_t* body = data + bodyOffset;
            format = ReadU16(body);
            channels = ReadU16(body + 2);
            sampleRate = ReadU32(body + 4);
            blockAlign = ReadU16(body + 12);
            bits = ReadU16(body + 14);
            if (format == kFormatExtensible)
            {
                // The extensible layout needs 40 bytes to reach the sub-format at offset 24.
                if (chunkSize < 40)
                    return FMOD_ERR_FILE_BAD;
                format = ReadU16(body + 24);   // first field of the sub-format GUID
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return FMOD_ERR_FILE_BAD;
            if (!complete)
                return FMOD_ERR_FILE_BAD;

            const bool integerOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floatOk = format == kFormatFloat && bits == 32;
            if (!integerOk && !floatOk)
                return FMOD_ERR_FORMAT;
            if (channels < 1 || channels > 2 || sampleRate < 1000 || sampleRate > 384000)
                return FMOD_ERR_FORMAT;
            const uint32_t bytesPerSample = bits / 8u;
            // Both factors are at least 1 here, so an exact match also keeps blockAlign from being
            // zero in the division below.
            if (blockAlign != channels * bytesPerSample)
                return FMOD_ERR_FILE_BAD;

            // A trailing partial frame is dropped: 1001 bytes of 16-bit stereo give 250 frames.
            const size_t frames = chunkSize / blockAlign;
            PcmData decoded;
            decoded.channels = channels;
            decoded.sampleRate = static_cast<int>(sampleRate);
            decoded.samples.resize(frames * channels);
            const uint8_t* source = data + bodyOffset;
            for (size_t i = 0; i < decoded.samples.size(); ++i)
                decoded.samples[i] = SampleToInt16(source + i * bytesPerSample, format, bits);
            out = std::move(decoded);
            return FMOD_OK;
        }

        // Chunks are padded to an even length.
        const size_t advance = 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
        // A chunk or padding that runs past the data ends the walk, which then returns
        // FMOD_ERR_FILE_BAD.
        if (!complete || advance > size - offset)
            break;
        offset += advance;
    }
    return FMOD_ERR_FILE_BAD;
}
}   // namespace FMOD

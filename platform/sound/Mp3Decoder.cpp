#include "platform/sound/Mp3Decoder.h"

#include <windows.h>
// The multimedia headers need the Windows types first, in this order.
#include <mmsystem.h>

#include <mmreg.h>

#include <msacm.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace FMOD
{
namespace
{
constexpr int kBitratesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
constexpr int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
constexpr int kSampleRatesV1[3] = {44100, 48000, 32000};

// Bytes of compressed input handed to the codec per conversion call.
constexpr size_t kSourceChunkBytes = 8192;
// Conversion calls after the last input, while the codec still hands out samples.
constexpr int kMaxDrainCalls = 64;

size_t SkipId3v2(const uint8_t* data, size_t size)
{
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0)
        return 0;
    // The tag size is a 28-bit "synchsafe" number: seven bits per byte.
    if ((data[6] | data[7] | data[8] | data[9]) & 0x80)
        return 0;
    size_t tagSize = (static_cast<size_t>(data[6]) << 21) | (static_cast<size_t>(data[7]) << 14) |
                     (static_cast<size_t>(data[8]) << 7) | static_cast<size_t>(data[9]);
    tagSize += 10;
    if (data[5] & 0x10)
        tagSize += 10;   // footer
    return std::min(tagSize, size);
}

// Samples a layer III decoder delays its output by (the usual figure for the MPEG reference decoder,
// which encoders write their delay fields against).
constexpr int kDecoderDelaySamples = 529;

// Reads the "Xing"/"Info" frame an encoder puts first, and the encoder delay and padding of the
// LAME extension behind it. Returns false when the frame is ordinary audio.
bool ReadInfoFrame(const uint8_t* frame, size_t size, const Mp3Decoder::FrameHeader& header, int& delay, int& padding)
{
    const bool mpeg1 = header.samplesPerFrame == 1152;
    const size_t sideInfo = mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    size_t offset = 4 + sideInfo;
    const size_t frameEnd = std::min(size, static_cast<size_t>(header.frameBytes));
    if (offset + 8 > frameEnd)
        return false;
    if (std::memcmp(frame + offset, "Xing", 4) != 0 && std::memcmp(frame + offset, "Info", 4) != 0)
        return false;
    const uint32_t flags = (static_cast<uint32_t>(frame[offset + 4]) << 24) |
                           (static_cast<uint32_t>(frame[offset + 5]) << 16) |
                           (static_cast<uint32_t>(frame[offset + 6]) << 8) | frame[offset + 7];
    offset += 8;
    if (flags & 1)
        offset += 4;   // frame count
    if (flags & 2)
        offset += 4;   // byte count
    if (flags & 4)
        offset += 100;   // seek table
    if (flags & 8)
        offset += 4;   // quality
    delay = 0;
    padding = 0;
    // The LAME extension: 9 bytes of encoder name, then 12 bytes of settings, then 24 bits
    // holding the delay and the padding (12 bits each).
    if (offset + 24 <= frameEnd && std::memcmp(frame + offset, "LAME", 4) == 0)
    {
        const uint8_t* p = frame + offset + 21;
        delay = (p[0] << 4) | (p[1] >> 4);
        padding = ((p[1] & 0x0F) << 8) | p[2];
    }
    return true;
}

struct AcmStream
{
    HACMSTREAM handle = nullptr;
    ~AcmStream()
    {
        if (handle)
            acmStreamClose(handle, 0);
    }
};
}   // namespace

bool Mp3Decoder::ParseFrameHeader(const uint8_t* data, size_t size, FrameHeader& header)
{
    if (size < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return false;
    const int version = (data[1] >> 3) & 3;   // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    const int layer = (data[1] >> 1) & 3;     // 1: layer III
    const int bitrateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    const int padding = (data[2] >> 1) & 1;
    const int channelMode = data[3] >> 6;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;

    const bool mpeg1 = version == 3;
    header.bitrateKbps = mpeg1 ? kBitratesV1[bitrateIndex] : kBitratesV2[bitrateIndex];
    header.sampleRate = kSampleRatesV1[rateIndex] / (mpeg1 ? 1 : (version == 2 ? 2 : 4));
    header.channels = channelMode == 3 ? 1 : 2;
    header.samplesPerFrame = mpeg1 ? 1152 : 576;
    header.frameBytes = (mpeg1 ? 144000 : 72000) * header.bitrateKbps / header.sampleRate + padding;
    return true;
}

size_t Mp3Decoder::FindFirstFrame(const uint8_t* data, size_t size)
{
    for (size_t offset = SkipId3v2(data, size); offset + 4 <= size; ++offset)
    {
        FrameHeader header;
        if (!ParseFrameHeader(data + offset, size - offset, header))
            continue;
        const size_t next = offset + static_cast<size_t>(header.frameBytes);
        FrameHeader following;
        if (next >= size || ParseFrameHeader(data + next, size - next, following))
            return offset;
    }
    return size;
}

bool Mp3Decoder::Recognises(const uint8_t* data, size_t size)
{
    FrameHeader header;
    return (size >= 3 && std::memcmp(data, "ID3", 3) == 0) || ParseFrameHeader(data, size, header);
}

FMOD_RESULT Mp3Decoder::Decode(const uint8_t* data, size_t size, PcmData& out)
{
    const size_t first = FindFirstFrame(data, size);
    FrameHeader header;
    if (first >= size || !ParseFrameHeader(data + first, size - first, header))
        return FMOD_ERR_FORMAT;

    MPEGLAYER3WAVEFORMAT source = {};
    source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = static_cast<WORD>(header.channels);
    source.wfx.nSamplesPerSec = static_cast<DWORD>(header.sampleRate);
    source.wfx.nAvgBytesPerSec = static_cast<DWORD>(header.bitrateKbps * 1000 / 8);
    source.wfx.nBlockAlign = 1;
    source.wfx.wBitsPerSample = 0;
    source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    source.wID = MPEGLAYER3_ID_MPEG;
    source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    source.nBlockSize = static_cast<WORD>(header.frameBytes);
    source.nFramesPerBlock = 1;
    source.nCodecDelay = 0;

    WAVEFORMATEX target = {};
    target.wFormatTag = WAVE_FORMAT_PCM;
    target.nChannels = static_cast<WORD>(header.channels);
    target.nSamplesPerSec = static_cast<DWORD>(header.sampleRate);
    target.wBitsPerSample = 16;
    target.nBlockAlign = static_cast<WORD>(header.channels * 2);
    target.nAvgBytesPerSec = target.nSamplesPerSec * target.nBlockAlign;

    // An encoder's info frame decodes as silence: skip it and keep its delay figures, so that a
    // looped sound does not stutter at its seam.
    size_t audioStart = first;
    int encoderDelay = 0, encoderPadding = 0;
    bool trimGaps = false;
    if (ReadInfoFrame(data + first, size - first, header, encoderDelay, encoderPadding))
    {
        audioStart = first + static_cast<size_t>(header.frameBytes);
        trimGaps = encoderDelay > 0 || encoderPadding > 0;
        if (audioStart >= size)
            return FMOD_ERR_FORMAT;
    }

    AcmStream stream;
    if (acmStreamOpen(&stream.handle, nullptr, &source.wfx, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0)
        return FMOD_ERR_CODEC;

    // Generous output room: the smallest layer III frame (8 kbit/s at 24 kHz) is 24 bytes and
    // yields 576 samples, so a chunk can expand by up to about 24 times per channel.
    std::vector<BYTE> input(kSourceChunkBytes);
    DWORD outputBytes = 0;
    if (acmStreamSize(stream.handle, static_cast<DWORD>(input.size()), &outputBytes, ACM_STREAMSIZEF_SOURCE) != 0)
        outputBytes = 0;
    outputBytes = std::max<DWORD>(outputBytes, static_cast<DWORD>(input.size() * 24 * 2 * header.channels));
    std::vector<BYTE> output(outputBytes);

    std::vector<int16_t> samples;
    samples.reserve((size - audioStart) * 12);   // about 10:1 compression, 16-bit samples
    size_t readOffset = audioStart;
    size_t pending = 0;   // bytes kept at the front of `input` that the codec did not take yet
    bool firstCall = true;
    int drainCalls = 0;

    while (true)
    {
        const size_t room = input.size() - pending;
        const size_t take = std::min(room, size - readOffset);
        std::memcpy(input.data() + pending, data + readOffset, take);
        readOffset += take;
        const size_t available = pending + take;
        const bool lastChunk = readOffset >= size;

        ACMSTREAMHEADER block = {};
        block.cbStruct = sizeof(block);
        block.pbSrc = input.data();
        block.cbSrcLength = static_cast<DWORD>(available);
        block.pbDst = output.data();
        block.cbDstLength = static_cast<DWORD>(output.size());
        if (acmStreamPrepareHeader(stream.handle, &block, 0) != 0)
            return FMOD_ERR_CODEC;
        DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN;
        if (firstCall)
            flags |= ACM_STREAMCONVERTF_START;
        if (lastChunk)
            flags = (flags & ~ACM_STREAMCONVERTF_BLOCKALIGN) | ACM_STREAMCONVERTF_END;
        const MMRESULT converted = acmStreamConvert(stream.handle, &block, flags);
        block.cbSrcLength = static_cast<DWORD>(available);   // restore before unprepare, as required
        acmStreamUnprepareHeader(stream.handle, &block, 0);
        firstCall = false;
        if (converted != 0)
            break;

        const size_t produced = block.cbDstLengthUsed / 2;
        const size_t oldCount = samples.size();
        samples.resize(oldCount + produced);
        std::memcpy(samples.data() + oldCount, output.data(), produced * 2);

        const size_t used = std::min<size_t>(block.cbSrcLengthUsed, available);
        pending = available - used;
        if (pending > 0)
            std::memmove(input.data(), input.data() + used, pending);

        if (lastChunk)
        {
            // Drain what the codec still holds: stop when a call yields nothing new, and never
            // loop for ever on a codec that keeps answering.
            if (produced == 0 || ++drainCalls > kMaxDrainCalls)
                break;
        }
        else if (used == 0 && produced == 0 && pending == input.size())
        {
            break;   // the codec refuses the data
        }
    }

    const size_t channels = static_cast<size_t>(header.channels);
    samples.resize(samples.size() - samples.size() % channels);
    if (trimGaps)
    {
        const size_t frames = samples.size() / channels;
        const size_t head = std::min(frames, static_cast<size_t>(encoderDelay + kDecoderDelaySamples));
        const size_t tail =
            std::min(frames - head, static_cast<size_t>(std::max(0, encoderPadding - kDecoderDelaySamples)));
        samples.erase(samples.end() - static_cast<std::ptrdiff_t>(tail * channels), samples.end());
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(head * channels));
    }
    if (samples.empty())
        return FMOD_ERR_CODEC;
    out.channels = header.channels;
    out.sampleRate = header.sampleRate;
    out.samples = std::move(samples);
    return FMOD_OK;
}
}   // namespace FMOD

/*
 * Checks the WAV decoder on images built in memory. MakeWav writes a RIFF header, an odd-length
 * LIST chunk, a plain or extensible format chunk and a data chunk, and each case passes the bytes
 * to Recognises and Decode. Good images must come back as interleaved 16-bit samples with the
 * file's channel count and rate. Broken images must give FMOD_ERR_FILE_BAD for structural damage,
 * or FMOD_ERR_FORMAT for encodings or containers the decoder does not take, and must leave the
 * PcmData they were given untouched.
 */
#include "platform/sound/WavDecoder.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using FMOD::PcmData;
using FMOD::WavDecoder;

namespace
{
// A WAV image with an arbitrary format chunk and sample bytes.
std::vector<uint8_t> MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& data, bool extensible = false)
{
    std::vector<uint8_t> bytes;
    // Every multi-byte field is written little-endian, as RIFF lays them out.
    auto put32 = [&bytes](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&bytes](uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto putText = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    // Block align is the number of bytes per frame: 2 channels at 16 bits give 4, and the 4-bit
    // ADPCM case gives 0.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    putText("RIFF");
    put32(0);   // the RIFF size is not relied on
    putText("WAVE");
    // A 3-byte chunk plus one pad byte, so the decoder must round odd chunk sizes up to find the
    // "fmt " chunk.
    putText("LIST");   // an unrelated chunk of odd length, padded
    put32(3);
    bytes.insert(bytes.end(), {'a', 'b', 'c', 0});
    putText("fmt ");
    put32(extensible ? 40 : 16);
    // 0xFFFE is the WAVE_FORMAT_EXTENSIBLE tag; the real format tag then sits at the start of the
    // sub-format field.
    put16(extensible ? 0xFFFE : format);
    put16(channels);
    put32(rate);
    put32(rate * blockAlign);
    put16(blockAlign);
    put16(bits);
    if (extensible)
    {
        // 22 extra bytes: valid bits (2), channel mask (4) and a 16-byte sub-format GUID made of
        // the format tag and 14 zero bytes.
        put16(22);
        put16(bits);
        put32(3);
        put16(format);   // sub-format GUID starts with the format tag
        bytes.insert(bytes.end(), 14, 0);
    }
    putText("data");
    put32(static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float v : values)
    {
        uint8_t raw[4];
        // memcpy copies the float's bytes in host order, which matches the file's little-endian
        // layout on little-endian hosts.
        std::memcpy(raw, &v, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}
}   // namespace

struct WavCase
{
    const char* name;
    std::vector<uint8_t> image;
    int channels;
    int rate;
    std::vector<int16_t> expected;
};

TEST(WavDecoder, EncodingsBecomeSixteenBitSamples)
{
    // 8-bit samples are unsigned around 128 and shifted up 8 bits, so 255 gives 127·256 = 32512
    // and 0 gives -32768. 24- and 32-bit samples keep their top 16 bits: bytes 12 34 12 give
    // 0x1234, and FF FF 80 give 0x80FF = -32513. Floats are scaled by 32767 and rounded, so 0.5
    // gives 16384, -2.0 is clamped to -32767 and NaN becomes 0.
    const std::vector<WavCase> cases = {
        {"16-bit mono", MakeWav(1, 1, 8000, 16, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F}), 1, 8000, {16384, -16384, 32767}},
        {"8-bit unsigned", MakeWav(1, 1, 11025, 8, {128, 255, 0, 192}), 1, 11025, {0, 32512, -32768, 16384}},
        {"24-bit keeps high bits",
         MakeWav(1, 1, 48000, 24, {0x12, 0x34, 0x12, 0xFF, 0xFF, 0x80}),
         1,
         48000,
         {0x1234, -32513}},
        {"32-bit integer", MakeWav(1, 1, 44100, 32, {0, 0, 0x00, 0x20, 0, 0, 0x00, 0xE0}), 1, 44100, {8192, -8192}},
        {"float clamps and rejects NaN",
         MakeWav(3, 1, 44100, 32, FloatBytes({0.5f, -2.0f, NAN, 1.0f})),
         1,
         44100,
         {16384, -32767, 0, 32767}},
        {"stereo interleaved", MakeWav(1, 2, 22050, 16, {1, 0, 2, 0, 3, 0, 4, 0}), 2, 22050, {1, 2, 3, 4}},
        {"extensible header", MakeWav(1, 2, 44100, 16, {5, 0, 6, 0}, true), 2, 44100, {5, 6}},
    };
    for (const WavCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WavDecoder::Recognises(c.image.data(), c.image.size()));
        PcmData pcm;
        ASSERT_EQ(WavDecoder::Decode(c.image.data(), c.image.size(), pcm), FMOD_OK);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sampleRate, c.rate);
        EXPECT_EQ(pcm.samples, c.expected);
    }
}

TEST(WavDecoder, BrokenOrForeignFilesAreRefusedWithoutTouchingTheOutput)
{
    // Layout: RIFF header at bytes 0–11, LIST chunk at 12–23 with its size at 16–19, format chunk
    // at 24–47, then the data chunk header and 8 sample bytes, ending at 64.
    const std::vector<uint8_t> good = MakeWav(1, 1, 8000, 16, {1, 0, 2, 0, 3, 0, 4, 0});
    std::vector<uint8_t> truncatedData(good.begin(), good.end() - 3);
    std::vector<uint8_t> truncatedHeader(good.begin(), good.begin() + 30);
    std::vector<uint8_t> noData(good.begin(), good.begin() + 48);   // ends after the "fmt " chunk
    std::vector<uint8_t> hugeChunk = good;
    hugeChunk[16] = 0xFF;   // the LIST chunk claims to run past the end
    hugeChunk[17] = 0xFF;
    hugeChunk[18] = 0xFF;
    hugeChunk[19] = 0x7F;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> image;
        FMOD_RESULT expected;
    };
    const std::vector<Case> cases = {
        {"data cut short", truncatedData, FMOD_ERR_FILE_BAD},
        {"header cut short", truncatedHeader, FMOD_ERR_FILE_BAD},
        {"no data chunk", noData, FMOD_ERR_FILE_BAD},
        {"chunk past the end", hugeChunk, FMOD_ERR_FILE_BAD},
        {"ADPCM", MakeWav(2, 1, 8000, 4, {1, 2}), FMOD_ERR_FORMAT},
        {"six channels", MakeWav(1, 6, 8000, 16, std::vector<uint8_t>(12, 0)), FMOD_ERR_FORMAT},
        {"12-bit", MakeWav(1, 1, 8000, 12, {1, 2}), FMOD_ERR_FORMAT},
        {"not RIFF", std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, FMOD_ERR_FORMAT},
        {"empty", std::vector<uint8_t>{}, FMOD_ERR_FORMAT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PcmData pcm;
        // Failing decodes must leave this channel count and the empty sample vector exactly as
        // they were.
        pcm.channels = 7;
        EXPECT_EQ(WavDecoder::Decode(c.image.data(), c.image.size(), pcm), c.expected);
        EXPECT_EQ(pcm.channels, 7);
        EXPECT_TRUE(pcm.samples.empty());
    }
}

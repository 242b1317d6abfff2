/*
 * Tests the MP3 decoder against fixture files and hand-built bytes. It checks that frame headers
 * give the right rate, channels, bitrate and frame size, and that decoded PCM has the exact length
 * and the expected pitch, measured by counting zero crossings. It also checks that a leading ID3v2
 * tag is skipped and that cut-off or foreign data fails without a crash. The helpers read a
 * fixture as raw bytes and measure one channel's crossings or the peak of all samples.
 */
#include "platform/sound/Mp3Decoder.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using FMOD::Mp3Decoder;
using FMOD::PcmData;

namespace
{
// If the file cannot be opened the result is empty, which the mono test asserts against before
// decoding.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream file(TestDataPath("input/" + name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Sign changes of one channel, with a dead band so that codec noise near zero does not count.
int ZeroCrossings(const PcmData& pcm, int channel)
{
    int crossings = 0;
    int side = 0;
    // Samples are interleaved, so this starts at the channel's index and steps by the channel
    // count: channel 1 of stereo reads indices 1, 3, 5 and so on.
    for (size_t i = static_cast<size_t>(channel); i < pcm.samples.size(); i += static_cast<size_t>(pcm.channels))
    {
        const int s = pcm.samples[i];
        // A sample inside plus or minus 2000 keeps the previous side, so noise near zero never
        // flips it.
        const int now = s > 2000 ? 1 : (s < -2000 ? -1 : side);
        // While side is still 0, the first sample past the band only sets the side and is not
        // counted as a crossing.
        if (side != 0 && now != side)
            ++crossings;
        side = now;
    }
    return crossings;
}

int Peak(const PcmData& pcm)
{
    int peak = 0;
    for (int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}
}   // namespace

TEST(Mp3Decoder, FrameHeadersGiveRateChannelsAndLength)
{
    struct Case
    {
        uint8_t bytes[4];
        int rate, channels, bitrate, frameBytes, samplesPerFrame;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, 44100, 2, 128, 417, 1152},   // MPEG-1, joint stereo
        {{0xFF, 0xFB, 0x92, 0xC4}, 44100, 1, 128, 418, 1152},   // padded, mono
        {{0xFF, 0xFB, 0x54, 0x00}, 48000, 2, 64, 192, 1152},
        {{0xFF, 0xF3, 0x40, 0xC4}, 22050, 1, 32, 104, 576},   // MPEG-2
        {{0xFF, 0xE3, 0x10, 0xC4}, 11025, 1, 8, 52, 576},     // MPEG-2.5
    };
    for (const Case& c : cases)
    {
        Mp3Decoder::FrameHeader header;
        // Frame size follows the layer III rule: 144 * 128000 / 44100 rounded down gives 417, and
        // the padding bit adds one byte (418). MPEG-2 and 2.5 use 72, so 72 * 32000 / 22050 gives
        // 104.
        ASSERT_TRUE(Mp3Decoder::ParseFrameHeader(c.bytes, 4, header));
        EXPECT_EQ(header.sampleRate, c.rate);
        EXPECT_EQ(header.channels, c.channels);
        EXPECT_EQ(header.bitrateKbps, c.bitrate);
        EXPECT_EQ(header.frameBytes, c.frameBytes);
        EXPECT_EQ(header.samplesPerFrame, c.samplesPerFrame);
    }

    const uint8_t notHeaders[][4] = {
        {0xFF, 0xFD, 0x90, 0x44},   // layer II
        {0xFF, 0xFB, 0xF0, 0x44},   // bad bitrate
        {0xFF, 0xFB, 0x0C, 0x44},   // bad sample rate
        {0xFF, 0xEB, 0x90, 0x44},   // reserved version
        {0x49, 0x44, 0x33, 0x04},   // "ID3"
    };
    for (const auto& bytes : notHeaders)
    {
        Mp3Decoder::FrameHeader header;
        EXPECT_FALSE(Mp3Decoder::ParseFrameHeader(bytes, 4, header));
    }
    Mp3Decoder::FrameHeader header;
    // Only three bytes are offered, fewer than a header needs, so parsing must fail.
    EXPECT_FALSE(Mp3Decoder::ParseFrameHeader(cases[0].bytes, 3, header));
}

TEST(Mp3Decoder, MonoToneDecodesToItsExactLengthAndPitch)
{
    const std::vector<uint8_t> file = ReadFixture("tone440.mp3");
    ASSERT_FALSE(file.empty());
    PcmData pcm;
    ASSERT_EQ(Mp3Decoder::Decode(file.data(), file.size(), pcm), FMOD_OK);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.sampleRate, 44100);
    // A quarter second; the encoder's delay and padding are trimmed away.
    EXPECT_EQ(pcm.FrameCount(), 11025u);
    EXPECT_NEAR(ZeroCrossings(pcm, 0), 220, 3);   // 440 Hz for 0.25 s, two crossings per period
    EXPECT_NEAR(Peak(pcm), 16384, 1500);          // half scale
    // Sound from the first sample on: no silent lead-in from the encoder.
    EXPECT_GT(std::abs(static_cast<int>(pcm.samples[8])), 1000);
}

TEST(Mp3Decoder, StereoKeepsItsChannelsApart)
{
    const std::vector<uint8_t> file = ReadFixture("stereo300_600.mp3");
    PcmData pcm;
    ASSERT_EQ(Mp3Decoder::Decode(file.data(), file.size(), pcm), FMOD_OK);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.sampleRate, 22050);
    // 11025 frames at 22050 Hz are half a second, so 300 Hz gives 2 * 300 * 0.5 = 300 crossings.
    EXPECT_EQ(pcm.FrameCount(), 11025u);
    EXPECT_NEAR(ZeroCrossings(pcm, 0), 300, 4);   // 300 Hz on the left for 0.5 s
    EXPECT_NEAR(ZeroCrossings(pcm, 1), 600, 4);   // 600 Hz on the right
}

TEST(Mp3Decoder, LeadingTagIsSkipped)
{
    const std::vector<uint8_t> plain = ReadFixture("tone440.mp3");
    // An ID3v2 tag of 300 bytes (synchsafe size 0x02 0x2C = 2 * 128 + 44) in front.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 0x02, 0x2C};
    // Identical samples below show the decoder jumped the declared 300 bytes instead of locking
    // onto this filler.
    tagged.insert(tagged.end(), 300, 0xFF);   // padding that looks like sync bytes
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    EXPECT_TRUE(Mp3Decoder::Recognises(tagged.data(), tagged.size()));

    PcmData fromPlain, fromTagged;
    ASSERT_EQ(Mp3Decoder::Decode(plain.data(), plain.size(), fromPlain), FMOD_OK);
    ASSERT_EQ(Mp3Decoder::Decode(tagged.data(), tagged.size(), fromTagged), FMOD_OK);
    EXPECT_EQ(fromTagged.samples, fromPlain.samples);
}

TEST(Mp3Decoder, CutOffOrForeignDataNeverCrashes)
{
    const std::vector<uint8_t> plain = ReadFixture("tone440.mp3");
    const std::vector<uint8_t> half(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(plain.size() / 2));
    PcmData pcm;
    const FMOD_RESULT result = Mp3Decoder::Decode(half.data(), half.size(), pcm);
    // A truncated stream may fail or decode a part. Only on success is its length checked to be
    // above zero and below the full 11025.
    if (result == FMOD_OK)
    {
        EXPECT_GT(pcm.FrameCount(), 0u);
        EXPECT_LT(pcm.FrameCount(), 11025u);
    }

    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    PcmData untouched;
    EXPECT_EQ(Mp3Decoder::Decode(noise.data(), noise.size(), untouched), FMOD_ERR_FORMAT);
    // A failed decode leaves the output untouched.
    EXPECT_TRUE(untouched.samples.empty());

    const std::vector<uint8_t> headerOnly(plain.begin(), plain.begin() + 4);
    // Four bytes are a header with no frame body; any failure code is accepted.
    EXPECT_NE(Mp3Decoder::Decode(headerOnly.data(), headerOnly.size(), untouched), FMOD_OK);
}

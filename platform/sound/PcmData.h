#pragma once
// Decoded audio: interleaved signed 16-bit samples, one or two channels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FMOD
{
struct PcmData
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;

    size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};
}   // namespace FMOD

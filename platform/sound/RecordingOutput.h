#pragma once
// An output without a device: each Render call mixes the requested frames at once and appends
// them to a recording, so tests can check what was mixed.

#include "platform/sound/AudioOutput.h"

#include <vector>

namespace FMOD
{
class RecordingOutput : public AudioOutput
{
public:
    // `driverCount` is what GetDriverCount reports (0 imitates a machine without a sound device).
    explicit RecordingOutput(int driverCount = 1) : m_driverCount(driverCount) {}

    int GetDriverCount() override { return m_driverCount; }
    FMOD_RESULT Start(int sampleRate, int channels, RenderCallback render) override;
    void Stop() override;

    // Mixes `frames` frames and appends them to the recording; false when not started.
    bool Render(unsigned frames);

    const std::vector<int16_t>& GetRecording() const { return m_recording; }
    void ClearRecording() { m_recording.clear(); }
    int GetSampleRate() const { return m_sampleRate; }
    int GetChannels() const { return m_channels; }
    bool IsStarted() const { return static_cast<bool>(m_render); }

private:
    int m_driverCount;
    int m_sampleRate = 0;
    int m_channels = 0;
    RenderCallback m_render;
    std::vector<int16_t> m_recording;
};
}   // namespace FMOD

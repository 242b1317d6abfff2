/*
 * Start stores the format and render callback, each Render call grows the recording and lets the
 * callback mix straight into the new tail, and Stop drops the callback so later Render calls
 * return false.
 */
#include "platform/sound/RecordingOutput.h"

namespace FMOD
{
FMOD_RESULT RecordingOutput::Start(int sampleRate, int channels, RenderCallback render)
{
    if (m_driverCount <= 0 || !render || sampleRate <= 0 || channels <= 0)
        return FMOD_ERR_OUTPUT_INIT;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_render = std::move(render);
    return FMOD_OK;
}

void RecordingOutput::Stop()
{
    m_render = nullptr;
}

bool RecordingOutput::Render(unsigned frames)
{
    if (!m_render)
        return false;
    const size_t start = m_recording.size();
    // For example, 256 frames of stereo add 512 samples.
    m_recording.resize(start + static_cast<size_t>(frames) * static_cast<size_t>(m_channels));
    m_render(m_recording.data() + start, frames);
    return true;
}
}   // namespace FMOD

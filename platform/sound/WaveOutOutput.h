#pragma once
// Plays the mix through the Windows waveOut device (the default device) from a thread of its own
// that refills a small ring of blocks whenever the device hands one back.

#include "platform/sound/AudioOutput.h"

#include <memory>

namespace FMOD
{
class WaveOutOutput : public AudioOutput
{
public:
    WaveOutOutput();
    ~WaveOutOutput() override;

    int GetDriverCount() override;
    FMOD_RESULT Start(int sampleRate, int channels, RenderCallback render) override;
    void Stop() override;

private:
    struct Device;
    std::unique_ptr<Device> m_device;
};
}   // namespace FMOD

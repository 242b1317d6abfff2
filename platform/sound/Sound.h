#pragma once
// A sound decoded completely into memory when it is created. Owned by the system that created it;
// release() stops every channel playing it and frees it.

#include "platform/sound/FmodTypes.h"
#include "platform/sound/PcmData.h"

namespace FMOD
{
class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // Length in sample frames at the sound's own rate.
    FMOD_RESULT getLength(unsigned int* frames);
    // Channel count (1 or 2) and sample rate in Hz of the decoded data.
    FMOD_RESULT getFormat(int* channels, int* sampleRate);

private:
    friend class System;
    friend class SoundMixer;
    Sound(System* system, FMOD_MODE mode, PcmData&& pcm) : m_system(system), m_mode(mode), m_pcm(std::move(pcm)) {}
    ~Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    System* m_system;
    FMOD_MODE m_mode;
    PcmData m_pcm;
};
}   // namespace FMOD

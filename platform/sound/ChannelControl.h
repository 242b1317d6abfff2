#pragma once
// Controls of one playing voice. Every call takes the owning system's lock, so the game thread
// may call while the output thread mixes. A call on a channel whose sound has ended or that was
// stopped returns FMOD_ERR_INVALID_HANDLE and changes nothing.

#include "platform/sound/FmodTypes.h"
#include "platform/sound/VoiceState.h"

namespace FMOD
{
class ChannelControl
{
public:
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // Changes only the flag groups present in `mode`: looping (FMOD_LOOP_OFF / FMOD_LOOP_NORMAL)
    // and dimension (FMOD_2D / FMOD_3D). FMOD_DEFAULT changes nothing.
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // Position and velocity in world units; a null pointer leaves that value as it is. The
    // alternative pan position is accepted for compatibility and not used.
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                const FMOD_VECTOR* altPanPosition = nullptr);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity);
    // Ends the voice; the channel object is then free for another sound.
    FMOD_RESULT stop();
    FMOD_RESULT isPlaying(bool* playing);

protected:
    explicit ChannelControl(System* system) : m_system(system) {}
    ~ChannelControl() = default;
    ChannelControl(const ChannelControl&) = delete;
    ChannelControl& operator=(const ChannelControl&) = delete;

    friend class System;
    System* m_system;
    VoiceState m_voice;
};
}   // namespace FMOD

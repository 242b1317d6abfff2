/*
 * Implements the voice controls on the VoiceState each channel carries, taking the owning system's
 * mutex for every read and write, mostly through CHANNEL_GUARD, which also turns away a voice no
 * longer in use.
 */
#include "platform/sound/ChannelControl.h"

#include "platform/sound/System.h"

#include <cmath>

namespace FMOD
{
namespace
{
// The two flag groups setMode replaces independently of each other.
constexpr FMOD_MODE kLoopFlags = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL;
constexpr FMOD_MODE kDimensionFlags = FMOD_2D | FMOD_3D;

bool IsFinite(const FMOD_VECTOR& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}   // namespace

// The lock lives to the end of the calling function; null-pointer checks placed before it report
// FMOD_ERR_INVALID_PARAM whatever the voice state.
#define CHANNEL_GUARD()                                                                                                \
    std::lock_guard<std::mutex> lock(m_system->m_mutex);                                                               \
    if (!m_voice.inUse)                                                                                                \
    return FMOD_ERR_INVALID_HANDLE

FMOD_RESULT ChannelControl::setPaused(bool paused)
{
    CHANNEL_GUARD();
    m_voice.paused = paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getPaused(bool* paused)
{
    if (!paused)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_GUARD();
    *paused = m_voice.paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_GUARD();
    // Negative volumes clamp to 0 and there is no upper bound, so 2.5 is stored as 2.5.
    m_voice.volume = volume < 0.0f ? 0.0f : volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getVolume(float* volume)
{
    if (!volume)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_GUARD();
    *volume = m_voice.volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::setMode(FMOD_MODE mode)
{
    CHANNEL_GUARD();
    // A voice in LOOP_OFF | 2D given LOOP_NORMAL | 3D becomes LOOP_NORMAL | 3D; a mode with
    // neither group's bits leaves it unchanged.
    if (mode & kLoopFlags)
        m_voice.mode = (m_voice.mode & ~kLoopFlags) | (mode & kLoopFlags);
    if (mode & kDimensionFlags)
        m_voice.mode = (m_voice.mode & ~kDimensionFlags) | (mode & kDimensionFlags);
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getMode(FMOD_MODE* mode)
{
    if (!mode)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_GUARD();
    *mode = m_voice.mode;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                            const FMOD_VECTOR* altPanPosition)
{
    // Checked before the lock: one non-finite vector rejects the whole call, so neither value is
    // stored.
    if ((position && !IsFinite(*position)) || (velocity && !IsFinite(*velocity)))
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_GUARD();
    if (position)
        m_voice.position = *position;
    if (velocity)
        m_voice.velocity = *velocity;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity)
{
    CHANNEL_GUARD();
    if (position)
        *position = m_voice.position;
    if (velocity)
        *velocity = m_voice.velocity;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::stop()
{
    CHANNEL_GUARD();
    // Clearing both lets later calls on this channel return FMOD_ERR_INVALID_HANDLE and
    // getCurrentSound give null.
    m_voice.inUse = false;
    m_voice.sound = nullptr;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::isPlaying(bool* playing)
{
    if (!playing)
        return FMOD_ERR_INVALID_PARAM;
    // Skips the guard, so an ended or stopped channel reports false with FMOD_OK instead of an
    // error.
    std::lock_guard<std::mutex> lock(m_system->m_mutex);
    *playing = m_voice.inUse;
    return FMOD_OK;
}

#undef CHANNEL_GUARD
}   // namespace FMOD

/*
 * Reads a channel's current sound under the owning system's lock, giving null with
 * FMOD_ERR_INVALID_HANDLE once the voice is free.
 */
#include "platform/sound/Channel.h"

#include "platform/sound/System.h"

namespace FMOD
{
FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_system->m_mutex);
    *sound = m_voice.inUse ? m_voice.sound : nullptr;
    return m_voice.inUse ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}
}   // namespace FMOD

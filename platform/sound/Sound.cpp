/*
 * The accessors read the decoded PCM held in the object, while release hands the sound back to its
 * System, which frees its channels and deletes it.
 */
#include "platform/sound/Sound.h"

#include "platform/sound/System.h"

namespace FMOD
{
FMOD_RESULT Sound::release()
{
    // ReleaseSound deletes this object when the system still lists it, so no member may be used
    // after this line.
    m_system->ReleaseSound(this);
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (!mode)
        return FMOD_ERR_INVALID_PARAM;
    *mode = m_mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* frames)
{
    if (!frames)
        return FMOD_ERR_INVALID_PARAM;
    *frames = static_cast<unsigned int>(m_pcm.FrameCount());
    return FMOD_OK;
}

FMOD_RESULT Sound::getFormat(int* channels, int* sampleRate)
{
    if (channels)
        *channels = m_pcm.channels;
    if (sampleRate)
        *sampleRate = m_pcm.sampleRate;
    return FMOD_OK;
}
}   // namespace FMOD

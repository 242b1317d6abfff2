#pragma once
// One voice of the system. Channel objects belong to the system and are reused: a pointer stays
// valid until the system is released, but it controls its sound only until that sound ends or is
// stopped.

#include "platform/sound/ChannelControl.h"

namespace FMOD
{
class Channel : public ChannelControl
{
public:
    // The sound this channel plays; null (and FMOD_ERR_INVALID_HANDLE) once it has ended.
    FMOD_RESULT getCurrentSound(Sound** sound);

private:
    friend class System;
    explicit Channel(System* system) : ChannelControl(system) {}
    ~Channel() = default;
};
}   // namespace FMOD

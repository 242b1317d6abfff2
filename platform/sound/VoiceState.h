#pragma once
// What the mixer needs to know about one playing channel and about the listener. Written by the
// API calls and read by the mixer, both under the system's lock.

#include "platform/sound/FmodTypes.h"

#include <cstdint>

namespace FMOD
{
struct VoiceState
{
    Sound* sound = nullptr;
    bool inUse = false;   // playing or paused; false once the sound ended or was stopped
    bool paused = false;
    FMOD_MODE mode = FMOD_DEFAULT;
    float volume = 1.0f;
    FMOD_VECTOR position = {0.0f, 0.0f, 0.0f};
    FMOD_VECTOR velocity = {0.0f, 0.0f, 0.0f};
    double cursor = 0.0;   // read position in source frames
};

struct ListenerState
{
    FMOD_VECTOR position = {0.0f, 0.0f, 0.0f};
    FMOD_VECTOR velocity = {0.0f, 0.0f, 0.0f};
    FMOD_VECTOR forward = {0.0f, 0.0f, 1.0f};
    FMOD_VECTOR up = {0.0f, 1.0f, 0.0f};
};
}   // namespace FMOD

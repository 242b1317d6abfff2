#pragma once
// Types shared by our FMOD-style low-level sound API: result codes, modes, init flags and the
// three-float vector. The API mirrors the calls the engine makes (system, sounds, channels and
// the 3D listener); the inner working is our own.

#include <cstdint>

namespace FMOD
{
class System;
class Sound;
class ChannelControl;
class Channel;
class ChannelGroup;
}   // namespace FMOD

enum FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_BADCOMMAND,
    FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_FILE_BAD,
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FORMAT,
    FMOD_ERR_INITIALIZED,
    FMOD_ERR_INVALID_HANDLE,
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_MEMORY,
    FMOD_ERR_OUTPUT_INIT,
    FMOD_ERR_OUTPUT_NODRIVERS,
    FMOD_ERR_UNINITIALIZED,
    FMOD_ERR_CODEC,
};

// Sound and channel modes (bit flags).
using FMOD_MODE = unsigned int;
constexpr FMOD_MODE FMOD_DEFAULT = 0x00000000;   // 2D, no loop
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x00000001;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x00000002;
constexpr FMOD_MODE FMOD_2D = 0x00000008;
constexpr FMOD_MODE FMOD_3D = 0x00000010;

using FMOD_INITFLAGS = unsigned int;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0x00000000;

struct FMOD_VECTOR
{
    float x;
    float y;
    float z;
};

// Human-readable text of a result code; never null.
const char* FMOD_ErrorString(FMOD_RESULT result);

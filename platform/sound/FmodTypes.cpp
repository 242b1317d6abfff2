/*
 * Maps each FMOD_RESULT value to fixed English text for log lines and messages.
 */
#include "platform/sound/FmodTypes.h"

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    // The switch has no default label, so a value outside the enum, such as one cast from an
    // integer, falls through to the final return and yields "Unknown error." rather than null.
    switch (result)
    {
    case FMOD_OK:
        return "No errors.";
    case FMOD_ERR_BADCOMMAND:
        return "Tried to call a function on a data type that does not allow this type of functionality.";
    case FMOD_ERR_CHANNEL_ALLOC:
        return "Error trying to allocate a channel.";
    case FMOD_ERR_FILE_BAD:
        return "Error loading file: the file is truncated or damaged.";
    case FMOD_ERR_FILE_NOTFOUND:
        return "File not found.";
    case FMOD_ERR_FORMAT:
        return "Unsupported file or audio format.";
    case FMOD_ERR_INITIALIZED:
        return "The system has already been initialized.";
    case FMOD_ERR_INVALID_HANDLE:
        return "An invalid object handle was used.";
    case FMOD_ERR_INVALID_PARAM:
        return "An invalid parameter was passed to this function.";
    case FMOD_ERR_MEMORY:
        return "Not enough memory or resources.";
    case FMOD_ERR_OUTPUT_INIT:
        return "Error initializing the output device.";
    case FMOD_ERR_OUTPUT_NODRIVERS:
        return "The output device has no drivers installed.";
    case FMOD_ERR_UNINITIALIZED:
        return "The system has not been initialized.";
    case FMOD_ERR_CODEC:
        return "The audio codec could not decode the data.";
    }
    return "Unknown error.";
}

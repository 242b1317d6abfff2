#pragma once
// Everything of our FMOD-style sound API in one include.

#include "platform/sound/AudioOutput.h"
#include "platform/sound/Channel.h"
#include "platform/sound/ChannelControl.h"
#include "platform/sound/FmodTypes.h"
#include "platform/sound/RecordingOutput.h"
#include "platform/sound/Sound.h"
#include "platform/sound/System.h"

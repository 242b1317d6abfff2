#pragma once
// The sound system: owns the output, the sounds it created and a pool of channels, and mixes the
// playing channels into the output's stream. Created by FMOD_System_Create; freed by release().
// Every call is safe from the game thread while the output thread mixes (one lock guards the
// shared state). Calls other than setOutputSink, getNumDrivers, init and release need a system
// that init() has started; before that they return FMOD_ERR_UNINITIALIZED.

#include "platform/sound/AudioOutput.h"
#include "platform/sound/FmodTypes.h"
#include "platform/sound/SoundMixer.h"
#include "platform/sound/VoiceState.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

FMOD_RESULT FMOD_System_Create(FMOD::System** system);

namespace FMOD
{
class System
{
public:
    // Output format of the mix.
    static constexpr int kOutputRate = 44100;
    static constexpr int kOutputChannels = 2;

    // Replaces the output (the default is the waveOut device); only before init().
    FMOD_RESULT setOutputSink(std::unique_ptr<AudioOutput> output);
    // Number of playback devices of the output.
    FMOD_RESULT getNumDrivers(int* drivers);
    // Starts the output. `maxChannels` is how many channels are heard at once (the loudest);
    // more may play silently. FMOD_ERR_OUTPUT_NODRIVERS without a device, FMOD_ERR_OUTPUT_INIT
    // when the device does not open.
    FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData);
    // Once per frame.
    FMOD_RESULT update();
    // Stops the output and frees every sound and channel, then the system itself.
    FMOD_RESULT release();

    // Reads and decodes a WAV or MP3 file. `mode` may hold FMOD_3D and FMOD_LOOP_NORMAL; channels
    // playing the sound start with it. FMOD_ERR_FILE_NOTFOUND, FMOD_ERR_FILE_BAD or
    // FMOD_ERR_FORMAT when the file cannot be used.
    FMOD_RESULT createSound(const char* path, FMOD_MODE mode, void* extendedInfo, Sound** sound);
    // Starts the sound on a free channel (from the beginning, volume 1). The channel group is
    // accepted for compatibility; pass null. `channel` may be null.
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel);
    // Only listener 0 exists. Null pointers leave a value as it is.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
                                        FMOD_VECTOR* forward, FMOD_VECTOR* up);
    // Channels currently playing or paused.
    FMOD_RESULT getChannelsPlaying(int* channels);

private:
    friend FMOD_RESULT(::FMOD_System_Create)(System**);
    friend class ChannelControl;
    friend class Channel;
    friend class Sound;

    System() = default;
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    void Render(int16_t* interleaved, unsigned frames);
    void ReleaseSound(Sound* sound);
    Channel* FindFreeChannel();

    std::mutex m_mutex;
    std::unique_ptr<AudioOutput> m_output;
    bool m_initialised = false;
    int m_maxChannels = 0;
    std::vector<Sound*> m_sounds;
    std::vector<Channel*> m_channels;
    std::vector<VoiceState*> m_voices;   // m_channels' voice records, in the same order, for the mixer
    ListenerState m_listener;
    SoundMixer m_mixer;
};
}   // namespace FMOD

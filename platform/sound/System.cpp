/*
 * init starts the output with a callback into Render, createSound reads and decodes files outside
 * the lock before registering them, and playSound binds a sound to a reused or new channel whose
 * VoiceState the mixer reads through m_voices. One mutex guards the sound list, channel pool,
 * listener and flags, and Render takes it for each block the output asks for, so API calls and
 * mixing never overlap. Sounds and channels are raw pointers owned by the system and deleted in
 * its destructor.
 */
#include "platform/sound/System.h"

#include "platform/sound/Channel.h"
#include "platform/sound/Mp3Decoder.h"
#include "platform/sound/Sound.h"
#include "platform/sound/WavDecoder.h"
#include "platform/sound/WaveOutOutput.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>

namespace
{
// A sound file larger than this is refused rather than read into memory.
constexpr std::streamoff kMaxSoundFileBytes = 256LL * 1024 * 1024;

// Opens at the end so tellg gives the size, then rewinds and reads everything; an empty file
// returns FMOD_OK with no bytes.
FMOD_RESULT ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return FMOD_ERR_FILE_NOTFOUND;
    const std::streamoff size = file.tellg();
    if (size < 0)
        return FMOD_ERR_FILE_BAD;
    // Files over 256 MiB are refused before any buffer is sized.
    if (size > kMaxSoundFileBytes)
        return FMOD_ERR_MEMORY;
    bytes.resize(static_cast<size_t>(size));
    file.seekg(0);
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
        return FMOD_ERR_FILE_BAD;
    return FMOD_OK;
}
}   // namespace

// Nothrow new turns an allocation failure into FMOD_ERR_MEMORY instead of an exception.
FMOD_RESULT FMOD_System_Create(FMOD::System** system)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    *system = new (std::nothrow) FMOD::System();
    return *system ? FMOD_OK : FMOD_ERR_MEMORY;
}

namespace FMOD
{
// Voices live inside the channels, so m_voices needs no cleanup of its own.
System::~System()
{
    for (Channel* channel : m_channels)
        delete channel;
    for (Sound* sound : m_sounds)
        delete sound;
}

FMOD_RESULT System::setOutputSink(std::unique_ptr<AudioOutput> output)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_initialised)
        return FMOD_ERR_INITIALIZED;
    m_output = std::move(output);
    return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int* drivers)
{
    if (!drivers)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Creating the default waveOut output here lets the driver count be asked before init.
    if (!m_output)
        m_output = std::make_unique<WaveOutOutput>();
    *drivers = std::max(0, m_output->GetDriverCount());
    return FMOD_OK;
}

FMOD_RESULT System::init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData)
{
    if (maxChannels <= 0)
        return FMOD_ERR_INVALID_PARAM;
    AudioOutput* output = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_initialised)
            return FMOD_ERR_INITIALIZED;
        if (!m_output)
            m_output = std::make_unique<WaveOutOutput>();
        // Failing here leaves m_initialised false, so init can be called again.
        if (m_output->GetDriverCount() <= 0)
            return FMOD_ERR_OUTPUT_NODRIVERS;
        m_maxChannels = maxChannels;
        m_channels.reserve(static_cast<size_t>(maxChannels));
        m_voices.reserve(static_cast<size_t>(maxChannels));
        output = m_output.get();
        // Marked initialised before Start so a render arriving at once finds a ready system;
        // reverted below if Start fails.
        m_initialised = true;
    }
    // Started outside the lock: the output may begin rendering (which takes the lock) at once.
    const FMOD_RESULT started = output->Start(
        kOutputRate, kOutputChannels, [this](int16_t* interleaved, unsigned frames) { Render(interleaved, frames); });
    if (started != FMOD_OK)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialised = false;
    }
    return started;
}

FMOD_RESULT System::update()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialised ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::release()
{
    // The output is stopped first so it can no longer call Render on the system deleted next.
    if (m_output)
        m_output->Stop();
    delete this;
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* path, FMOD_MODE mode, void* extendedInfo, Sound** sound)
{
    if (!path || !sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised)
            return FMOD_ERR_UNINITIALIZED;
    }

    // Reading and decoding happen outside the lock so the mixer never waits on the disk.
    std::vector<uint8_t> bytes;
    const FMOD_RESULT read = ReadWholeFile(path, bytes);
    if (read != FMOD_OK)
        return read;

    PcmData pcm;
    // WAV is tried first by its RIFF/WAVE tag; bytes neither decoder recognises stay
    // FMOD_ERR_FORMAT.
    FMOD_RESULT decoded = FMOD_ERR_FORMAT;
    if (WavDecoder::Recognises(bytes.data(), bytes.size()))
        decoded = WavDecoder::Decode(bytes.data(), bytes.size(), pcm);
    else if (Mp3Decoder::Recognises(bytes.data(), bytes.size()))
        decoded = Mp3Decoder::Decode(bytes.data(), bytes.size(), pcm);
    if (decoded != FMOD_OK)
        return decoded;
    // Zero decoded frames are refused, so every Sound holds at least one frame.
    if (pcm.FrameCount() == 0)
        return FMOD_ERR_FILE_BAD;

    Sound* created = new (std::nothrow) Sound(this, mode, std::move(pcm));
    if (!created)
        return FMOD_ERR_MEMORY;
    // The lock is taken only to publish the finished sound.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sounds.push_back(created);
    *sound = created;
    return FMOD_OK;
}

// Called with the lock held. Reuses the first channel whose voice is not in use, else grows the
// pool and extends m_voices in step, keeping both in the same order.
Channel* System::FindFreeChannel()
{
    for (Channel* channel : m_channels)
    {
        if (!channel->m_voice.inUse)
            return channel;
    }
    Channel* channel = new (std::nothrow) Channel(this);
    if (!channel)
        return nullptr;
    m_channels.push_back(channel);
    m_voices.push_back(&channel->m_voice);
    return channel;
}

FMOD_RESULT System::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel)
{
    if (channel)
        *channel = nullptr;
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised)
        return FMOD_ERR_UNINITIALIZED;
    // Rejects pointers to sounds already released or not created by this system.
    if (std::find(m_sounds.begin(), m_sounds.end(), sound) == m_sounds.end())
        return FMOD_ERR_INVALID_HANDLE;

    Channel* free = FindFreeChannel();
    if (!free)
        return FMOD_ERR_CHANNEL_ALLOC;
    VoiceState& voice = free->m_voice;
    // Resetting the whole record clears the cursor, volume and position left from the channel's
    // previous use.
    voice = VoiceState();
    voice.sound = sound;
    voice.inUse = true;
    voice.paused = paused;
    // The voice takes the sound's 3D and loop flags from its mode.
    voice.mode = sound->m_mode;
    if (channel)
        *channel = free;
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                            const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised)
        return FMOD_ERR_UNINITIALIZED;
    if (position)
        m_listener.position = *position;
    if (velocity)
        m_listener.velocity = *velocity;
    if (forward)
        m_listener.forward = *forward;
    if (up)
        m_listener.up = *up;
    return FMOD_OK;
}

FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
                                            FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    // Unlike set, get does not test m_initialised, so before init it returns the defaults.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (position)
        *position = m_listener.position;
    if (velocity)
        *velocity = m_listener.velocity;
    if (forward)
        *forward = m_listener.forward;
    if (up)
        *up = m_listener.up;
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* channels)
{
    if (!channels)
        return FMOD_ERR_INVALID_PARAM;
    // Paused channels count too, since only inUse is tested.
    std::lock_guard<std::mutex> lock(m_mutex);
    *channels = static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const VoiceState* voice) { return voice->inUse; }));
    return FMOD_OK;
}

void System::Render(int16_t* interleaved, unsigned frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_maxChannels becomes the mixer's audible limit; voices beyond it still advance.
    m_mixer.Mix(m_voices.data(), m_voices.size(), m_listener, m_maxChannels, kOutputRate, interleaved, frames);
}

// An unknown or already released sound is ignored. Voices playing it are cleared before the delete
// so the mixer never reads the freed sound.
void System::ReleaseSound(Sound* sound)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (found == m_sounds.end())
        return;
    for (VoiceState* voice : m_voices)
    {
        if (voice->sound == sound)
        {
            voice->inUse = false;
            voice->sound = nullptr;
        }
    }
    m_sounds.erase(found);
    delete sound;
}
}   // namespace FMOD

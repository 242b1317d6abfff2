/*
 * Wraps one FMOD system behind a private SoundManagerImpl. Both constructors go through Start,
 * which creates the system, optionally installs an output, checks for drivers and initialises it.
 * Only full success sets running, and the sound calls check that flag first. The handle calls look
 * only in the loop map, which stays empty while running is false. Sounds are created on first play
 * and cached by path. PlayPaused is the shared path that finds or creates the sound and starts it
 * paused, so callers can set mode and 3D attributes before it is heard.
 */
#include "core/SoundManager.h"

#include "core/Debug.h"
#include "platform/sound/Fmod.h"

#include <cmath>
#include <unordered_map>

// How many channels are heard at the same time.
constexpr int kSoundChannels = 16;

struct SoundManagerImpl
{
    // Null when creation failed; the destructor releases the system only when it is non-null.
    FMOD::System* system = nullptr;
    // Stays false when no driver was found or init failed; the created system is still released by
    // the destructor.
    bool running = false;   // the system was created and initialised
    std::unordered_map<std::string, FMOD::Sound*> sounds;
    // Starts at 1 so that 0 can signal failure; handles are never reused after StopLooped.
    int nextLoopHandle = 1;
    std::unordered_map<int, FMOD::Channel*> loopedChannels;
};

namespace
{
void LogSoundError(const std::string& message, FMOD_RESULT result)
{
    Debug::LogError(message + FMOD_ErrorString(result), LogLevel::Message);
}

FMOD_VECTOR ToVector(const DirectX::XMFLOAT3& v)
{
    return {v.x, v.y, v.z};
}
}   // namespace

SoundManager::SoundManager() : m_impl(new SoundManagerImpl())
{
    Start(nullptr);
}

SoundManager::SoundManager(std::unique_ptr<FMOD::AudioOutput> output) : m_impl(new SoundManagerImpl())
{
    Start(std::move(output));
}

void SoundManager::Start(std::unique_ptr<FMOD::AudioOutput> output)
{
    // On failure the pointer is reset to null, so the destructor does not release it.
    FMOD_RESULT result = FMOD_System_Create(&m_impl->system);
    if (result != FMOD_OK)
    {
        m_impl->system = nullptr;
        LogSoundError("Could not create FMOD system: ", result);
        return;
    }
    // The output is installed before getNumDrivers and init run.
    if (output)
        m_impl->system->setOutputSink(std::move(output));

    int drivers = 0;
    result = m_impl->system->getNumDrivers(&drivers);
    if (result != FMOD_OK || drivers == 0)
    {
        Debug::LogError("No sound drivers found.", LogLevel::Message);
        return;
    }

    result = m_impl->system->init(kSoundChannels, FMOD_INIT_NORMAL, nullptr);
    if (result != FMOD_OK)
    {
        LogSoundError("Could not init FMOD system: ", result);
        return;
    }
    m_impl->running = true;
}

SoundManager::~SoundManager()
{
    // Cached sounds are released before the system that created them.
    for (auto& entry : m_impl->sounds)
        entry.second->release();
    m_impl->sounds.clear();
    if (m_impl->system)
        m_impl->system->release();
    delete m_impl;
    m_impl = nullptr;
}

bool SoundManager::IsAvailable() const
{
    return m_impl->running;
}

void SoundManager::Update()
{
    if (m_impl->running)
        m_impl->system->update();
}

bool SoundManager::CreateSound(const std::string& path, FMOD_MODE mode)
{
    if (!m_impl->running)
        return false;
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT result = m_impl->system->createSound(path.c_str(), mode, nullptr, &sound);
    if (result != FMOD_OK)
    {
        LogSoundError("Could not create sound '" + path + "': ", result);
        return false;
    }
    // The key is the exact path string, so "a.wav" and "./a.wav" are cached separately.
    m_impl->sounds[path] = sound;
    return true;
}

// On every false return *channel is null, so callers test only the result.
bool SoundManager::PlayPaused(const std::string& path, FMOD_MODE createMode, const char* failureText,
                              FMOD::Channel** channel)
{
    *channel = nullptr;
    if (!m_impl->running)
        return false;
    auto cached = m_impl->sounds.find(path);
    if (cached == m_impl->sounds.end())
    {
        if (!CreateSound(path, createMode))
            return false;
        // Looked up again because CreateSound inserted the entry; the create mode matters only on
        // this first play.
        cached = m_impl->sounds.find(path);
    }
    // Starts paused on the master group; callers unpause after their set-up.
    const FMOD_RESULT result = m_impl->system->playSound(cached->second, nullptr, true, channel);
    if (result != FMOD_OK)
    {
        LogSoundError(failureText, result);
        *channel = nullptr;
        return false;
    }
    return true;
}

void SoundManager::PlaySound(const std::string& path)
{
    FMOD::Channel* channel = nullptr;
    if (PlayPaused(path, FMOD_DEFAULT, "Could not play sound: ", &channel))
        channel->setPaused(false);
}

void SoundManager::PlaySound3D(const std::string& path, const DirectX::XMFLOAT3& position,
                               const DirectX::XMFLOAT3& velocity)
{
    FMOD::Channel* channel = nullptr;
    if (!PlayPaused(path, FMOD_3D, "Could not play sound: ", &channel))
        return;
    // A path first cached as a 2D sound still plays in 3D here.
    const FMOD_VECTOR where = ToVector(position);
    const FMOD_VECTOR speed = ToVector(velocity);
    channel->setMode(FMOD_3D);
    channel->set3DAttributes(&where, &speed, nullptr);
    channel->setPaused(false);
}

void SoundManager::SetListener(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT3& direction)
{
    if (!m_impl->running)
        return;
    // Only the heading counts: looking up or down does not tilt the ears.
    FMOD_VECTOR forward = {direction.x, 0.0f, direction.z};
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (length > 0.0f && std::isfinite(length))
    {
        forward.x /= length;
        forward.z /= length;
    }
    else
    {
        forward = {0.0f, 0.0f, 0.0f};
    }
    const FMOD_VECTOR where = ToVector(position);
    // The listener is always reported as not moving.
    const FMOD_VECTOR still = {0.0f, 0.0f, 0.0f};
    const FMOD_VECTOR up = {0.0f, 1.0f, 0.0f};
    const FMOD_RESULT result = m_impl->system->set3DListenerAttributes(0, &where, &still, &forward, &up);
    if (result != FMOD_OK)
        LogSoundError("Could not set listener attributes: ", result);
}

int SoundManager::PlayLooped(const std::string& path)
{
    FMOD::Channel* channel = nullptr;
    if (!PlayPaused(path, FMOD_DEFAULT, "Could not play looped sound: ", &channel))
        return 0;
    channel->setMode(FMOD_LOOP_NORMAL);
    channel->setPaused(true);   // the caller starts it with SetLoopPaused
    // The first loop gets handle 1, the next 2, and so on.
    const int handle = m_impl->nextLoopHandle++;
    m_impl->loopedChannels[handle] = channel;
    return handle;
}

void SoundManager::SetLoopPaused(int handle, bool paused)
{
    // Handle 0 from a failed PlayLooped is never in the map, so it is ignored here.
    const auto found = m_impl->loopedChannels.find(handle);
    if (found != m_impl->loopedChannels.end())
        found->second->setPaused(paused);
}

void SoundManager::StopLooped(int handle)
{
    const auto found = m_impl->loopedChannels.find(handle);
    if (found == m_impl->loopedChannels.end())
        return;
    found->second->setPaused(true);
    found->second->stop();
    // After erasing, the handle is unknown and later calls with it do nothing.
    m_impl->loopedChannels.erase(found);
}

void SoundManager::SetLoopPosition(int handle, const DirectX::XMFLOAT3& position)
{
    const auto found = m_impl->loopedChannels.find(handle);
    if (found == m_impl->loopedChannels.end())
        return;
    const FMOD_VECTOR where = ToVector(position);
    found->second->setMode(FMOD_3D);
    // A null velocity leaves the channel's velocity as it was.
    found->second->set3DAttributes(&where, nullptr, nullptr);
}

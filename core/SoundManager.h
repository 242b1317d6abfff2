#pragma once
// The game's sound: one sound system, a cache of sounds by file path, one-shot 2D and 3D sounds,
// looping sounds kept under small integer handles, and the 3D listener. Every failure is logged
// at level 0 and leaves nothing behind. When the sound system could not start (no device), the
// start-up says so once and every call does nothing (a looped sound then gets handle 0).

#include "core/Singleton.h"
#include "platform/math/XMath.h"
#include "platform/sound/FmodTypes.h"

#include <memory>
#include <string>

// <mmsystem.h> renames PlaySound to its wide form; our member keeps its own name.
#ifdef PlaySound
#undef PlaySound
#endif

namespace FMOD
{
class AudioOutput;
}

struct SoundManagerImpl;

class SoundManager : public Singleton<SoundManager>
{
public:
    static constexpr int kSingletonExitOrder = 2;

    // Creates and starts the sound system on the sound device.
    SoundManager();
    // The same on the given output (tests pass a recording output).
    explicit SoundManager(std::unique_ptr<FMOD::AudioOutput> output);
    // Releases every cached sound, then the system.
    ~SoundManager() override;

    // Once per frame.
    void Update();
    // Creates the sound of `path` with `mode` and caches it; false (logged) on failure.
    bool CreateSound(const std::string& path, FMOD_MODE mode);
    // Plays the file once in 2D.
    void PlaySound(const std::string& path);
    // Plays the file once in 3D at the position (world units) with the velocity.
    void PlaySound3D(const std::string& path, const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT3& velocity);
    // Places listener 0; its forward vector is the direction flattened onto the ground plane.
    void SetListener(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT3& direction);
    // Starts the file looping, paused; returns its handle (1, 2, ...) or 0 on failure.
    int PlayLooped(const std::string& path);
    // The three handle operations ignore a handle the manager does not hold.
    void SetLoopPaused(int handle, bool paused);
    void StopLooped(int handle);
    void SetLoopPosition(int handle, const DirectX::XMFLOAT3& position);

    // True when the sound system started and sounds can play.
    bool IsAvailable() const;

private:
    void Start(std::unique_ptr<FMOD::AudioOutput> output);
    bool PlayPaused(const std::string& path, FMOD_MODE createMode, const char* failureText, FMOD::Channel** channel);

    SoundManagerImpl* m_impl;
};

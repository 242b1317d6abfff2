#pragma once
// A game object whose particles live on the GPU. Every frame the compute pass "ParticleSystemUpdate"
// ages, moves and emits the particles of a structured buffer from the emitter settings below, the
// buffer is copied into a second one, and the scheduler's pass "ParticleSystemRender" draws every
// slot of that copy as a camera-facing quad into the particle targets.
//
// Phases: emitting (for ever while looping, else for one duration), stopping (the stop-emission
// flag: one more duration of fading) and finished (hidden, no GPU work; the object destroys itself
// when remove-when-finished is set). A round reset destroys every particle system.
//
// The settings are plain fields the creating code sets right after construction. Without a device,
// a buffer or one of the two compute passes (or with a pass whose shader failed) the system logs one
// error and carries on without GPU work: its phases, hiding and removal still run.

#include <cstdint>
#include <memory>
#include <string>

#include <d3d11_1.h>

#include "platform/math/XMath.h"
#include "scene/GameObject.h"

class ComputeDispatch;
class EmptyGeometry;
class Material;
class ParticleBuffers;
class RenderPass;
class RenderPassManager;
struct ParticleSystemRenderingConstants;
struct ParticleSystemUpdateConstants;

class ParticleSystem : public GameObject
{
public:
    // Slots of the buffers are a power of two of at least this many.
    static constexpr uint32_t kMinimumCapacity = 1024;

    // A system of 2 x maximumParticles particles placed as a copy of the node. Makes its buffers,
    // its dispatch, its point geometry and its own material "ParticleSystem" + its id (a clone of
    // "ParticleSystemDefault" with the render buffer, the texture of "ParticleSystem.DefaultTex"
    // and a linear clamping sampler), and asks for a reset of the buffer on its first update.
    ParticleSystem(uint32_t maximumParticles, const Transformation& transformation);
    // Releases both buffers and removes its material from the MaterialManager.
    ~ParticleSystem() override;

    // Per frame: the phases, then (unless finished) the update dispatch and the copy for drawing,
    // then the components.
    void Update() override;
    // Round reset: the system destroys itself.
    void Reset() override;

    // Puts the texture named by "ParticleSystem." + name into pixel slot 1 of the material.
    void SetTexture(const std::string& name);
    // Particle count 2n; the buffers are made again (emptied) only when the capacity this needs is
    // larger than the present one or below an eighth of it.
    void SetMaxParticles(uint32_t maximumParticles);

    void Restart();
    void Resume();
    void Finish();
    void StopEmission();
    void StopAndRemove();
    void RequestRestart() { restartRequested = true; }
    void RemoveWhenFinished() { removeWhenFinished = true; }
    void DisableLooping() { looping = false; }

    // Also request a restart.
    void SetDuration(float seconds);
    void SetUseNoise(bool on);
    // Clamped to [0, 1].
    void SetSpread(float value);
    void SetDrag(float value);
    // The two space flags: emission velocity and force as given, in world space; the particles in
    // the system's own space, drawn through its world matrix; or both vectors turned by the
    // system's world rotation (the default).
    void UseWorldSpaceVectors();
    void AttachParticles();
    void UseRotatedVectors();

    // The constants the next update and draw write (exposed for tests and tools).
    ParticleSystemUpdateConstants BuildUpdateConstants();
    ParticleSystemRenderingConstants BuildRenderingConstants();

    // Capacity for a maximum: P(2m) raised to kMinimumCapacity, P the next power of two.
    static uint32_t CapacityFor(uint32_t maximumParticles);
    static uint32_t NextPowerOfTwo(uint32_t value);

    const ComputeDispatch& GetDispatch() const { return *dispatch; }
    ID3D11Buffer* GetParticleBuffer() const;
    ID3D11Buffer* GetRenderBuffer() const;
    // GPU work issued so far, for tests and tools.
    uint32_t GetUpdateDispatchCount() const { return updateDispatches; }
    uint32_t GetResetDispatchCount() const { return resetDispatches; }
    // Thread groups of the last reset dispatch.
    uint32_t GetLastResetGroups() const { return lastResetGroups; }

    // Settings (see the class comment); the units are seconds and world units.
    bool finished = false;
    bool restartRequested = false;
    bool looping = true;
    bool stopEmission = false;
    bool removeWhenFinished = false;
    bool worldSpaceVectors = false;
    bool attached = false;
    float age = 0.0f;         // seconds of the emission phase (scaled time)
    float fadeTimer = 0.0f;   // seconds of the fade phase
    int32_t systemId = 0;
    bool useNoise = false;   // the noise volume swirls the particles (swirl strength)
    bool fadeOut = true;     // alpha falls to 0 over a particle's life
    uint32_t particleCount = 0;
    uint32_t capacity = 0;
    float gravity = 0.0f;      // units per second squared, downwards
    float brightness = 0.0f;   // colour scale - 1
    float startSize = 0.05f;   // half the quad's edge at the start and end of a life
    float endSize = 0.05f;
    float duration = 1.0f;            // emission phase, fade phase and a particle's lifetime
    float speedVariation = 0.0f;      // random share of the emission speed, both ways
    float lifetimeVariation = 0.0f;   // random share of the lifetime taken off
    float spread = 0.0f;              // 0 to 1: random share of the emission direction (SetSpread)
    float drag = 0.0f;                // 0 to 1: share of the velocity lost per second (SetDrag)
    DirectX::XMFLOAT3 emissionVelocity{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 force{0.0f, 0.0f, 0.0f};   // constant acceleration besides gravity
    DirectX::XMFLOAT4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool emitInVolume = true;     // anywhere in the emitter box (its scale), else at its centre
    float swirlStrength = 0.0f;   // noise acceleration, units per second squared

private:
    ParticleSystem(uint32_t maximumParticles, const Transformation& transformation, int32_t id);

    void CreateBuffers(uint32_t slots);
    // The two compute passes once per system; false (one error logged) when either is unusable.
    bool FindPasses();
    void WriteUpdateConstants();
    void WriteRenderingConstants();
    void RunDispatch(RenderPass* pass, uint32_t groups);
    void RunResetDispatch();
    void RunUpdateDispatch();

    std::unique_ptr<ParticleBuffers> buffers;
    std::unique_ptr<ComputeDispatch> dispatch;
    std::unique_ptr<EmptyGeometry> pointGeometry;
    std::wstring materialName;
    RenderPass* updatePass = nullptr;
    RenderPass* resetPass = nullptr;
    bool passesLookedUp = false;
    bool gpuUsable = false;
    uint32_t updateDispatches = 0;
    uint32_t resetDispatches = 0;
    uint32_t lastResetGroups = 0;
};

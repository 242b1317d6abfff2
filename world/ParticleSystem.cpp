/*
 * Runs a GPU particle system inside a game object. The constructor clones a material for this
 * system and makes the buffers, a compute dispatch bound to the update constants, the noise
 * volume, the simulation record and a wrap sampler, plus empty point geometry that the vertex
 * shader expands. Update advances the emission, fade and finished phases. The first update looks
 * up the two compute passes; after that, each update runs a reset dispatch when one is requested,
 * then an update dispatch, each followed by a copy into the render buffer. The render constants
 * are written through the shader-constants override whenever the object is drawn. The setters only
 * change fields or request a reset, and the dispatches read those fields.
 */
#include "world/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/D3DClass.h"
#include "graphics/EmptyGeometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/SamplerDescription.h"
#include "graphics/TextureManager.h"
#include "world/ParticleBuffers.h"
#include "world/ParticleSystemConstants.h"

using namespace DirectX;

namespace
{
// Names every system's material; counts up from 0, one per system ever made.
std::atomic<int32_t> s_nextSystemId{0};

// The render buffer goes to the vertex, geometry and pixel stages.
constexpr uint32_t kRenderBufferStages = Material::VertexStage | Material::GeometryStage | Material::PixelStage;
// Slot of the sprite texture, used both in the constructor and in SetTexture.
constexpr uint32_t kSpriteSlot = 1;

// The clone's name, "ParticleSystem" + id, is the one the destructor removes from the manager.
Material* MakeMaterial(int32_t id)
{
    return CloneMaterial(L"ParticleSystem" + std::to_wstring(id),
                         *MaterialManager::Instance()->Get(L"ParticleSystemDefault"));
}

// A trilinear sampler with anisotropy 1 and no LOD bias. Without a device this returns null, and
// callers then add no sampler.
ID3D11SamplerState** Sampler(D3D11_TEXTURE_ADDRESS_MODE address)
{
    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return nullptr;
    return device->GetSamplerState(
        DescribeSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, address, D3D11_COMPARISON_ALWAYS, 1, 0.0f));
}

// Writes the block into the named constant buffer (write-discard); nothing when it does not exist.
template <class T> void WriteConstantBuffer(const wchar_t* name, const T& block)
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** buffer = device ? device->FindConstantBuffer(name, false) : nullptr;
    if (!buffer)
        return;
    if (void* mapped = device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD))
    {
        // The whole block is copied, padding included.
        std::memcpy(mapped, &block, sizeof(block));
        device->UnmapConstantBuffer(buffer);
    }
}

XMFLOAT3 Store3(FXMVECTOR v)
{
    XMFLOAT3 result;
    XMStoreFloat3(&result, v);
    return result;
}

float Length3(const XMFLOAT3& v)
{
    return XMVectorGetX(XMVector3Length(XMLoadFloat3(&v)));
}
}   // namespace

// Smears the highest set bit of value - 1 into every lower bit, then adds one. For example, 1500
// becomes 1499, then 2047, then 2048, and 1024 stays 1024. A value of 0 wraps to all ones and back
// to 0, and so does any value above 2^31.
uint32_t ParticleSystem::NextPowerOfTwo(uint32_t value)
{
    value--;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return value + 1;
}

// Examples: 300 gives P(600) = 1024; 1000 gives P(2000) = 2048. A maximum of 0 gives P(0) = 0,
// which is then raised to 1024. Because P(2m) is at least 2m, capacity covers particleCount.
uint32_t ParticleSystem::CapacityFor(uint32_t maximumParticles)
{
    return std::max(kMinimumCapacity, NextPowerOfTwo(2 * maximumParticles));
}

ParticleSystem::ParticleSystem(uint32_t maximumParticles, const Transformation& transformation)
    : ParticleSystem(maximumParticles, transformation, s_nextSystemId.fetch_add(1))
{
}

ParticleSystem::ParticleSystem(uint32_t maximumParticles, const Transformation& transformation, int32_t id)
    : GameObject(transformation, MakeMaterial(id), nullptr,
                 BufferContainerManager::Instance()->Get(L"ParticleSystemRenderingCBContainer"),
                 {L"ParticleSystemRender"}),
      buffers(std::make_unique<ParticleBuffers>(L"ParticleSystem" + std::to_wstring(id) + L"Simulation",
                                                L"ParticleSystem" + std::to_wstring(id) + L"Render")),
      dispatch(std::make_unique<ComputeDispatch>()), pointGeometry(std::make_unique<EmptyGeometry>()),
      materialName(L"ParticleSystem" + std::to_wstring(id))
{
    systemId = id;
    particleCount = 2 * maximumParticles;
    capacity = CapacityFor(maximumParticles);

    // The bindings are added in this order: the update constant buffers, the noise volume named in
    // the configuration, the simulation buffer as unordered access, and then a wrap sampler when a
    // device exists.
    dispatch->SetConstantBuffers(*BufferContainerManager::Instance()->Get(L"ParticleSystemUpdateCBContainer"));
    dispatch->AddTexture(TextureManager::Instance()->Get(
        Configuration::GetWString("Terrain3D.DensityVolume.NoiseVolTex0", std::wstring())));
    dispatch->AddUnorderedAccessTexture(buffers->GetSimulationRecord());
    if (ID3D11SamplerState** wrap = Sampler(D3D11_TEXTURE_ADDRESS_WRAP))
        dispatch->AddSampler(wrap);

    // This also sets restartRequested, so the first update with usable passes runs the reset
    // dispatch.
    CreateBuffers(capacity);

    // No geometry shader here: the vertex shader expands every slot into a quad of two triangles.
    pointGeometry->SetTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    pointGeometry->SetVertexCount(particleCount * kParticleVerticesPerSlot);
    SetGeometry(pointGeometry.get());

    Material* material = GetMaterial();
    material->AddTexture(kRenderBufferStages, buffers->GetRenderRecord());
    material->SetTexture(
        TextureManager::Instance()->Get(Configuration::GetWString("ParticleSystem.DefaultTex", std::wstring())),
        kSpriteSlot);
    if (ID3D11SamplerState** clamp = Sampler(D3D11_TEXTURE_ADDRESS_CLAMP))
        material->AddSampler(clamp);

    // The rendering constants are written each time the object's shader constants are set for
    // drawing.
    SetShaderConstantsOverride([this](Transformation&, const Material*) { WriteRenderingConstants(); });
}

ParticleSystem::~ParticleSystem()
{
    buffers.reset();
    // The material is this system's alone; after exit teardown there is no manager to ask.
    if (MaterialManager* materials = MaterialManager::Instance())
        materials->Remove(materialName);
}

void ParticleSystem::CreateBuffers(uint32_t slots)
{
    // New buffers hold only zeros and random words, so a reset dispatch is requested to initialise
    // them.
    capacity = std::max(slots, kMinimumCapacity);
    buffers->Create(capacity);
    restartRequested = true;
}

void ParticleSystem::Update()
{
    // A system that is destroyed here still skips its GPU work and updates its components below.
    if (finished && removeWhenFinished)
        Destroy();
    if (!finished)
    {
        const float delta = float(MyTime::Instance()->deltaTime);
        // Age grows only for a system that does not loop and is still emitting. With duration 1,
        // emission stops a little after 1 s, and the system is finished and hidden after about 1 s
        // more.
        if (!looping && !stopEmission)
        {
            age += delta;
            if (age > duration)
            {
                stopEmission = true;
                fadeTimer = 0.0f;
            }
        }
        // The fade also runs for looping systems once StopEmission has been called.
        if (stopEmission)
        {
            fadeTimer += delta;
            if (fadeTimer > duration)
            {
                finished = true;
                SetVisible(false);
            }
        }
        if (FindPasses())
        {
            // When a reset is requested it runs before the update in the same frame.
            if (restartRequested)
                RunResetDispatch();
            RunUpdateDispatch();
        }
    }
    ComponentOwner<GameObject>::Update();
}

void ParticleSystem::Reset()
{
    Destroy();
}

bool ParticleSystem::FindPasses()
{
    if (!passesLookedUp)
    {
        passesLookedUp = true;
        RenderPassManager* scheduler = Application::GetRenderPassManager();
        updatePass = scheduler ? scheduler->FindRenderPass(L"ParticleSystemUpdate") : nullptr;
        resetPass = scheduler ? scheduler->FindRenderPass(L"ParticleSystemReset") : nullptr;
        auto usable = [](const RenderPass* pass) { return pass && pass->IsComputePass() && pass->AreShadersCreated(); };
        gpuUsable = buffers->IsValid() && usable(updatePass) && usable(resetPass);
        // A failed buffer has been reported where it failed.
        if (!gpuUsable && buffers->IsValid())
        {
            Debug::LogError(L"Particle system " + materialName +
                                L": the compute pass ParticleSystemUpdate or ParticleSystemReset is missing or has "
                                L"no shader; the system runs without GPU work",
                            LogLevel::Warning);
        }
        if (!gpuUsable)
            pointGeometry->SetVertexCount(0);
    }
    // A shader reload (F5) that failed leaves the pass without a shader: skip the work quietly.
    return gpuUsable && updatePass->AreShadersCreated() && resetPass->AreShadersCreated();
}

void ParticleSystem::RunDispatch(RenderPass* pass, uint32_t groups)
{
    D3DClass* device = Application::GetD3DClass();
    dispatch->SetThreadGroups(groups, 1, 1);
    pass->RunDispatches(*device, {dispatch.get()}, RenderFlag::UnbindRenderTargetAfter);
    // After every dispatch, reset ones included, the result is copied so that the draw reads it.
    buffers->CopyToRenderBuffer(device->GetDeviceContext());
}

void ParticleSystem::RunResetDispatch()
{
    restartRequested = false;
    WriteUpdateConstants();
    // This rounds down; capacity is a power of two of at least 1024.
    lastResetGroups = capacity / kParticleThreadGroupSize;
    RunDispatch(resetPass, lastResetGroups);
    ++resetDispatches;
}

void ParticleSystem::RunUpdateDispatch()
{
    WriteUpdateConstants();
    // The division plus one still gives a group to a remainder of particles; when the count
    // divides evenly, one whole group is extra.
    RunDispatch(updatePass, particleCount / kParticleThreadGroupSize + 1);
    // Resetting the vertex count here keeps the draw in step with any particleCount set through
    // SetMaxParticles.
    pointGeometry->SetVertexCount(particleCount * kParticleVerticesPerSlot);
    ++updateDispatches;
}

ParticleSystemUpdateConstants ParticleSystem::BuildUpdateConstants()
{
    ParticleSystemUpdateConstants constants{};
    const XMFLOAT3 worldPosition = GetWorldPosition();
    const XMVECTOR position = XMLoadFloat3(&worldPosition);
    const XMVECTOR rotation = XMLoadFloat4(&GetWorldRotation());
    const XMVECTOR scale = XMLoadFloat3(&GetWorldScale());
    const XMVECTOR halfScale = XMVectorScale(scale, 0.5f);
    // Attached: the emitter box sits in the system's own space, centred on the origin with
    // unrotated axes. The world matrix of the rendering constants then places it in the world.
    if (attached)
    {
        constants.EmitterCorner = Store3(XMVectorNegate(halfScale));
        constants.EmitterX = XMFLOAT3(1.0f, 0.0f, 0.0f);
        constants.EmitterY = XMFLOAT3(0.0f, 1.0f, 0.0f);
        constants.EmitterZ = XMFLOAT3(0.0f, 0.0f, 1.0f);
        constants.EmitterPosition = XMFLOAT3(0.0f, 0.0f, 0.0f);
    }
    else
    {
        // The box is centred on the world position. For example, scale (2,2,2), no rotation and
        // position (10,0,0) give the corner (9,-1,-1).
        constants.EmitterCorner = Store3(XMVectorSubtract(position, XMVector3Rotate(halfScale, rotation)));
        constants.EmitterX = Store3(XMVector3Normalize(XMVector3Rotate(XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f), rotation)));
        constants.EmitterY = Store3(XMVector3Normalize(XMVector3Rotate(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f), rotation)));
        constants.EmitterZ = Store3(XMVector3Normalize(XMVector3Rotate(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f), rotation)));
        constants.EmitterPosition = Store3(position);
    }
    constants.FrameTime = float(MyTime::Instance()->deltaTime);
    constants.EmitterSize = Store3(scale);
    constants.Duration = duration;
    // Speed and strength are the lengths of the unrotated vectors, which a rotation does not
    // change.
    const bool asGiven = worldSpaceVectors || attached;
    constants.EmissionVelocity =
        asGiven ? emissionVelocity : Store3(XMVector3Rotate(XMLoadFloat3(&emissionVelocity), rotation));
    constants.EmissionSpeed = Length3(emissionVelocity);
    constants.Force = asGiven ? force : Store3(XMVector3Rotate(XMLoadFloat3(&force), rotation));
    constants.ForceStrength = Length3(force);
    constants.UseNoise = useNoise ? 1u : 0u;
    constants.ParticleCount = particleCount;
    constants.Spread = spread;
    constants.Drag = drag;
    constants.SpeedVariation = speedVariation;
    constants.LifetimeVariation = lifetimeVariation;
    constants.StopEmission = stopEmission ? 1u : 0u;
    constants.EmitInVolume = emitInVolume ? 1u : 0u;
    constants.SwirlStrength = swirlStrength;
    constants.Gravity = gravity;
    return constants;
}

ParticleSystemRenderingConstants ParticleSystem::BuildRenderingConstants()
{
    ParticleSystemRenderingConstants constants{};
    // Identity unless attached, and then rotation followed by translation with no scale, since the
    // scale only sizes the emitter box.
    XMMATRIX world = XMMatrixIdentity();
    if (attached)
    {
        const XMFLOAT3 position = GetWorldPosition();
        world = XMMatrixMultiply(XMMatrixRotationQuaternion(XMLoadFloat4(&GetWorldRotation())),
                                 XMMatrixTranslation(position.x, position.y, position.z));
    }
    XMStoreFloat4x4(&constants.SystemWorld, XMMatrixTranspose(world));
    constants.ParticleColor = color;
    constants.StartSize = startSize;
    constants.EndSize = endSize;
    constants.FadeOut = fadeOut ? 1u : 0u;
    constants.Brightness = brightness;
    constants.RenderDuration = duration;
    return constants;
}

void ParticleSystem::WriteUpdateConstants()
{
    WriteConstantBuffer(L"ParticleSystemUpdateCB", BuildUpdateConstants());
}

void ParticleSystem::WriteRenderingConstants()
{
    WriteConstantBuffer(L"ParticleSystemRenderingCB", BuildRenderingConstants());
}

void ParticleSystem::SetTexture(const std::string& name)
{
    Texture* texture =
        TextureManager::Instance()->Get(Configuration::GetWString("ParticleSystem." + name, std::wstring()));
    GetMaterial()->SetTexture(texture, kSpriteSlot);
}

void ParticleSystem::SetMaxParticles(uint32_t maximumParticles)
{
    particleCount = 2 * maximumParticles;
    const uint32_t candidate = CapacityFor(maximumParticles);
    // The buffers are rebuilt only when they are too small or far too large. With capacity 8192, a
    // maximum of 300 gives 1024, which is not below 8192/8, so the buffers are kept. A maximum of
    // 5000 gives 16384, so they are rebuilt.
    if (candidate > capacity || candidate < capacity / 8)
        CreateBuffers(candidate);
    // A system without GPU work keeps drawing nothing.
    if (!passesLookedUp || gpuUsable)
        pointGeometry->SetVertexCount(particleCount * kParticleVerticesPerSlot);
}

void ParticleSystem::Restart()
{
    finished = false;
    restartRequested = true;
    stopEmission = false;
    // A system that does not loop emits for a whole duration again.
    age = 0.0f;
    fadeTimer = 0.0f;
    SetVisible(true);
}

void ParticleSystem::Resume()
{
    // Unlike Restart, this keeps age and fadeTimer and requests no reset, so the particles carry
    // on.
    finished = false;
    stopEmission = false;
    SetVisible(true);
}

void ParticleSystem::Finish()
{
    finished = true;
    SetVisible(false);
}

void ParticleSystem::StopEmission()
{
    // A second call does not restart the fade that is already running.
    if (stopEmission)
        return;
    stopEmission = true;
    fadeTimer = 0.0f;
}

void ParticleSystem::StopAndRemove()
{
    // Once the fade ends, Update destroys the object.
    removeWhenFinished = true;
    StopEmission();
}

void ParticleSystem::SetDuration(float seconds)
{
    duration = seconds;
    restartRequested = true;
}

void ParticleSystem::SetUseNoise(bool on)
{
    useNoise = on;
    restartRequested = true;
}

void ParticleSystem::SetSpread(float value)
{
    spread = std::clamp(value, 0.0f, 1.0f);
}

void ParticleSystem::SetDrag(float value)
{
    drag = std::clamp(value, 0.0f, 1.0f);
}

void ParticleSystem::UseWorldSpaceVectors()
{
    // Each of these three setters sets both space flags, so exactly one of the three modes is in
    // force at a time.
    worldSpaceVectors = true;
    attached = false;
}

void ParticleSystem::AttachParticles()
{
    worldSpaceVectors = false;
    attached = true;
}

void ParticleSystem::UseRotatedVectors()
{
    worldSpaceVectors = false;
    attached = false;
}

ID3D11Buffer* ParticleSystem::GetParticleBuffer() const
{
    return buffers->GetParticleBuffer();
}

ID3D11Buffer* ParticleSystem::GetRenderBuffer() const
{
    return buffers->GetRenderBuffer();
}

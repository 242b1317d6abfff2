/*
 * Component that sets up the compute pass refining epipolar sample locations. The constructor
 * reads the configured initial sample step and creates the interpolation-source texture. It then
 * fills one ComputeDispatch with the camera's epipolar coordinates and camera depth, the owner's
 * coarse inscattering, the scattering samplers and the light-scattering constant buffers, writing
 * into the sources texture. The pass runs that dispatch whenever the scheduler runs the pass.
 */
#include "world/RefineSampleLocation.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/CoarseUnshadowedInscattering.h"
#include "world/EpipolarCoordinate.h"
#include "world/Firmament.h"
#include "world/ScatteringPassSupport.h"

using namespace Scattering;

int32_t RefineSampleLocation::GroupSizeFor(int32_t initialSampleStep)
{
    // The step is clamped between 128 and kMaxSamplesInSlice: an unset step of 0 gives 128, 256
    // gives 256, and 2000 gives 1024 when a slice holds 1024 samples.
    return std::min(std::max(kDefaultGroupSize, initialSampleStep), int32_t(kMaxSamplesInSlice));
}

RefineSampleLocation::RefineSampleLocation(GameObject* owner, Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"RefineSampleLocation"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      Component<GameObject>(owner)
{
    groupSize = GroupSizeFor(Configuration::GetInt("ALS.InitialSampleStepInSlice", 0));
    // One texel per sample, with x the sample in its slice and y the slice, holding two 16-bit
    // unsigned indices; unordered-access binding lets the compute shader write it.
    sources = Texture::Create(TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R16G16_UINT,
                                          D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS),
                              L"interpolationSourcesComponent");

    RenderPassInit description =
        Description(kPassName, "main", true, RenderFlag::UnbindRenderTargetAfter, StencilUse::Off);
    // The shared Description supplies the pass settings, but its shader set is replaced by a lone
    // compute shader.
    description.ShaderInit = ShaderInit();
    description.ShaderInit.ShaderMask = ShaderType::ComputeShader;
    description.ShaderInit.ComputeShader.Filename = L"csRefineSampleLocations";
    description.ShaderInit.ComputeShader.EntryPoint = "main";
    description.ShaderInit.ComputeShader.IsCompiled = true;
    // The macro passes the requested group size to the shader build.
    description.AddShaderMacro("THREAD_GROUP_SIZE", groupSize);
    pass = CreatePass(description, L"RefineSampleLocation");

    EpipolarCoordinate* epipolar = camera ? camera->GetRequiredComponent<EpipolarCoordinate>() : nullptr;
    CoarseUnshadowedInscattering* coarse =
        owner ? owner->GetRequiredComponent<CoarseUnshadowedInscattering>() : nullptr;
    // Textures are appended in a fixed order, so each keeps its position: epipolar coordinates,
    // then coarse inscattering, then camera depth.
    dispatch.SetTexture2(epipolar ? epipolar->GetCoordinates() : nullptr);
    dispatch.AddTexture(coarse ? coarse->GetInscattering() : nullptr);
    dispatch.AddTexture(epipolar ? epipolar->GetCameraZ() : nullptr);
    // A throwaway material collects the samplers Firmament adds, so the dispatch uses the same
    // scattering samplers as the pixel passes.
    Material probe;
    Firmament::AddScatteringSamplers(&probe);
    for (ID3D11SamplerState** sampler : probe.GetSamplers(Material::PixelStage))
        dispatch.AddSampler(sampler);
    // The pixel-stage constant buffers of the light-scattering container are reused for the
    // compute dispatch.
    if (BufferContainer* container = GetBufferContainer())
        for (ID3D11Buffer** buffer : container->GetConstantBuffers(Material::PixelStage))
            dispatch.AddConstantBuffer(buffer);
    dispatch.AddUnorderedAccessTexture(sources);
    // The built shader runs groups of 128 threads, one sample each: a larger configured group
    // would leave samples without a thread, so the dispatch keeps to the built size.
    if (groupSize != defaultGroupSize)
        Debug::LogError("RefineSampleLocation: the built refinement shader runs groups of 128 samples; "
                        "\"ALS.InitialSampleStepInSlice\" above 128 only takes effect with a shader compiled for it",
                        LogLevel::Warning);
    // The x group count is the slice's samples divided by the built group size (1024 / 128 = 8 for
    // 1024 samples), with one group row per epipolar slice.
    dispatch.SetThreadGroups(kMaxSamplesInSlice / uint32_t(defaultGroupSize), kEpipolarSlices, 1);
    if (pass)
        pass->AddComputeDispatch(&dispatch);
}

RefineSampleLocation::~RefineSampleLocation()
{
    // The pass holds a pointer to this object's member dispatch, so its dispatches are cleared
    // before the object goes.
    if (pass)
        pass->ClearComputeDispatches();
}

/*
 * Builds the sky object. It always sets up the plain-sky pass, the sun pass and the Sun component.
 * When "ALS.Enable" is set, it also reads the scattering settings, creates five constant buffers
 * and adds the chain of epipolar scattering components to itself, the camera and the sun. The
 * constructor's order matters: the sun must exist before its shadow-map resolution and cascades
 * are read, the settings before the sky buffer is filled, and the buffers before the passes that
 * take the container and misc buffer. Each frame Update turns the sun's height into a night
 * factor, and PostRender rewrites the per-frame scattering buffers.
 */
#include "world/Firmament.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/RenderPassInit.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/BufferDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/EmptyGeometry.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "world/CoarseUnshadowedInscattering.h"
#include "world/DoRayMarch.h"
#include "world/EpipolarCoordinate.h"
#include "world/FixDepthBreaks.h"
#include "world/InterpolateInsctrIrradiance.h"
#include "world/LinearDepthBuffer.h"
#include "world/MarkRayMarchingSamples.h"
#include "world/MinMaxShadowMap.h"
#include "world/Moon.h"
#include "world/PrecomputeOpticalDepth.h"
#include "world/RefineSampleLocation.h"
#include "world/ScatteringPassSupport.h"
#include "world/SkyPassSupport.h"
#include "world/SliceEndpoints.h"
#include "world/SliceUVDirAndOrigin.h"
#include "world/Stars.h"
#include "world/Sun.h"
#include "world/UnwrapAndApply.h"

using namespace DirectX;

namespace
{
const wchar_t* const kSkyPassName = L"SkyRenderPass";
const char* const kSkyPassKey = "Sky.SkyRenderPass";
// The plain sky is one full-screen triangle strip made from the vertex index.
constexpr uint32_t kFullScreenStripVertices = 4;
constexpr int32_t kMaxCascades = 8;
constexpr int32_t kMaxMinMaxResolution = 256;
const XMFLOAT3 kRayleighScattering(5.804543e-06f, 1.356291e-05f, 3.311258e-05f);
const XMFLOAT3 kAngularRayleighScattering(3.464332e-07f, 8.094767e-07f, 1.976262e-06f);
constexpr float kMieScatteringPerDensity = 2e-5f;
constexpr float kFourPi = 12.566371f;

// Linear filtering, with every coordinate addressed the same way. The LOD limits allow all mip
// levels, and the value-initialised desc leaves the border colour at zero.
D3D11_SAMPLER_DESC ScatteringSamplerDesc(D3D11_TEXTURE_ADDRESS_MODE address)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    desc.AddressU = address;
    desc.AddressV = address;
    desc.AddressW = address;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    desc.MinLOD = -FLT_MAX;
    desc.MaxLOD = FLT_MAX;
    return desc;
}

XMFLOAT3 Scaled(const XMFLOAT3& v, float s)
{
    return XMFLOAT3(v.x * s, v.y * s, v.z * s);
}

XMFLOAT3 Sum(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return XMFLOAT3(a.x + b.x, a.y + b.y, a.z + b.z);
}
}   // namespace

Firmament::Firmament(Camera* camera, float sunDistance, float g)
    : GameObject(Transformation(), MaterialManager::Instance()->Get(L"Sky"), new EmptyGeometry(),
                 BufferContainerManager::Instance()->Get(L"GOBuf"), {kSkyPassName}),
      m_g(g), m_camera(camera)
{
    // With no scattering passes to paint the sky, the plain sky is drawn: the strip needs its
    // four vertices.
    GetGeometry()->SetVertexCount(kFullScreenStripVertices);
    ReadLensFlareSettings();
    CreateSkyPass();
    CreateSunPass();
    m_sun = AddComponent<Sun>(sunDistance, camera);

    // With scattering off the constructor stops here: no buffers and no scattering components are
    // created, and PostRender skips its writes.
    m_scatteringEnabled = Configuration::GetBool("ALS.Enable", false);
    if (!m_scatteringEnabled)
        return;
    ReadScatteringSettings(m_sun);
    CreateScatteringBuffers();
    CreateScatteringPasses();
}

void Firmament::CreateScatteringPasses()
{
    // Each guard covers an earlier step that can leave a gap. With no device the container stays
    // null, and a sun without cascades leaves cascadeCount at 0.
    if (!m_camera || !m_sun || !m_scatteringContainer || m_parameters.cascadeCount <= 0)
    {
        Debug::LogError("Firmament: no camera, light cascades or device for the light-scattering passes; the plain "
                        "sky is drawn",
                        LogLevel::Warning);
        return;
    }
    // The scattering paints the sky: the plain strip draws nothing.
    GetGeometry()->SetVertexCount(0);
    const int32_t first = m_parameters.firstCascadeToRayMarch;
    // The marching reads these cascades' maps in the air, not only on lit surfaces.
    m_sun->SetFirstCascadeReadElsewhere(first);
    // The constructors below look up earlier components with GetRequiredComponent, and this order
    // follows those lookups. Depth and endpoints come before the coordinates, the optical-depth
    // tables before the coarse pass, the slice directions before the min/max map, and the min/max
    // map before the ray march.
    if (!m_camera->GetComponent<LinearDepthBuffer>())
        m_camera->AddComponent<LinearDepthBuffer>();
    m_camera->AddComponent<SliceEndpoints>();
    m_camera->AddComponent<EpipolarCoordinate>();
    AddComponent<PrecomputeOpticalDepth>();
    AddComponent<CoarseUnshadowedInscattering>(m_camera, m_scatteringContainer);
    AddComponent<RefineSampleLocation>(m_camera);
    AddComponent<MarkRayMarchingSamples>(m_camera);
    if (m_parameters.use1DMinMaxShadowMap)
    {
        // ReadScatteringSettings always sets use1DMinMaxShadowMap to true, so this branch is
        // always taken.
        AddComponent<SliceUVDirAndOrigin>(m_camera, static_cast<CascadeLightSource*>(m_sun), first);
        m_sun->AddComponent<MinMaxShadowMap>(GetRequiredComponent<SliceUVDirAndOrigin>(), uint32_t(first),
                                             uint32_t(first), m_parameters.minMaxFlag,
                                             uint32_t(m_parameters.minMaxShadowMapResolution));
    }
    // With first as both bounds this adds a single DoRayMarch, marked first so that it clears the
    // target. For example, first = 2 gives one instance for cascade 2.
    for (int32_t cascade = first; cascade <= first; ++cascade)
        AddComponent<DoRayMarch>(m_camera, static_cast<CascadeLightSource*>(m_sun), uint32_t(cascade), m_miscDynamic,
                                 cascade == first);
    AddComponent<InterpolateInsctrIrradiance>(m_camera);
    m_camera->AddComponent<UnwrapAndApply>(this);
    if (m_parameters.correctScatteringAtDepthBreaks)
        m_camera->AddComponent<FixDepthBreaks>(this, static_cast<CascadeLightSource*>(m_sun),
                                               uint32_t(m_parameters.minMaxShadowMapResolution), first, m_miscDynamic);
    Debug::Log("Firmament: light scattering on, ray marched from cascade " + std::to_string(first));
}

// A missing key gives an empty name or a zero scale; the four flare names are kept in key order.
void Firmament::ReadLensFlareSettings()
{
    m_flareTextures.clear();
    for (const char* key :
         {"Sun.LensFlare.Flare1", "Sun.LensFlare.Flare2", "Sun.LensFlare.Flare3", "Sun.LensFlare.Flare4"})
        m_flareTextures.push_back(StringToWString(Configuration::GetString(key, "")));
    m_shineTexture = StringToWString(Configuration::GetString("Sun.LensFlare.Shine", ""));
    m_flareScale = Configuration::GetFloat("Sun.LensFlare.FlareScale", 0.0f);
    m_shineScale = Configuration::GetFloat2("Sun.LensFlare.ShineScale", XMFLOAT2(0.0f, 0.0f));
}

void Firmament::CreateSkyPass()
{
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    if (!scheduler)
        return;
    // Returns early if a pass named "SkyRenderPass" already exists, so a second Firmament reuses
    // it instead of adding another.
    for (RenderPass* pass : scheduler->GetAllPasses())
        if (pass->GetName() == kSkyPassName)
            return;
    // Without this description in the configuration no sky pass is made, and only a warning is
    // logged.
    if (!Configuration::HasComplexType(kSkyPassKey))
    {
        Debug::LogError(std::string("Firmament: no render-pass description \"") + kSkyPassKey +
                            "\"; the sky keeps the camera's clear colour",
                        LogLevel::Warning);
        return;
    }
    scheduler->CreateRenderPass(Configuration::GetComplexType<RenderPassInit>(kSkyPassKey, RenderPassInit()));
}

void Firmament::CreateSunPass()
{
    // The sun's two quads and the moon name the pass; it draws them by automatic assignment.
    m_sunPass = SkyPassSupport::CreateAdditivePass(L"SunRenderPass", L"vsSun", L"psSun", true);
}

void Firmament::ReadScatteringSettings(Sun* light)
{
    ScatteringParameters& p = m_parameters;
    // Without a sun every value derived from it falls back to 0, which later makes
    // CreateScatteringPasses stop.
    const int32_t resolution = light ? int32_t(light->GetShadowMapResolution()) : 0;
    p.shadowMapResolutionFloat = float(resolution);
    // A quarter of the shadow map, capped at 256: 2048 gives 256, 512 gives 128 and 0 gives 0.
    p.minMaxShadowMapResolution = std::min(resolution / 4, kMaxMinMaxResolution);
    p.shadowMapResolution = resolution;
    p.maxSamplesInSlice = int32_t(Scattering::kMaxSamplesInSlice);
    p.epipolarSliceCount = int32_t(Scattering::kEpipolarSlices);
    // Capped at kMaxCascades, the same value as the MAX_CASCADES macro. With 4 cascades, a
    // configured first cascade of 7 becomes 3 and -1 becomes 0; with no cascades the range is 0 to
    // 0.
    p.cascadeCount = std::min(light ? light->GetCascadeCount() : 0, kMaxCascades);
    // A negative index would size the scattering textures from a huge unsigned number, and one
    // past the last cascade names no cascade: both are kept within the cascades there are.
    p.firstCascadeToRayMarch =
        std::clamp(Configuration::GetInt("ALS.FirstCascadeToRayMarch", 0), 0, std::max(p.cascadeCount - 1, 0));
    p.initialSampleStepInSlice = Configuration::GetInt("ALS.InitialSampleStepInSlice", 0);
    p.correctScatteringAtDepthBreaks = Configuration::GetBool("ALS.CorrectScatteringAtDepthBreaks", false);
    p.epipoleSamplingDensityFactor = float(Configuration::GetInt("ALS.EpipoleSamplingDensityFactor", 0));
    p.exposure = Configuration::GetFloat("ALS.Exposure", 0.0f);
    p.refinementThreshold = Configuration::GetFloat("ALS.RefinementThreshold", 0.0f);
    p.scatteringScale = Configuration::GetFloat("ALS.ScatteringScale.Value", 0.0f);
    p.aerosolAbsorptionScale = Configuration::GetFloat("ALS.AerosolAbsorbtionScale.Value", 0.0f);
    p.aerosolDensityScale = Configuration::GetFloat("ALS.AerosolDensityScale.Value", 0.0f);
    p.use1DMinMaxShadowMap = true;
    p.phaseFunctionG = m_g;
    p.earthRadius = Configuration::GetFloat("ALS.EarthRadius", 0.0f);
    p.heightOfAtmosphere = Configuration::GetFloat("ALS.HeightOfAtmosphere", 0.0f);
    p.particleScaleHeights = Configuration::GetFloat2("ALS.ParticleScale", XMFLOAT2(0.0f, 0.0f));
}

LightScatteringSkyParams Firmament::ComputeSkyParams(const ScatteringParameters& p)
{
    LightScatteringSkyParams sky;
    // Zeroes the whole struct first, so padding and any field not set below reach the GPU as zero.
    std::memset(static_cast<void*>(&sky), 0, sizeof(sky));
    const float g = p.phaseFunctionG;
    // Mie scattering is the same in every channel: the aerosol density scale times 2e-5.
    // Extinction adds the absorption scale on top, so a density scale of 1 with absorption 0.1
    // gives 2e-5 scattering and 2.2e-5 extinction.
    const XMFLOAT3 mie = Scaled(XMFLOAT3(1.0f, 1.0f, 1.0f), p.aerosolDensityScale * kMieScatteringPerDensity);
    const XMFLOAT3 mieExtinction = Scaled(mie, p.aerosolAbsorptionScale + 1.0f);
    sky.RayleighScattering = kRayleighScattering;
    sky.MieScattering = mie;
    sky.RayleighExtinction = kRayleighScattering;
    sky.MieExtinction = mieExtinction;
    // Phase-function terms built from g. For g = 0.76 they are about 0.246, 1.578, -1.52 and 1.
    sky.PhaseTerms = XMFLOAT4(3.0f * (1.0f - g * g) / (2.0f * (2.0f + g * g)), 1.0f + g * g, -2.0f * g, 1.0f);
    sky.AngularMieScattering = Scaled(mie, 1.0f / kFourPi);
    sky.AngularRayleighScattering = kAngularRayleighScattering;
    sky.TotalExtinction = Sum(kRayleighScattering, mieExtinction);
    sky.PhaseFunctionG = g;
    // The built shaders take the atmosphere's dimensions and the sample step from here, not from
    // the macros (which only a shader compiled from source at run time would see).
    sky.EarthRadius = p.earthRadius;
    sky.AtmosphereTopHeight = p.heightOfAtmosphere;
    sky.ParticleScaleHeights = p.particleScaleHeights;
    // Raised to at least 1, so a configured 0 becomes 1; the INITIAL_SAMPLE_STEP macro takes the
    // raw value instead.
    sky.InitialSampleStep = uint32_t(std::max(p.initialSampleStepInSlice, 1));
    return sky;
}

void Firmament::CreateScatteringBuffers()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return;
    // This is the same container the passes look up by name. Once it is set here,
    // CreateScatteringPasses sees the buffers as created.
    m_scatteringContainer = BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer");
    m_effectParams = device->CreateConstantBuffer(L"LightScatteringEffectParams",
                                                  DynamicConstantBufferDesc(sizeof(LightScatteringEffectParams)));
    m_lightAttributes =
        device->CreateConstantBuffer(L"LightScatteringLightAttrb", DynamicConstantBufferDesc(sizeof(LightAttributes)));
    m_skyParams = device->CreateConstantBuffer(L"LightScatteringSkyParams",
                                               DynamicConstantBufferDesc(sizeof(LightScatteringSkyParams)));
    m_miscDynamic = device->CreateConstantBuffer(L"LightScatterinMiscDynamic",
                                                 DynamicConstantBufferDesc(kLightScatteringMiscDynamicBytes));

    // The sky parameters depend only on settings, so they are written once here. Effect parameters
    // and light attributes are rewritten every frame.
    const LightScatteringSkyParams sky = ComputeSkyParams(m_parameters);
    // If mapping fails, the buffer stays unwritten.
    if (void* data = device->MapConstantBuffer(m_skyParams, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(data, &sky, sizeof(sky));
        device->UnmapConstantBuffer(m_skyParams);
    }
    // The container's pixel stage gets these five buffers in this order, with the camera
    // attributes found by name.
    m_scatteringContainer->SetConstantBuffers(Material::PixelStage,
                                              {m_effectParams, device->FindConstantBuffer(L"CameraAttributes"),
                                               m_skyParams, m_miscDynamic, m_lightAttributes});
}

void Firmament::SetScatteringMacros(RenderPassInit& description)
{
    // Reads the same keys as ReadScatteringSettings straight from the configuration rather than
    // from m_parameters. The slice and sample counts come from the same constants that size the
    // textures.
    description.AddShaderMacro("MAX_CASCADES", int32_t(kMaxCascades));
    description.AddShaderMacro("INITIAL_SAMPLE_STEP",
                               int32_t(Configuration::GetInt("ALS.InitialSampleStepInSlice", 0)));
    description.AddShaderMacro("ATM_TOP_HEIGHT", Configuration::GetFloat("ALS.HeightOfAtmosphere", 0.0f));
    description.AddShaderMacro("EARTH_RADIUS", Configuration::GetFloat("ALS.EarthRadius", 0.0f));
    description.AddShaderMacro("PARTICLE_SCALE_HEIGHT",
                               Configuration::GetFloat2("ALS.ParticleScale", XMFLOAT2(0.0f, 0.0f)));
    description.AddShaderMacro("NUM_EPIPOLAR_SLICES", int32_t(Scattering::kEpipolarSlices));
    description.AddShaderMacro("MAX_SAMPLES_IN_SLICE", int32_t(Scattering::kMaxSamplesInSlice));
}

void Firmament::AddScatteringSamplers(Material* material)
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !material)
        return;
    // Three samplers in this order: linear clamp, linear with a zero border, and a border
    // comparison sampler using GREATER with point mip filtering.
    material->AddSampler(device->GetSamplerState(ScatteringSamplerDesc(D3D11_TEXTURE_ADDRESS_CLAMP)));
    material->AddSampler(device->GetSamplerState(ScatteringSamplerDesc(D3D11_TEXTURE_ADDRESS_BORDER)));
    D3D11_SAMPLER_DESC comparison = ScatteringSamplerDesc(D3D11_TEXTURE_ADDRESS_BORDER);
    comparison.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
    comparison.ComparisonFunc = D3D11_COMPARISON_GREATER;
    material->AddSampler(device->GetSamplerState(comparison));
}

float Firmament::NightFactorFor(const XMFLOAT3& sunDirection)
{
    // The factor is 0 while the sun's y is at or below -0.2 and rises linearly with no cap at 1: y
    // = -0.1 gives 0.5, y = 0 gives 1 and y = 0.3 gives 2.5.
    return std::max(0.0f, 0.2f + sunDirection.y) / 0.2f;
}

void Firmament::Update()
{
    // Without a sun the direction points straight down, which gives 0.
    m_nightFactor = NightFactorFor(m_sun ? m_sun->GetDirection() : XMFLOAT3(0.0f, -1.0f, 0.0f));
    if (m_moon)
        m_moon->SetNightFactor(m_nightFactor);
    if (m_stars)
        m_stars->SetNightFactor(m_nightFactor);
    // The moon and stars get the factor before the base update runs.
    GameObject::Update();
}

void Firmament::PostRender()
{
    // The per-frame buffers exist only when scattering was enabled in the constructor.
    if (m_scatteringEnabled)
    {
        WriteEffectParams();
        WriteLightAttributes();
    }
    GameObject::PostRender();
}

void Firmament::WriteLightAttributes()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !m_lightAttributes || !m_sun || !m_camera)
        return;
    LightAttributes attributes;
    // Zeroed so that any field the sun leaves untouched goes to the GPU as 0.
    std::memset(static_cast<void*>(&attributes), 0, sizeof(attributes));
    m_sun->FillLightAttributes(attributes, *m_camera, m_parameters.scatteringScale);
    if (void* data = device->MapConstantBuffer(m_lightAttributes, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(data, &attributes, sizeof(attributes));
        device->UnmapConstantBuffer(m_lightAttributes);
    }
}

void Firmament::WriteEffectParams()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !m_effectParams)
        return;
    LightScatteringEffectParams params;
    std::memset(static_cast<void*>(&params), 0, sizeof(params));
    GameObjectManager* objects = Application::GetGameObjectManager();
    // The screen size comes from the main camera, not from m_camera; without one it stays 0 by 0.
    if (Camera* main = objects ? objects->GetMainCamera() : nullptr)
    {
        params.ScatteringScreenSize = XMFLOAT2(float(main->GetWidth()), float(main->GetHeight()));
    }
    const ScatteringParameters& p = m_parameters;
    // A resolution of 0 gives an inverse of 0 instead of dividing by zero; 2048 gives about
    // 0.000488.
    const float inverseResolution = p.shadowMapResolution > 0 ? 1.0f / float(p.shadowMapResolution) : 0.0f;
    params.InverseShadowMapResolution = XMFLOAT2(inverseResolution, inverseResolution);
    params.RefinementThreshold = p.refinementThreshold;
    params.FirstCascadeToRayMarch = float(p.firstCascadeToRayMarch);
    params.ScatteringExposure = p.exposure;
    params.ScatteringCascadeCount = float(p.cascadeCount);
    params.MaxSamplesInSlice = uint32_t(p.maxSamplesInSlice);
    params.EpipoleSamplingDensityFactor = int32_t(p.epipoleSamplingDensityFactor);
    params.ScatteringShadowMapResolution = uint32_t(p.shadowMapResolution);
    params.MinMaxShadowMapResolution = uint32_t(p.minMaxShadowMapResolution);
    // Visibility is read on every write, so hiding the sky shows in the next frame's buffer.
    params.SkyVisible = IsVisible() ? 1u : 0u;
    params.CorrectScatteringAtDepthBreaks = p.correctScatteringAtDepthBreaks ? 1u : 0u;
    if (void* data = device->MapConstantBuffer(m_effectParams, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(data, &params, sizeof(params));
        device->UnmapConstantBuffer(m_effectParams);
    }
}

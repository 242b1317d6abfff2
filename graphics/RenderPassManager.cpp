/*
 * Owns every render pass and drives a frame through them. Passes are created from descriptions and
 * indexed by name. When a pass has bucket bits, it is listed under each of its buckets together
 * with that bucket's flag word, so one pass can sit in several buckets with different words. Frame
 * phases run each bucket's passes in registration order around the shared matrix constant buffer,
 * which Render, the reflection loop and each shadow cascade rewrite in turn. Opaque normal passes
 * and shadow passes draw from copies of their lists grouped by mesh, and a culling volume is set
 * on a pass only for the length of one call.
 */
#include "graphics/RenderPassManager.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferDescription.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CascadeCoverage.h"
#include "graphics/CullingVolume.h"
#include "graphics/D3DClass.h"
#include "graphics/FrameProfiler.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/SamplerDescription.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "scene/Renderable.h"
#include "world/ReflectionObject.h"

using namespace DirectX;

namespace
{
// Bucket bits, matching the cases of WordForBucket. kComputeStage is passed as a stage mask to
// AddConstantBuffer and is unrelated to kPostRender despite the equal value.
constexpr uint32_t kNormalRender = 2;
constexpr uint32_t kPreRender = 16;
constexpr uint32_t kPostRender = 32;
constexpr uint32_t kShadowRender = 64;
constexpr uint32_t kTransparentRender = 128;
constexpr uint32_t kComputeStage = 32;
// Vertex, geometry and pixel stages of the particle rendering constants.
constexpr uint32_t kParticleRenderStages = 25;
// Byte sizes of the two particle constant buffers. Both are multiples of 16, as Direct3D 11
// constant buffers require.
constexpr UINT kParticleUpdateBufferBytes = 160;
constexpr UINT kParticleRenderingBufferBytes = 112;

// Shadow cascades draw into the depth view alone with the light's states and no pixel shader.
constexpr RenderFlag kShadowCascadeFlags = RenderFlag::NoBindRenderTarget | RenderFlag::NoBindResources |
                                           RenderFlag::NoBindPipelineStates | RenderFlag::NoBindPShader;
// The copy pass draws into the back buffer that Present has already set, and reads the source
// texture that Present binds at slot 0.
constexpr RenderFlag kCopyToBackBufferFlags = RenderFlag::NoBindRenderTarget | RenderFlag::NoBindResources;

const wchar_t* const kMatrixBufferName = L"GOMatrixBuffer";

// Returns the flag word for one bucket bit. Any value not listed falls to TransparentRender,
// including the transparent bit itself.
RenderFlag WordForBucket(const RenderCallFlags& flags, uint32_t bucket)
{
    switch (bucket)
    {
    case 2:
        return flags.NormalRender;
    case 4:
        return flags.PreCulling;
    case 8:
        return flags.PostCulling;
    case 16:
        return flags.PreRender;
    case 32:
        return flags.PostRender;
    case 64:
        return flags.ShadowMapRender;
    default:
        return flags.TransparentRender;
    }
}

// HLSL constant buffers pack matrices column-major by default, so matrices are transposed on the
// way in.
void StoreTransposed(XMFLOAT4X4& destination, FXMMATRIX matrix)
{
    XMStoreFloat4x4(&destination, XMMatrixTranspose(matrix));
}

// A colour target with its shader-resource view, stored in the texture manager under the name.
Texture* CreateTargetTexture(D3DClass& device, const D3D11_TEXTURE2D_DESC& desc, const std::wstring& name,
                             const D3D11_VIEWPORT& viewport)
{
    Texture record;
    record.name = name;
    record.description = desc;
    record.resource = device.CreateTexture2D(desc);
    // When the texture resource cannot be created, nothing is added to the texture manager and
    // null is returned.
    if (!record.resource)
        return nullptr;
    record.shaderResourceView = device.CreateShaderResourceView(record.resource);
    record.renderTargetView = device.CreateRenderTargetView(record.resource);
    record.hasShaderResourceView = true;
    record.hasRenderTargetView = true;
    record.viewport = viewport;
    return TextureManager::Instance()->Add(name, record);
}

// Computed in double, so large targets count exactly: 1920 by 1080 gives 2073600 pixels.
double ViewportPixels(const D3D11_VIEWPORT& viewport)
{
    return double(viewport.Width) * double(viewport.Height);
}

// Opens the pass's phase and counts the pixels it covers: its first viewport, or the main one
// when the pass draws into the camera's target. Compute passes cover none.
void BeginPassScope(FrameProfiler& profiler, const RenderPass& pass, const D3D11_VIEWPORT& mainViewport)
{
    profiler.BeginScope(pass.GetName());
    // The scope is opened even for a pass that adds no pixels, because RunBucket always closes it.
    if (pass.IsComputePass() || pass.GetRenderables().empty())
        return;
    const std::vector<D3D11_VIEWPORT>& viewports = pass.GetViewports();
    const D3D11_VIEWPORT viewport = viewports.empty() ? mainViewport : viewports.front();
    profiler.AddPixels(ViewportPixels(viewport));
}
// Renders the pass with the volume its culling skips against, for this call only.
void RenderCulled(RenderPass& pass, D3DClass& device, Camera* camera, RenderFlag flags, const CullingVolume* volume)
{
    // The volume is reset to null afterwards, so a later call made without a volume, such as a
    // direct Render, culls nothing.
    pass.SetCullingVolume(volume);
    pass.Render(device, camera, flags);
    pass.SetCullingVolume(nullptr);
}

// The same for the given renderables in their given order.
void RenderListCulled(RenderPass& pass, D3DClass& device, const std::vector<Renderable*>& renderables, Camera* camera,
                      RenderFlag flags, const CullingVolume* volume)
{
    pass.SetCullingVolume(volume);
    pass.RenderList(device, renderables.data(), renderables.size(), camera, flags);
    pass.SetCullingVolume(nullptr);
}

// The renderables in mesh order, each mesh's in list order: consecutive draws share their vertex
// and index buffers, whose change costs far more per draw under Wine than the draw itself.
void GroupByMesh(const std::vector<Renderable*>& renderables, std::vector<Renderable*>& grouped)
{
    // stable_sort keeps each mesh's renderables in their list order. std::less gives a total order
    // over pointers, which the plain < operator does not guarantee. Null renderables group under a
    // null mesh.
    auto mesh = [](const Renderable* renderable) { return renderable ? renderable->GetGeometry() : nullptr; };
    grouped.assign(renderables.begin(), renderables.end());
    std::stable_sort(grouped.begin(), grouped.end(), [&mesh](const Renderable* a, const Renderable* b)
                     { return std::less<const Geometry*>()(mesh(a), mesh(b)); });
}

// Without blending and without a sorting flag the depth test decides what is seen, whatever the
// order of the draws (only surfaces at exactly the same depth could come out differently).
bool DrawsOpaque(const RenderPass& pass, RenderFlag flags)
{
    // A sorting flag means the order matters, so the pass is not regrouped.
    if (HasAnyFlag(flags, RenderFlag::RenderSortedBTF | RenderFlag::RenderSortedFTB))
        return false;
    ID3D11BlendState** state = pass.GetBlendState();
    // A missing blend state counts as opaque, and so does a state in which no target has blending
    // on.
    if (!state || !*state)
        return true;
    D3D11_BLEND_DESC desc;
    (*state)->GetDesc(&desc);
    for (const D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
        if (target.BlendEnable)
            return false;
    return true;
}

// What the camera's current eye sees, mirrored while it reflects: its view times its projection,
// as the matrix buffer gives them to the shaders.
CullingVolume CameraVolume(Camera& camera)
{
    // Render calls this again after SetReflecting(true), and the same call then yields the
    // mirrored volume.
    return CullingVolume::FromViewProjection(XMMatrixMultiply(camera.GetViewMatrix(), camera.GetProjectionMatrix()));
}
}   // namespace

// Out-of-class definition of the static constexpr array, which is required before C++17 when the
// array is odr-used, as the range loops here do.
constexpr uint32_t RenderPassManager::kBuckets[7];

D3D11_SAMPLER_DESC RenderPassManager::CopySamplerDesc()
{
    return DescribeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_BORDER, D3D11_COMPARISON_NEVER, 1);
}

RenderPassManager::RenderPassManager(D3DClass* device) : m_device(device)
{
    m_mainRenderTarget = device ? device->GetMainRenderTarget() : nullptr;
    m_mainDepth = device ? device->GetMainDepth() : nullptr;

    // The first renderable of the program: it also creates "GOMatrixBuffer" and its companions.
    BufferContainer* blendingBuffers = BufferContainerManager::Instance()->Get(L"BackbufferBlending");
    Material* blendingMaterial = MaterialManager::Instance()->Get(L"BackbufferBlending");
    // The copy pass draws this renderable in Present, copying the camera's colour target to the
    // back buffer.
    m_blendingRenderable = new Renderable(blendingMaterial, new FullScreenQuad(), blendingBuffers, {});

    // operator[] default-constructs an empty list for each bucket, so later lookups through
    // operator[] find an existing entry rather than inserting one.
    for (uint32_t bucket : kBuckets)
        m_buckets[int32_t(bucket)];

    // The copy pass must exist before the sampler and the blending renderable are attached to it
    // below.
    CreateDefaultRenderPass();
    CreateCopyToBackbufferPass();

    m_copySampler = device ? device->GetSamplerState(CopySamplerDesc(), -1) : nullptr;
    blendingMaterial->AddSampler(m_copySampler);
    if (m_copyPass)
        m_copyPass->AddRenderable(m_blendingRenderable);

    CreateRenderPass(
        Configuration::GetComplexType<RenderPassInit>("PrimitivesRenderpass.PrimitivesRenderpass", RenderPassInit()));
    // This must follow the blending renderable's creation, which made the matrix buffer that the
    // particle rendering container looks up.
    CreateParticleBuffers();
}

RenderPassManager::~RenderPassManager()
{
    // The reflection objects' shared passes die with the other passes.
    ReflectionObject::ForgetSharedPasses(this);
    // The manager owns the passes. Deleting each one also removes it from the live list that
    // ForgetRenderable walks.
    for (RenderPass* pass : m_passes)
        delete pass;
    m_passes.clear();
    m_passesByName.clear();
    m_bucketedPasses.clear();
    m_bucketedPassesByName.clear();
    m_buckets.clear();
}

void RenderPassManager::CreateDefaultRenderPass()
{
    RenderPassInit description;
    description.ShaderInit.ShaderMask = ShaderType::VertexShader | ShaderType::PixelShader;
    description.ShaderInit.VertexShader.IsCompiled = true;
    description.ShaderInit.VertexShader.Filename = Configuration::GetWString("Gameobjects.Render.vsPath", L"");
    description.ShaderInit.PixelShader.IsCompiled = true;
    description.ShaderInit.PixelShader.Filename = Configuration::GetWString("Gameobjects.Render.psPath", L"");
    description.UniqueName = L"DefaultRenderPass";
    description.AutoAssign = true;
    // Registered in both the normal and the shadow buckets, so the same draw list is drawn for the
    // camera and again as shadow casters.
    description.RenderPassBucket = RenderPassBucket::NormalRender | RenderPassBucket::ShadowRender;
    description.RenderCallFlags = ClearRenderCallFlags();
    m_defaultPass = CreateRenderPass(description);
    m_defaultPass->SetStencilRef(0);
    // Ordinary objects outside the camera's view or a shadow cascade are not drawn there.
    if (m_defaultPass)
        m_defaultPass->EnableBoundsCulling(true);
}

RenderPassInit RenderPassManager::CopyPassDescription(const std::wstring& name)
{
    RenderPassInit description;
    description.UniqueName = name;
    description.ShaderInit.ShaderMask = ShaderType::VertexShader | ShaderType::PixelShader;
    description.ShaderInit.VertexShader.Filename = L"vsGenerateFullScreenQuad";
    description.ShaderInit.PixelShader.Filename = L"psCopySRVToRTV";
    description.RasterizerDesc = NoCullingRasterizerDesc();
    // Every member zero: no depth test, no depth writes, no stencil (made valid by the pass).
    description.DepthStencilDesc = ZeroDepthStencilDesc();
    description.BlendDesc = SetDefaultBlendDesc();
    // Present renders this pass directly through m_copyPass.
    description.RenderPassBucket = RenderPassBucket::NoAutoRender;
    description.RenderCallFlags = ClearRenderCallFlags();
    return description;
}

void RenderPassManager::CreateCopyToBackbufferPass()
{
    m_copyPass = CreateRenderPass(CopyPassDescription(L"CopyToBackbuffer"));
}

void RenderPassManager::CreateParticleBuffers()
{
    // Without a device, no particle buffers or particle passes are created.
    if (!m_device)
        return;
    ID3D11Buffer** updateBuffer =
        m_device->CreateConstantBuffer(L"ParticleSystemUpdateCB", DynamicConstantBufferDesc(kParticleUpdateBufferBytes));
    BufferContainerManager::Instance()
        ->Get(L"ParticleSystemUpdateCBContainer")
        ->AddConstantBuffer(kComputeStage, updateBuffer);

    ID3D11Buffer** renderingBuffer = m_device->CreateConstantBuffer(
        L"ParticleSystemRenderingCB", DynamicConstantBufferDesc(kParticleRenderingBufferBytes));
    BufferContainer* rendering = BufferContainerManager::Instance()->Get(L"ParticleSystemRenderingCBContainer");
    // The matrix buffer is added first and the particle rendering buffer second, both for the same
    // stages.
    rendering->AddConstantBuffer(kParticleRenderStages, m_device->FindConstantBuffer(kMatrixBufferName));
    rendering->AddConstantBuffer(kParticleRenderStages, renderingBuffer);

    MaterialManager::Instance()->Get(L"ParticleSystemDefault");
    // Each particle pass's description comes from configuration, with a default RenderPassInit as
    // the fallback.
    for (const char* key :
         {"ParticleSystem.Update", "ParticleSystem.Reset", "ParticleSystem.Render", "ParticleSystem.Merge"})
        CreateRenderPass(Configuration::GetComplexType<RenderPassInit>(key, RenderPassInit()));
}

RenderPass* RenderPassManager::CreateRenderPass(const RenderPassInit& description)
{
    RenderPass* pass = new RenderPass();
    // The pass is registered whatever Init returns. Per the class's rules, a pass whose shaders
    // failed then draws nothing.
    pass->Init(description);
    RegisterRenderPass(pass, description.UniqueName, uint32_t(description.RenderPassBucket),
                       description.RenderCallFlags);
    return pass;
}

void RenderPassManager::RegisterRenderPass(RenderPass* pass, const std::wstring& name, uint32_t bucketBits,
                                           const RenderCallFlags& flags)
{
    m_passes.push_back(pass);
    m_passesByName.emplace(name, pass);
    // With zero bucket bits a pass can be reached by name only: no phase runs it and AutoAssign
    // never fills it.
    if (bucketBits == 0)
        return;
    m_bucketedPasses.push_back(pass);
    m_bucketedPassesByName.emplace(name, pass);
    for (uint32_t bucket : kBuckets)
    {
        // With both kNormalRender and kShadowRender set, the pass joins both lists, each entry
        // with its own flag word.
        if (bucketBits & bucket)
            m_buckets[int32_t(bucket)].push_back({pass, WordForBucket(flags, bucket)});
    }
}

RenderPass* RenderPassManager::GetRenderPass(const std::wstring& name) const
{
    auto found = m_passesByName.find(name);
    if (found == m_passesByName.end())
    {
        // GetRenderPass logs a warning for a missing name, while FindRenderPass returns null
        // silently.
        Debug::LogError(L"No render pass registered with the name " + name, LogLevel::Warning);
        return nullptr;
    }
    return found->second;
}

RenderPass* RenderPassManager::FindRenderPass(const std::wstring& name) const
{
    auto found = m_passesByName.find(name);
    return found == m_passesByName.end() ? nullptr : found->second;
}

const std::vector<RenderPassManager::BucketEntry>& RenderPassManager::GetBucket(uint32_t bucket) const
{
    // The static empty list lets an unknown bucket return a reference without inserting into the
    // map.
    static const std::vector<BucketEntry> kEmpty;
    auto found = m_buckets.find(int32_t(bucket));
    return found == m_buckets.end() ? kEmpty : found->second;
}

void RenderPassManager::ClearAutoAssignedLists()
{
    // Only bucketed auto-assign passes are emptied, so hand-fed lists survive from frame to frame.
    for (RenderPass* pass : m_bucketedPasses)
    {
        if (pass->IsAutoAssign())
            pass->ClearRenderables();
    }
}

void RenderPassManager::AutoAssign(Renderable* renderable)
{
    // Destroyed and hidden renderables are not added, so the rebuilt lists hold only what was
    // visible at assignment time.
    if (!renderable || renderable->IsDestroyed() || !renderable->IsVisible())
        return;
    for (const std::wstring& name : renderable->GetRenderPassNames())
    {
        auto found = m_bucketedPassesByName.find(name);
        // Names of unbucketed passes, or of passes with auto-assign off, are ignored.
        if (found != m_bucketedPassesByName.end() && found->second->IsAutoAssign())
            found->second->AddRenderable(renderable);
    }
}

void RenderPassManager::RemoveReflectionObject(const ReflectionObject* object)
{
    m_reflectionObjects.erase(std::remove(m_reflectionObjects.begin(), m_reflectionObjects.end(), object),
                              m_reflectionObjects.end());
}

void RenderPassManager::ReloadShaders()
{
    Debug::Log("Shader reloaded.");
    // Each pass recreates its shaders from its stored description. A failure stays with that pass
    // and does not stop the loop.
    for (RenderPass* pass : m_passes)
        pass->ReloadShaders();
}

// ---- Frame phases ----

void RenderPassManager::RunBucket(uint32_t bucket, const wchar_t* eventName, Camera* camera,
                                  const CullingVolume* volume)
{
    // Each bucket starts with no shader resources bound, so textures that earlier phases read can
    // now be bound as targets.
    m_device->UnbindAllShaderResources();
    m_device->BeginEvent(eventName);
    FrameProfiler* profiler = FrameProfiler::Active();
    // operator[] finds the entry the constructor created for each of kBuckets.
    const std::vector<BucketEntry>& entries = m_buckets[int32_t(bucket)];
    for (size_t p = 0; p < entries.size(); ++p)
    {
        // Each pass is a phase of its own in a frame profile.
        if (profiler)
            BeginPassScope(*profiler, *entries[p].pass, m_device->GetMainViewport());
        // Only the normal bucket uses the mesh-grouped lists that GroupOpaqueByMesh prepares.
        if (bucket == kNormalRender)
            RenderNormalPass(p, camera, entries[p].flags, volume);
        else
            RenderCulled(*entries[p].pass, *m_device, camera, entries[p].flags, volume);
        if (profiler)
            profiler->EndScope();
    }
    m_device->EndEvent();
}

void RenderPassManager::PreRender(Camera* camera)
{
    RunBucket(kPreRender, L"PreRender", camera);
}

void RenderPassManager::PostRender(Camera* camera)
{
    RunBucket(kPostRender, L"PostRender", camera);
}

void RenderPassManager::TransparentRender(Camera* camera)
{
    RunBucket(kTransparentRender, L"TransparentRender", camera);
}

void RenderPassManager::RefreshMatrixBuffer(Camera* camera, const std::vector<ILight*>& lights)
{
    // Lights after the first do not affect the matrix buffer.
    if (!lights.empty())
        UpdateMatrixBufferWithLight(camera, lights.front());
    else
        UpdateMatrixBuffer(camera);
}

void RenderPassManager::Render(Camera* camera, const std::vector<ILight*>& lights)
{
    // The view volume is built while the camera is not reflecting.
    const CullingVolume view = CameraVolume(*camera);
    // Grouping is redone on every call, before the normal bucket draws, and the reflection loop
    // below reuses the same lists.
    GroupOpaqueByMesh();
    RunBucket(kNormalRender, L"Render", camera, &view);
    if (!m_reflectionsEnabled)
    {
        // The later phases see the same matrix values as with reflections.
        RefreshMatrixBuffer(camera, lights);
        return;
    }

    m_device->BeginEvent(L"RenderReflect");
    // Reflecting changes the camera's view, so the matrix buffer and the culling volume are
    // rebuilt from it before the mirrored draws.
    camera->SetReflecting(true);
    RefreshMatrixBuffer(camera, lights);
    const CullingVolume mirrored = CameraVolume(*camera);
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (ReflectionObject* object : m_reflectionObjects)
    {
        Texture* target = object->GetRenderTarget();
        if (!target)
            continue;
        // Each reflection target starts at all zeros before the normal passes draw into it.
        m_device->ClearRenderTarget(*target, transparent);
        m_device->SetRenderTarget(*target);
        // The mirrored scene covers a camera-sized target.
        if (FrameProfiler* profiler = FrameProfiler::Active())
            profiler->AddPixels(ViewportPixels(m_device->GetMainViewport()));
        const std::vector<BucketEntry>& normal = m_buckets[int32_t(kNormalRender)];
        for (size_t p = 0; p < normal.size(); ++p)
            RenderNormalPass(p, camera, normal[p].flags | RenderFlag::NoBindRenderTarget, &mirrored);
        // When the object has a second texture, the finished reflection is copied into it.
        if (Texture* copy = object->GetReflexTexture())
            m_device->CopyResource(*copy, *target);
    }
    // Reflection is turned off and the buffer is rewritten, so later phases see the unmirrored
    // camera.
    camera->SetReflecting(false);
    RefreshMatrixBuffer(camera, lights);
    m_device->EndEvent();
}

void RenderPassManager::RenderReflectiveFloor(Camera* camera)
{
    // The shared passes belong to ReflectionObject and may be null; each use checks for that.
    RenderPass* surfacePass = ReflectionObject::GetSurfacePass();
    if (!m_reflectionsEnabled)
    {
        // The surfaces alone, drawn onto the camera's own targets.
        m_device->BeginEvent(L"DrawUnreflected");
        for (ReflectionObject* object : m_reflectionObjects)
        {
            const std::vector<Renderable*>& surfaces = object->GetSurfaces();
            if (surfacePass)
                surfacePass->RenderList(*m_device, surfaces.data(), surfaces.size(), camera, RenderFlag::NoFlags);
        }
        m_device->EndEvent();
        return;
    }

    m_device->BeginEvent(L"ReflectiveFloor");
    RenderPass* compositePass = ReflectionObject::GetCompositePass();
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The eye's depth target is bound alongside each reflection target, so the surfaces are
    // depth-tested against the scene already drawn.
    Texture* eyeDepth = camera->GetCurrentDepthTarget();
    for (ReflectionObject* object : m_reflectionObjects)
    {
        Texture* target = object->GetRenderTarget();
        // Without a reflection target or an eye depth target, the object is skipped entirely, its
        // surfaces included.
        if (!target || !eyeDepth)
            continue;
        m_device->ClearRenderTarget(*target, transparent);
        m_device->SetRenderTargets(*target, *eyeDepth);
        const std::vector<Renderable*>& surfaces = object->GetSurfaces();
        if (surfacePass)
            surfacePass->RenderList(*m_device, surfaces.data(), surfaces.size(), camera,
                                    RenderFlag::NoBindRenderTarget);
        // Targets are unbound before the composite pass runs, so textures just drawn into are no
        // longer bound as outputs.
        m_device->UnbindRenderTargets();
        if (compositePass)
            compositePass->Render(*m_device, camera, RenderFlag::NoFlags);
        // The surfaces and the full-screen composite.
        if (FrameProfiler* profiler = FrameProfiler::Active())
            profiler->AddPixels(2.0 * ViewportPixels(m_device->GetMainViewport()));
    }
    m_device->EndEvent();
}

void RenderPassManager::RenderShadowmaps(const std::vector<ILight*>& lights, Camera* camera)
{
    // With shadows disabled, the whole phase is skipped, including the restore of the main targets
    // below.
    if (!Configuration::GetBool("Shadow.Enable", false))
        return;
    m_device->BeginEvent(L"RenderShadowmaps");
    const XMFLOAT3 cameraPosition = camera->GetWorldPosition();
    for (ILight* baseLight : lights)
    {
        // Lights that are not cascade lights, or that have no shadow map, are skipped.
        auto* light = dynamic_cast<CascadeLightSource*>(baseLight);
        if (!light || !light->GetShadowMap())
            continue;
        // The shadow map must not stay bound for reading while it is drawn into.
        m_device->UnbindPixelShaderResources();
        light->ApplyShadowStates();
        const std::vector<ID3D11DepthStencilView**>& views = light->GetShadowMap()->GetDepthStencilViews();
        const int cascadeCount = light->GetCascadeCount();
        // Edge of the map the lit surfaces sample, in texels.
        CascadeCoverage coverage(light->GetCascades(), light->GetLightOrientation(),
                                 light->GetShadowMap()->GetDesc().Width, light->GetFirstCascadeReadElsewhere());
        // Receivers are collected once per light, before any of its cascades is drawn.
        if (m_skipCoveredCascades)
            CollectShadowReceivers(coverage);
        const std::vector<BucketEntry>& shadowPasses = m_buckets[int32_t(kShadowRender)];
        // Caster lists are grouped once per light and reused for every cascade.
        GroupCastersByMesh(shadowPasses);
        for (size_t i = 0; i < views.size() && cascadeCount > 0; ++i)
        {
            // Extra depth views repeat the last cascade. With 4 views and 3 cascades, cascade 2 is
            // drawn into both view 2 and view 3.
            const int cascade = int(i) < cascadeCount ? int(i) : cascadeCount - 1;
            // Depth is cleared to 0, which fits the rule in GroupCastersByMesh that a depth-only
            // draw keeps the greatest depth.
            m_device->ClearDepthStencil(views[i], D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f);
            m_device->SetDepthStencilOnly(views[i]);
            XMFLOAT4X4 cascadeMatrix;
            XMStoreFloat4x4(&cascadeMatrix, light->GetCascadeMatrix(cascade));
            // The matrix buffer now holds the cascade's view-projection in place of the camera's
            // matrices.
            UpdateShadowMatrixBuffer(cameraPosition, cascadeMatrix);
            Camera* cascadeCamera = light->GetCascadeCamera(cascade);
            CullingVolume volume = CullingVolume::FromViewProjection(XMLoadFloat4x4(&cascadeMatrix));
            // A slice past the cascade count repeats the last cascade's content in full.
            if (m_skipCoveredCascades && int(i) < cascadeCount)
                volume.SetCascadeCoverage(&coverage, cascade);
            // Each shadow pass draws its grouped caster list rather than its own list, with flags
            // that keep the light's states and the depth view alone.
            for (size_t p = 0; p < shadowPasses.size(); ++p)
                RenderListCulled(*shadowPasses[p].pass, *m_device, m_shadowCasters[p], cascadeCamera,
                                 shadowPasses[p].flags | kShadowCascadeFlags, &volume);
        }
    }
    // Afterwards the main colour and depth targets and the main viewport are restored for the
    // phases that follow.
    if (m_mainRenderTarget && m_mainDepth)
        m_device->SetRenderTargets(*m_mainRenderTarget, *m_mainDepth);
    m_device->SetViewport(m_device->GetMainViewport());
    m_device->EndEvent();
}

void RenderPassManager::GroupCastersByMesh(const std::vector<BucketEntry>& shadowPasses)
{
    // A depth-only draw keeps the greatest depth whatever the order, so the casters are drawn mesh
    // by mesh (an enemy's eleven body parts are eleven meshes, each shared by every enemy).
    m_shadowCasters.resize(shadowPasses.size());
    for (size_t p = 0; p < shadowPasses.size(); ++p)
        GroupByMesh(shadowPasses[p].pass->GetRenderables(), m_shadowCasters[p]);
}

void RenderPassManager::GroupOpaqueByMesh()
{
    const std::vector<BucketEntry>& passes = m_buckets[int32_t(kNormalRender)];
    // Sized and indexed like the normal bucket, so list p belongs to the pass at position p.
    m_opaqueLists.resize(passes.size());
    for (size_t p = 0; p < passes.size(); ++p)
    {
        if (DrawsOpaque(*passes[p].pass, passes[p].flags))
            GroupByMesh(passes[p].pass->GetRenderables(), m_opaqueLists[p]);
        else
            m_opaqueLists[p].clear();
    }
}

void RenderPassManager::RenderNormalPass(size_t index, Camera* camera, RenderFlag flags, const CullingVolume* volume)
{
    // An empty grouped list draws the pass from its own list: an opaque pass with nothing to draw
    // does the same either way.
    RenderPass& pass = *m_buckets[int32_t(kNormalRender)][index].pass;
    if (index < m_opaqueLists.size() && !m_opaqueLists[index].empty())
        RenderListCulled(pass, *m_device, m_opaqueLists[index], camera, flags, volume);
    else
        RenderCulled(pass, *m_device, camera, flags, volume);
}

void RenderPassManager::CollectShadowReceivers(CascadeCoverage& coverage) const
{
    auto add = [&coverage](Renderable* renderable)
    {
        XMFLOAT3 low, high;
        // Without geometry nothing is drawn.
        if (!renderable || !renderable->HasGeometry())
            return;
        // A receiver without a world box is recorded as unknown rather than left out.
        if (renderable->GetWorldBox(low, high))
            coverage.AddReceiver(low, high);
        else
            coverage.AddUnknownReceiver();
    };
    // Only passes whose pixel shaders read the shadow map contribute receivers, and every
    // renderable in their lists counts.
    for (const RenderPass* pass : m_passes)
    {
        if (!pass->ReadsShadowMap())
            continue;
        for (Renderable* renderable : pass->GetRenderables())
            add(renderable);
    }
    // Drawn by the surface pass from their own list in the reflective-floor phase.
    const RenderPass* surfacePass = ReflectionObject::GetSurfacePass();
    // A surface pass that does not read the shadow map contributes no receivers. When there is no
    // surface pass at all, the surfaces are still added.
    if (surfacePass && !surfacePass->ReadsShadowMap())
        return;
    for (const ReflectionObject* object : m_reflectionObjects)
    {
        for (Renderable* surface : object->GetSurfaces())
            add(surface);
    }
}

void RenderPassManager::WriteMatrixBuffer(Camera* camera, const XMFLOAT4X4* lightMatrix)
{
    ID3D11Buffer** buffer = m_device->FindConstantBuffer(kMatrixBufferName);
    // WRITE_DISCARD hands out fresh memory. The memset zeroes every field not written below, such
    // as LightOrientation when there is no light.
    auto* data = static_cast<MatrixBuffer*>(m_device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD));
    if (!data)
        return;
    std::memset(static_cast<void*>(data), 0, sizeof(MatrixBuffer));
    const XMFLOAT3 position = camera->GetWorldPosition();
    const XMMATRIX view = camera->GetViewMatrix();
    const XMMATRIX projection = camera->GetProjectionMatrix();
    const XMMATRIX viewProjection = XMMatrixMultiply(view, projection);
    StoreTransposed(data->ViewProjection, viewProjection);
    // The inverse maps clip-space positions back to world space.
    StoreTransposed(data->InverseViewProjection, XMMatrixInverse(nullptr, viewProjection));
    StoreTransposed(data->View, view);
    StoreTransposed(data->Projection, projection);
    if (lightMatrix)
        data->LightOrientation = *lightMatrix;
    // Eye 0's view, unmirrored, without translation: screen positions to view directions.
    XMMATRIX rotationOnly = camera->GetViewMatrix(0);
    rotationOnly.r[3] = XMVectorSet(0.0f, 0.0f, 0.0f, XMVectorGetW(rotationOnly.r[3]));
    StoreTransposed(data->InverseRotationViewProjection,
                    XMMatrixInverse(nullptr, XMMatrixMultiply(rotationOnly, projection)));
    data->CameraPosition = position;
    data->CameraRight = camera->GetRight();
    data->CameraUp = camera->GetUp();
    m_device->UnmapConstantBuffer(buffer);
}

void RenderPassManager::UpdateMatrixBuffer(Camera* camera)
{
    WriteMatrixBuffer(camera, nullptr);
}

void RenderPassManager::UpdateMatrixBufferWithLight(Camera* camera, ILight* light)
{
    auto* cascadeLight = dynamic_cast<CascadeLightSource*>(light);
    if (!cascadeLight)
    {
        WriteMatrixBuffer(camera, nullptr);
        return;
    }
    // The orientation is copied into a local so that its address can be passed.
    const XMFLOAT4X4 orientation = cascadeLight->GetLightOrientation();
    WriteMatrixBuffer(camera, &orientation);
}

void RenderPassManager::UpdateShadowMatrixBuffer(const XMFLOAT3& cameraPosition, const XMFLOAT4X4& cascadeMatrix)
{
    ID3D11Buffer** buffer = m_device->FindConstantBuffer(kMatrixBufferName);
    auto* data = static_cast<MatrixBuffer*>(m_device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD));
    if (!data)
        return;
    // Zeroed, so the view, projection and camera direction fields stay zero during cascade draws.
    std::memset(static_cast<void*>(data), 0, sizeof(MatrixBuffer));
    const XMMATRIX matrix = XMLoadFloat4x4(&cascadeMatrix);
    StoreTransposed(data->ViewProjection, matrix);
    StoreTransposed(data->InverseViewProjection, XMMatrixInverse(nullptr, matrix));
    data->CameraPosition = cameraPosition;
    m_device->UnmapConstantBuffer(buffer);
}

void RenderPassManager::Present(Camera* camera, bool copyToBackBuffer)
{
    FrameProfiler::Scope scope(L"Present");
    if (copyToBackBuffer && m_copyPass && camera)
    {
        m_device->SetBackBufferTarget();
        // The camera's colour target is bound at slot 0. kCopyToBackBufferFlags skips material
        // textures, so they do not replace it.
        m_device->SetPixelShaderResource(camera->GetCurrentRenderTarget(), 0);
        m_copyPass->Render(*m_device, camera, kCopyToBackBufferFlags);
    }
    // Presents even when no copy took place.
    m_device->Present();
}

void RenderPassManager::ClearCameraTarget(Camera* camera)
{
    if (!camera)
        return;
    if (Texture* target = camera->GetCurrentRenderTarget())
        m_device->ClearRenderTarget(*target, &camera->GetClearColor().x);
    if (Texture* depth = camera->GetCurrentDepthTarget())
        m_device->ClearDepthStencil(*depth, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
}

void RenderPassManager::SetUpParticleRendering(Camera* camera)
{
    RenderPass* particles = GetRenderPass(L"ParticleSystemRender");
    RenderPass* merge = GetRenderPass(L"ParticleSystemMerge");
    // Both particle passes and a camera are required. GetRenderPass has already logged a warning
    // for any pass that is missing.
    if (!particles || !merge || !camera)
    {
        Debug::LogError("Particle rendering is not set up: its render passes are missing", LogLevel::Warning);
        return;
    }
    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(UINT(camera->GetWidth()), UINT(camera->GetHeight()), DXGI_FORMAT_R16G16B16A16_FLOAT,
                      D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    const D3D11_VIEWPORT viewport{0.0f, 0.0f, camera->GetWidth(), camera->GetHeight(), 0.0f, 1.0f};
    Texture* accumulation = CreateTargetTexture(*m_device, desc, L"ParticleSystemsAccumRendertarget", viewport);
    Texture* revealage = CreateTargetTexture(*m_device, desc, L"ParticleSystemsRevealageRendertarget", viewport);
    // If either target fails, both passes are left unchanged, though a target created first stays
    // in the texture manager.
    if (!accumulation || !revealage)
        return;
    particles->AddRenderTarget(accumulation, viewport);
    particles->AddRenderTarget(revealage, viewport);
    // Target 0 clears to zeros and target 1 to ones, matching the immediate clears below, so both
    // targets are ready before the pass first clears them.
    particles->SetTargetClearColor(XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f), 0);
    particles->SetTargetClearColor(XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f), 1);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_device->ClearRenderTarget(*accumulation, zero);
    m_device->ClearRenderTarget(*revealage, one);

    Material* mergeMaterial = MaterialManager::Instance()->Get(L"ParticleSystemsMerge");
    mergeMaterial->SetTextures(16, {accumulation, revealage});
    mergeMaterial->AddSampler(m_device->GetSamplerState(CopySamplerDesc(), -1));
    BufferContainer* mergeBuffers = BufferContainerManager::Instance()->Get(L"ParticleSystemsMerge");
    // Calling this again appends further targets and another merge renderable rather than
    // replacing the earlier ones.
    merge->AddRenderable(new Renderable(mergeMaterial, new FullScreenQuad(), mergeBuffers, {}));
}

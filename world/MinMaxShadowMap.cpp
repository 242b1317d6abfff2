/*
 * Builds the min/max tree through three passes made from one description. The initialize and level
 * passes each draw this renderable, and the post-render pass "Build1DMinMaxComponent" draws
 * nothing itself. Its callback, Build1DMinMax, renders the other two directly, level by level,
 * with render targets, viewports, inputs and constants set by hand. Textures are made for each
 * cascade in range at construction, sized to the shadow-map resolution.
 */
#include "world/MinMaxShadowMap.h"

#include <algorithm>
#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FrameProfiler.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/CascadeLightSource.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceUVDirAndOrigin.h"

using namespace Scattering;

MinMaxShadowMap::MinMaxShadowMap(ILight* light, SliceUVDirAndOrigin* slices, uint32_t firstCascade,
                                 uint32_t lastCascade, bool rowsFlag, uint32_t minMaxResolution)
    : Renderable(MaterialManager::Instance()->Get(L"MinMaxShadowMap"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {}),
      Component<ILight>(light), rowsFlag(rowsFlag), firstCascade(int32_t(firstCascade)),
      lastCascade(int32_t(lastCascade)), minMaxResolution(minMaxResolution), slices(slices)
{
    SetInputs(GetMaterial(), {});
    RenderPassInit description =
        Description(kInitializePassName, "InitializeMinMaxShadowMap", false, RenderFlag::NoFlags, StencilUse::Off);
    initializePass = CreatePass(description, L"MinMaxShadowMap");
    if (initializePass)
        initializePass->AddRenderable(this);
    // The description is reused, so the level pass differs from the initialize pass only in name
    // and pixel shader.
    description.UniqueName = kLevelPassName;
    description.ShaderInit.PixelShader.Filename = BuiltPixelShader("ComputeMinMaxShadowMapLevel");
    description.ShaderInit.PixelShader.EntryPoint = "ComputeMinMaxShadowMapLevel";
    levelPass = CreatePass(description, L"MinMaxShadowMap");
    if (levelPass)
        levelPass->AddRenderable(this);

    CascadeLightSource* cascaded = Light();
    shadowMapResolution = cascaded ? cascaded->GetResolution() : 0;
    const bool use32Bit = Configuration::GetBool("ALS.Use32Bit", false);
    const int32_t cascades = cascaded ? cascaded->GetCascadeCount() : 0;
    // For example, with 4 cascades and firstCascade 1, rows = 3 × kEpipolarSlices. It never drops
    // below one slice set.
    const uint32_t rows = kEpipolarSlices * uint32_t(std::max(cascades - this->firstCascade, 1));
    // The vectors are indexed by cascade number, so entries below firstCascade stay null.
    minMax0.assign(size_t(std::max(this->lastCascade + 1, 0)), nullptr);
    minMax1.assign(minMax0.size(), nullptr);
    // With no cascaded light the resolution is 0, so no texture is made and Build1DMinMax skips
    // every cascade.
    for (int32_t c = std::max(this->firstCascade, 0); c <= this->lastCascade && shadowMapResolution > 0; ++c)
    {
        const D3D11_TEXTURE2D_DESC desc =
            TextureDesc(shadowMapResolution, rows, use32Bit ? DXGI_FORMAT_R32G32_FLOAT : DXGI_FORMAT_R16G16_UNORM,
                        D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
        minMax0[size_t(c)] = Texture::Create(desc, L"1DMinMaxShadowMapComponent0_" + std::to_wstring(c));
        minMax1[size_t(c)] = Texture::Create(desc, L"1DMinMaxShadowMapComponent1_" + std::to_wstring(c));
    }

    // The build pass is created last, as a post-render, auto-assigned pass with no renderable; its
    // work is done in the callback.
    description.UniqueName = kBuildPassName;
    description.RenderPassBucket = RenderPassBucket::PostRender;
    description.AutoAssign = true;
    buildPass = CreatePass(description, L"MinMaxShadowMap");
    if (buildPass)
        buildPass->SetRenderCallback([this](RenderPass&, Camera*) { Build1DMinMax(); });
}

MinMaxShadowMap::~MinMaxShadowMap()
{
    viewports.clear();
    minMax0.clear();
    minMax1.clear();
    LeavePass(buildPass, this);
    LeavePass(initializePass, this);
    LeavePass(levelPass, this);
}

CascadeLightSource* MinMaxShadowMap::Light() const
{
    return dynamic_cast<CascadeLightSource*>(GetOwner());
}

Texture* MinMaxShadowMap::GetMinMaxTexture(uint32_t index, uint32_t cascade) const
{
    const std::vector<Texture*>& textures = index == 0 ? minMax0 : minMax1;
    return cascade < textures.size() ? textures[cascade] : nullptr;
}

const D3D11_VIEWPORT& MinMaxShadowMap::LevelViewport(uint32_t width, uint32_t destinationX, uint32_t rows)
{
    // The cache is keyed by width only: a later call with the same width returns the first
    // viewport, whatever destinationX or rows it passes.
    auto found = viewports.find(width);
    if (found == viewports.end())
        found = viewports.emplace(width, PassViewport(float(destinationX), 0.0f, float(width), float(rows))).first;
    return found->second;
}

void MinMaxShadowMap::Build1DMinMax()
{
    D3DClass* device = Application::GetD3DClass();
    CascadeLightSource* light = Light();
    if (!device || !light || !initializePass || !levelPass || firstCascade < 0)
        return;
    ID3D11Buffer** misc = device->FindConstantBuffer(L"LightScatterinMiscDynamic");
    BufferContainer* shared = GetBufferContainer();
    const std::vector<ID3D11Buffer**> buffers =
        shared ? shared->GetConstantBuffers(Material::PixelStage) : std::vector<ID3D11Buffer**>{};
    device->BeginEvent(L"Build1DMinMax");
    // The texture has rows for every cascade from the first on, but the ray march reads only those
    // of the cascades it marches (the range of this component): the others are left undrawn.
    const int32_t rangeEnd = std::min(lastCascade + 1, light->GetCascadeCount());
    // Example: cascades 1 to 2 of 4 give rangeEnd 3 and 2 × kEpipolarSlices rows. With rowsFlag
    // off, one slice set is drawn.
    const uint32_t rows = rowsFlag ? kEpipolarSlices * uint32_t(std::max(rangeEnd - firstCascade, 1)) : kEpipolarSlices;
    uint32_t destinationX = 0;
    uint32_t sourceX = 0;
    uint32_t target = 0;
    const RenderFlag levelFlags =
        RenderFlag::NoBindRenderTarget | RenderFlag::NoBindResources | RenderFlag::NoBindInputLayout;
    for (int32_t c = firstCascade; c <= lastCascade && size_t(c) < minMax0.size(); ++c)
    {
        Texture* textures[2] = {minMax0[size_t(c)], minMax1[size_t(c)]};
        if (!textures[0] || !textures[1])
            continue;
        // Example with a 1024 shadow map and minMaxResolution 8: steps 2, 4 and 8 draw widths 512,
        // 256 and 128 at x = 0, 512 and 768, into textures 0, 1 and 0.
        for (uint32_t step = 2; step <= minMaxResolution; step *= 2)
        {
            device->SetRenderTarget(*textures[target]);
            WriteMiscDynamic(misc, {sourceX, destinationX, 0.0f, float(c)});
            if (!buffers.empty())
                device->SetPixelShaderConstantBuffers(buffers);
            const uint32_t width = shadowMapResolution / step;
            device->SetViewport(LevelViewport(width, destinationX, rows));
            RenderPass* pass = levelPass;
            if (step == 2)
            {
                // The first level reads the shadow map and the slice directions from slot 3 on,
                // through the initialize pass.
                device->SetPixelShaderResources({light->GetShadowMap(), slices ? slices->GetTarget() : nullptr}, 3);
                pass = initializePass;
            }
            else
            {
                // Each later level reads the level below it from the other texture, where that
                // level was written starting at sourceX.
                device->SetPixelShaderResource(textures[1 - target], 1);
            }
            // The flags skip binding target, resources and input layout, because these were set
            // above.
            pass->Render(*device, light->GetCascadeCamera(firstCascade), levelFlags);
            if (FrameProfiler* profiler = FrameProfiler::Active())
                profiler->AddPixels(double(width) * double(rows));
            if (target == 1)
            {
                // Only this level's columns are copied, so the tree in texture 0 gains the level
                // drawn into texture 1.
                const D3D11_BOX box{destinationX, 0, 0, destinationX + width, rows, 1};
                device->CopySubresourceRegion(*textures[0], *textures[1], box, destinationX);
            }
            sourceX = destinationX;
            destinationX += width;
            // A texture cannot be bound as a render target while it is bound as a shader input, so
            // inputs are cleared before the roles swap.
            device->UnbindPixelShaderResources();
            target = 1 - target;
        }
        device->UnbindRenderTargets();
    }
    device->EndEvent();
}

/*
 * Carries out one render pass for one call. Render and RenderList run the optional callback, clear
 * the targets as the flags ask, and bind the input layout, states, targets and shaders once. They
 * then draw each visible renderable, which binds its own constants, material, buffers and
 * geometry; a compute pass runs its dispatches instead. The flag word switches each binding and
 * clear on or off, and DrawRenderable reaches the device through m_drawDevice, which is set just
 * before drawing. A pass whose shaders or states were not created does nothing.
 */
#include "graphics/RenderPass.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Debug.h"
#include "graphics/BufferContainer.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/CullingVolume.h"
#include "graphics/D3DClass.h"
#include "graphics/FrameProfiler.h"
#include "graphics/Geometry.h"
#include "graphics/Material.h"
#include "graphics/ShaderStageBits.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/Renderable.h"

// Drawing a render pass: clearing and binding its targets, states, shaders and resources, drawing
// its renderables in order, and running its compute dispatches.

using namespace ShaderStageBits;

namespace
{
bool Has(RenderFlag flags, RenderFlag bit)
{
    return HasAnyFlag(flags, bit);
}

// Camera clear colour as a float array (a pass without per-target colours clears to it).
void CameraClearColor(Camera* camera, float out[4])
{
    DirectX::XMFLOAT4 colour = camera ? camera->GetClearColor() : DirectX::XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f);
    out[0] = colour.x;
    out[1] = colour.y;
    out[2] = colour.z;
    out[3] = colour.w;
}

const FLOAT kBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
}   // namespace

bool DistanceComparator::operator()(Renderable* a, Renderable* b) const
{
    // Without a pass or a camera every pair compares as equivalent, which is still a valid
    // ordering for std::sort.
    Camera* camera = pass ? pass->GetCurrentCamera() : nullptr;
    if (!camera)
        return false;
    using namespace DirectX;
    // GetWorldPosition brings a dirty world matrix up to date first.
    const XMFLOAT3 cameraPosition = camera->GetWorldPosition();
    const XMVECTOR eye = XMLoadFloat3(&cameraPosition);
    const XMFLOAT3 pa = a->GetWorldPosition();
    const XMFLOAT3 pb = b->GetWorldPosition();
    const float da = XMVectorGetX(XMVector3Length(XMVectorSubtract(XMLoadFloat3(&pa), eye)));
    const float db = XMVectorGetX(XMVector3Length(XMVectorSubtract(XMLoadFloat3(&pb), eye)));
    // fartherFirst gives back-to-front order: at distances 5 and 2, a goes before b. The other
    // comparator reverses this.
    return fartherFirst ? da > db : da < db;
}

void RenderPass::Render(D3DClass& device, Camera* camera, RenderFlag flags)
{
    // The camera is stored before the readiness check, so the comparators and GetCurrentCamera see
    // it even when nothing is drawn.
    m_currentCamera = camera;
    if (!m_shadersCreated || !m_statesCreated)
        return;
    if (IsComputePass())
    {
        RunDispatches(device, m_dispatches, flags);
    }
    else
    {
        // The callback runs before clearing and binding, so targets or renderables it changes take
        // effect in this same call.
        if (m_renderCallback)
            m_renderCallback(*this, camera);
        ClearTargets(device, camera, flags);
        // Targets are still cleared when the list is empty. Binding, drawing and the unbind steps
        // below are all skipped.
        if (m_renderables.empty())
            return;
        Bind(device, camera, flags);
        // Sorting reorders the pass's own list in place, so the order carries into later calls.
        // BTF wins when both flags are set.
        if (Has(flags, RenderFlag::RenderSortedBTF))
            std::sort(m_renderables.begin(), m_renderables.end(), m_backToFront);
        else if (Has(flags, RenderFlag::RenderSortedFTB))
            std::sort(m_renderables.begin(), m_renderables.end(), m_frontToBack);
        // Set before drawing so that DrawRenderable uses this device rather than the
        // application's.
        m_drawDevice = &device;
        DrawEntries(m_renderables.data(), m_renderables.size(), camera, flags);
    }
    if (Has(flags, RenderFlag::UnbindRenderTargetAfter))
        device.UnbindRenderTargets();
    if (Has(flags, RenderFlag::UnbindShaderResourcesAfter))
        device.UnbindAllShaderResources();
}

void RenderPass::RenderList(D3DClass& device, Renderable* const* renderables, size_t count, Camera* camera,
                            RenderFlag flags)
{
    // Leaves the pass's own list untouched and never sorts. Unlike Render, it does not act on
    // UnbindShaderResourcesAfter.
    if (!m_shadersCreated || !m_statesCreated || IsComputePass())
        return;
    if (m_renderCallback)
        m_renderCallback(*this, camera);
    ClearTargets(device, camera, flags);
    if (count == 0)
        return;
    Bind(device, camera, flags);
    m_drawDevice = &device;
    DrawEntries(renderables, count, camera, flags);
    if (Has(flags, RenderFlag::UnbindRenderTargetAfter))
        device.UnbindRenderTargets();
}

void RenderPass::ClearTargets(D3DClass& device, Camera* camera, RenderFlag flags)
{
    if (Has(flags, RenderFlag::ClearRenderTarget))
    {
        float cameraColour[4];
        CameraClearColor(camera, cameraColour);
        for (size_t i = 0; i < m_renderTargets.size(); ++i)
        {
            if (!m_renderTargets[i])
                continue;
            // A per-target colour applies only to an index it covers. Other targets, and all
            // targets when no colour was set, take the camera's colour, or opaque black without a
            // camera.
            if (m_useTargetClearColors && i < m_targetClearColors.size())
                device.ClearRenderTarget(*m_renderTargets[i], &m_targetClearColors[i].x);
            else
                device.ClearRenderTarget(*m_renderTargets[i], cameraColour);
        }
    }
    if (Has(flags, RenderFlag::ClearDepthStencil) && m_depthTarget)
    {
        // Without stored values the clear is issued with no flags and changes nothing.
        device.ClearDepthStencil(*m_depthTarget, m_depthClearSet ? m_depthClearFlags : 0, m_depthClearValue,
                                 m_stencilClearValue);
    }
}

void RenderPass::DrawEntries(Renderable* const* renderables, size_t count, Camera* camera, RenderFlag flags)
{
    for (size_t i = 0; i < count; ++i)
    {
        Renderable* renderable = renderables[i];
        // Null, destroyed and hidden entries are skipped without being removed from the list.
        if (!renderable || renderable->IsDestroyed() || !renderable->IsVisible())
            continue;
        DrawRenderable(renderable, camera, flags);
    }
}

ID3D11RasterizerState** RenderPass::RasterizerState(const Camera* camera, bool wireframe) const
{
    // A reflecting camera turns the winding round, so the mirrored states keep the same faces
    // culled.
    if (camera && camera->IsReflecting())
        return wireframe ? m_mirroredWireframeState : m_mirroredSolidState;
    return wireframe ? m_wireframeState : m_solidState;
}

void RenderPass::BindPipelineStates(D3DClass& device, const Camera* camera)
{
    device.SetRasterizerState(RasterizerState(camera, false));
    device.SetDepthStencilState(m_depthStencilState, m_stencilRef);
    device.SetBlendState(m_blendState, kBlendFactor, 0xffffffff);
}

void RenderPass::Bind(D3DClass& device, Camera* camera, RenderFlag flags)
{
    // With NoBindInputLayout the slot is set to null rather than left as the previous pass set it.
    device.SetInputLayout(Has(flags, RenderFlag::NoBindInputLayout) ? nullptr : m_inputLayout);
    if (!Has(flags, RenderFlag::NoBindPipelineStates))
        BindPipelineStates(device, camera);

    if (!Has(flags, RenderFlag::NoBindRenderTarget))
    {
        // Targets are chosen in this order: the pass's own targets, then the camera's targets when
        // it has both colour and depth, else the back buffer.
        if (!m_renderTargets.empty())
        {
            if (m_depthTarget)
                device.SetRenderTargets(m_renderTargets, *m_depthTarget);
            else
                device.SetRenderTargets(m_renderTargets);
            device.SetViewports(m_viewports);
        }
        else if (camera && camera->HasOwnTargets() && camera->GetCurrentRenderTarget() &&
                 camera->GetCurrentDepthTarget())
        {
            Texture* colour = camera->GetCurrentRenderTarget();
            Texture* depth = camera->GetCurrentDepthTarget();
            // The camera's textures are first unbound as shader inputs, because a resource bound
            // for reading cannot also be bound as an output.
            device.UnbindShaderResource(colour);
            device.UnbindShaderResource(depth);
            device.SetRenderTargets(*colour, *depth);
            device.SetViewport(camera->GetCurrentViewport().GetViewport());
        }
        else
        {
            device.SetBackBufferTarget();
        }
    }
    // Attaching a depth view the pass does not have is skipped.
    if (Has(flags, RenderFlag::BindDepthStencilView) && m_depthTarget)
        device.SetDepthTarget(*m_depthTarget);
    if (Has(flags, RenderFlag::BindCameraDepthStencilView) && camera && camera->GetCurrentDepthTarget())
        device.SetDepthTarget(*camera->GetCurrentDepthTarget());

    ID3D11DeviceContext1* context = device.GetDeviceContext();
    const uint32_t mask = uint32_t(m_shaderDescription.ShaderMask);
    auto use = [&](uint32_t bit, RenderFlag noBind) { return (mask & bit) != 0 && !Has(flags, noBind); };
    // The compute stage is cleared so that a preceding compute pass's shader does not stay bound.
    // Each graphics stage gets its shader only when the mask includes that stage and no NoBind
    // flag excludes it; otherwise it gets null.
    context->CSSetShader(nullptr, nullptr, 0);
    context->VSSetShader(use(kVertexBit, RenderFlag::NoBindVShader) ? m_vertexShader : nullptr, nullptr, 0);
    context->HSSetShader(use(kHullBit, RenderFlag::NoBindHShader) ? m_hullShader : nullptr, nullptr, 0);
    context->DSSetShader(use(kDomainBit, RenderFlag::NoBindDShader) ? m_domainShader : nullptr, nullptr, 0);
    context->GSSetShader(use(kGeometryBit, RenderFlag::NoBindGShader) ? m_geometryShader : nullptr, nullptr, 0);
    context->PSSetShader(use(kPixelBit, RenderFlag::NoBindPShader) ? m_pixelShader : nullptr, nullptr, 0);

    if (m_shaderDescription.UseStreamOutput && !Has(flags, RenderFlag::NoBindStreamOut))
        device.SetStreamOutputTargets(m_streamOutputTargets);
}

void RenderPass::DrawRenderable(Renderable* renderable, Camera* camera, RenderFlag flags)
{
    // Falls back to the application's device when called outside Render or RenderList.
    D3DClass* device = m_drawDevice ? m_drawDevice : Application::GetD3DClass();
    if (m_boundsCulling && m_cullingVolume)
    {
        DirectX::XMFLOAT3 centre;
        float radius = 0.0f;
        // A renderable that cannot report world bounds is never culled here.
        if (renderable->GetWorldBounds(centre, radius) && m_cullingVolume->Excludes(centre, radius))
            return;
    }
    // QueryGeometry can refuse the draw for this camera and flag word.
    if (!Has(flags, RenderFlag::NoVisibilityCheck) && !renderable->QueryGeometry(camera, uint32_t(flags)))
        return;
    // The rasterizer is chosen per renderable, so a wireframe object can differ from the solid
    // state that Bind set.
    if (!Has(flags, RenderFlag::NoBindPipelineStates))
        device->SetRasterizerState(RasterizerState(camera, renderable->IsWireframe()));
    if (!Has(flags, RenderFlag::NoUpdateCB))
        renderable->SetShaderConstants();
    // The stage mask tells the material and the buffer container which shader stages to bind to.
    const uint32_t mask = uint32_t(m_shaderDescription.ShaderMask);
    if (Material* material = renderable->GetMaterial())
    {
        if (!Has(flags, RenderFlag::NoBindResources))
            material->BindTextures(mask);
        if (!Has(flags, RenderFlag::NoBindSampler))
            material->BindSamplers(mask);
    }
    if (BufferContainer* container = renderable->GetBufferContainer())
    {
        if (!Has(flags, RenderFlag::NoBindBuffers))
            container->Bind(mask);
    }
    if (Geometry* geometry = renderable->GetGeometry())
    {
        if (!Has(flags, RenderFlag::NoBindGeometry))
            geometry->Bind();
        // Draws even under NoBindGeometry, using whatever vertex and index buffers are already
        // bound.
        geometry->Draw();
        if (FrameProfiler* profiler = FrameProfiler::Active())
            profiler->CountDraw();
    }
}

void RenderPass::BindShadersAndStates()
{
    // Binds this pass's shaders outside a Render call: hull and domain are cleared, and the states
    // are bound with no camera, so the unmirrored solid rasterizer is used.
    D3DClass* device = Application::GetD3DClass();
    if (!device || !device->GetDeviceContext())
        return;
    ID3D11DeviceContext1* context = device->GetDeviceContext();
    context->VSSetShader(m_vertexShader, nullptr, 0);
    context->HSSetShader(nullptr, nullptr, 0);
    context->DSSetShader(nullptr, nullptr, 0);
    context->GSSetShader(m_geometryShader, nullptr, 0);
    context->PSSetShader(m_pixelShader, nullptr, 0);
    context->CSSetShader(m_computeShader, nullptr, 0);
    BindPipelineStates(*device, nullptr);
}

void RenderPass::RunDispatches(D3DClass& device, const std::vector<ComputeDispatch*>& dispatches, RenderFlag flags)
{
    // Owners hand their own dispatches in: a pass whose compute shader failed runs none of them.
    ID3D11DeviceContext1* context = device.GetDeviceContext();
    if (!context || !m_shadersCreated || !m_computeShader)
        return;
    context->CSSetShader(m_computeShader, nullptr, 0);
    if (!Has(flags, RenderFlag::NoBindPipelineStates))
    {
        device.SetRasterizerState(m_solidState);
        // No depth-stencil and blend state: the record says none is bound, so the next pass binds its own.
        device.SetDepthStencilState(nullptr, 0);
        device.SetBlendState(nullptr, kBlendFactor, 0xffffffff);
    }
    // Dispatches run in list order, and null entries are skipped.
    for (ComputeDispatch* dispatch : dispatches)
    {
        if (dispatch)
            dispatch->Run(device);
    }
    // In a compute pass, UnbindRenderTargetAfter unbinds the compute shader's unordered-access
    // views instead of render targets.
    if (Has(flags, RenderFlag::UnbindRenderTargetAfter))
        device.UnbindComputeShaderUnorderedAccessViews();
}

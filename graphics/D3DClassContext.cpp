/*
 * Issues commands on the immediate context m_context: clearing, binding the main targets, setting
 * viewports, copying, mapping constant buffers, unbinding shader resources, dispatching and
 * bracketing debug events. Resources arrive as slots, which are pointers to an interface pointer.
 * Each slot is read through Read, and an empty result skips the call. Most methods also return
 * early when there is no context, so calls made before the main targets exist do nothing. Targets
 * and shader resources are bound and unbound through m_bound.
 */
#include "graphics/D3DClass.h"

#include "core/Debug.h"
#include "graphics/DeviceError.h"
#include "graphics/DeviceSlots.h"
#include "graphics/FrameProfiler.h"

// Commands on the immediate context: clears, targets and viewports, copies, constant-buffer
// maps, unbinding, dispatches and debug events.

using DeviceSlots::Read;

void D3DClass::ClearBackBuffer(const float colour[4])
{
    // Returns early until there is a context and both the main render target and main depth
    // records exist. Each view is then checked on its own, so an empty view slot skips only that
    // one clear.
    if (!m_context || !m_mainRenderTarget || !m_mainDepth)
        return;
    if (ID3D11RenderTargetView* view = Read(m_mainRenderTarget->renderTargetView))
        m_context->ClearRenderTargetView(view, colour);
    if (ID3D11DepthStencilView* depth = Read(m_mainDepth->GetDepthStencilView()))
        m_context->ClearDepthStencilView(depth, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f, 0);
}

void D3DClass::ClearRenderTarget(const Texture& texture, const float colour[4])
{
    // There is no context check here, so the device context must already exist before this is
    // called. An empty view slot skips the clear.
    if (ID3D11RenderTargetView* view = Read(texture.renderTargetView))
        m_context->ClearRenderTargetView(view, colour);
}

void D3DClass::ClearDepthStencil(const Texture& texture, UINT clearFlags, float depth, UINT8 stencil)
{
    if (ID3D11DepthStencilView* view = Read(texture.GetDepthStencilView()))
        m_context->ClearDepthStencilView(view, clearFlags, depth, stencil);
}

// This slot overload is for depth views that are not held in a Texture record. It always clears
// stencil to 0.
void D3DClass::ClearDepthStencil(ID3D11DepthStencilView** slot, UINT clearFlags, float depth)
{
    if (ID3D11DepthStencilView* view = Read(slot))
        m_context->ClearDepthStencilView(view, clearFlags, depth, 0);
}

void D3DClass::SetBackBufferTarget()
{
    // Targets are bound through m_bound so its record of what is bound stays in step. The viewport
    // is set even when the targets are missing.
    if (m_mainRenderTarget && m_mainDepth)
        m_bound.BindRenderTargets(*m_mainRenderTarget, *m_mainDepth);
    if (m_context)
        m_context->RSSetViewports(1, &m_mainViewport);
}

void D3DClass::SetViewport(const D3D11_VIEWPORT& viewport)
{
    if (m_context)
        m_context->RSSetViewports(1, &viewport);
}

void D3DClass::SetViewports(const std::vector<D3D11_VIEWPORT>& viewports)
{
    // The whole vector is passed. An empty vector sets zero viewports.
    if (m_context)
        m_context->RSSetViewports(static_cast<UINT>(viewports.size()), viewports.data());
}

void D3DClass::CopyBackBuffer()
{
    ID3D11Texture2D* backBuffer = nullptr;
    // Because of short-circuit evaluation, GetBuffer runs only once the copy target and its
    // texture exist. That means backBuffer is non-null after this check, and the early return has
    // no reference to release.
    if (!m_swapChain || !m_mainRenderTargetCopy || !Read(m_mainRenderTargetCopy->resource) ||
        FAILED(m_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer))))
        return;
    // CopyResource needs matching size and format. FillCopyTarget gives the copy the back buffer's
    // own description, which meets that need.
    m_context->CopyResource(*m_mainRenderTargetCopy->resource, backBuffer);
    // Drops the reference that GetBuffer added, once the copy has been queued.
    backBuffer->Release();
}

void D3DClass::CopyResource(const Texture& destination, const Texture& source)
{
    if (m_context && Read(destination.resource) && Read(source.resource))
        m_context->CopyResource(*destination.resource, *source.resource);
}

void D3DClass::CopySubresourceRegion(const Texture& destination, const Texture& source, const D3D11_BOX& sourceBox,
                                     UINT destinationX)
{
    // Copies sourceBox from subresource 0 of source to (destinationX, 0, 0) in subresource 0 of
    // destination. For example, a box with left 0 and right 256 and a destinationX of 512 fills x
    // 512 to 767.
    CopySubresourceRegion(Read(destination.resource), 0, destinationX, 0, 0, Read(source.resource), 0, &sourceBox);
}

void D3DClass::CopySubresourceRegion(ID3D11Resource** destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                     ID3D11Resource** source, UINT sourceSubresource, const D3D11_BOX* sourceBox)
{
    CopySubresourceRegion(Read(destination), destinationSubresource, x, y, z, Read(source), sourceSubresource,
                          sourceBox);
}

void D3DClass::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                     ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox)
{
    // Because of D3D11_COPY_DISCARD, the driver may discard the destination's existing contents,
    // so nothing outside the copied region should be relied on afterwards.
    if (m_context && destination && source)
        m_context->CopySubresourceRegion1(destination, destinationSubresource, x, y, z, source, sourceSubresource,
                                          sourceBox, D3D11_COPY_DISCARD);
}

void* D3DClass::MapConstantBuffer(ID3D11Buffer** buffer, D3D11_MAP mapType)
{
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Only subresource 0 is mapped. Any failure returns nullptr, so callers can test the result
    // before writing through it.
    if (!m_context || !Read(buffer) || FAILED(m_context->Map(*buffer, 0, mapType, 0, &mapped)))
        return nullptr;
    return mapped.pData;
}

void D3DClass::UnmapConstantBuffer(ID3D11Buffer** buffer)
{
    if (m_context && Read(buffer))
        m_context->Unmap(*buffer, 0);
}

void D3DClass::UnbindShaderResource(const Texture* texture)
{
    // Each of the six stages listed is asked to drop this texture from its shader resource slots.
    for (ShaderStage stage : {ShaderStage::Compute, ShaderStage::Domain, ShaderStage::Geometry, ShaderStage::Hull,
                              ShaderStage::Pixel, ShaderStage::Vertex})
        m_bound.UnbindShaderResource(stage, texture);
}

void D3DClass::UnbindAllShaderResources()
{
    for (ShaderStage stage : {ShaderStage::Compute, ShaderStage::Domain, ShaderStage::Geometry, ShaderStage::Hull,
                              ShaderStage::Pixel, ShaderStage::Vertex})
        m_bound.UnbindShaderResources(stage);
}

void D3DClass::SetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    if (m_context)
        m_context->IASetPrimitiveTopology(topology);
}

// The arguments are thread-group counts per axis, not thread counts.
void D3DClass::Dispatch(UINT x, UINT y, UINT z)
{
    if (m_context)
        m_context->Dispatch(x, y, z);
}

void D3DClass::BeginEvent(const std::wstring& name)
{
    if (m_annotation)
        m_annotation->BeginEvent(name.c_str());
    // The profiler is looked up on every call, so a scope opens only if a profiler is active at
    // that moment. EndEvent closes the innermost open event and scope.
    if (FrameProfiler* profiler = FrameProfiler::Active())
        profiler->BeginScope(name);
}

void D3DClass::EndEvent()
{
    if (m_annotation)
        m_annotation->EndEvent();
    if (FrameProfiler* profiler = FrameProfiler::Active())
        profiler->EndScope();
}

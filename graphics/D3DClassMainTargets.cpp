/*
 * Builds and rebuilds the main targets kept in m_mainTextures: a render target wrapping the swap
 * chain's back buffer, a copy texture with the same description, and a depth buffer with the given
 * size. Each target is a Texture record stored once by name. Later calls refill the same records
 * and slots in place, so pointers to them held elsewhere stay valid across resizes. Resize drives
 * the sequence: it clears the context, releases every slot's contents, calls ResizeBuffers, and
 * then recreates the render target (which also refills the copy), the depth buffer and the main
 * viewport.
 */
#include "graphics/D3DClass.h"

#include "core/Debug.h"
#include "graphics/DeviceError.h"
#include "graphics/DeviceSlots.h"

// The device's main targets: the swap chain's back buffer, its copy and the main depth buffer,
// made at start-up and again on every resize.

using DeviceSlots::SafeRelease;

Texture* D3DClass::StoreMainTexture(const Texture& record)
{
    // emplace never replaces an entry. If a record with this name is already stored, it is kept
    // unchanged and a pointer to it is returned.
    return &m_mainTextures.emplace(record.name, record).first->second;
}

Texture* D3DClass::CreateMainRenderTarget(IDXGISwapChain1* swapChain)
{
    ID3D11Texture2D* backBuffer = nullptr;
    // On failure the current record is returned unchanged, which is null on first use.
    if (!swapChain ||
        !DeviceError::Check(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)),
                            "790", LogLevel::Error))
        return m_mainRenderTarget;
    D3D11_TEXTURE2D_DESC desc{};
    backBuffer->GetDesc(&desc);

    // The first call adopts the buffer into a new slot. Later calls swap the buffer inside the
    // existing slot.
    if (!m_mainRenderTarget)
    {
        Texture record;
        record.name = L"MainRenderTarget";
        record.resource = AdoptTexture2D(backBuffer);
        m_mainRenderTarget = StoreMainTexture(record);
    }
    else
    {
        // The adopted slot keeps its address; it takes a reference to the new buffer.
        SafeRelease(*m_mainRenderTarget->resource);
        backBuffer->AddRef();
        *m_mainRenderTarget->resource = backBuffer;
    }
    Texture& target = *m_mainRenderTarget;
    target.description = desc;
    // The view is remade against the slot, so it targets the current buffer, and passing the
    // existing view cell keeps that cell's address.
    target.renderTargetView = RecreateRenderTargetView(target.renderTargetView, target.resource, nullptr);
    target.hasRenderTargetView = true;
    // The viewport covers the whole buffer. For example, a 1920 by 1080 buffer gives a width of
    // 1920, a height of 1080 and a depth range of 0 to 1.
    target.viewport = {0.0f, 0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height), 0.0f, 1.0f};

    // The copy is refilled on every call so that its size and format keep matching the back
    // buffer, which CopyBackBuffer's CopyResource requires.
    FillCopyTarget(desc);
    // Drops the reference that GetBuffer added. The slot's own reference, from AdoptTexture2D or
    // from the AddRef above, keeps the buffer alive.
    backBuffer->Release();
    return m_mainRenderTarget;
}

void D3DClass::FillCopyTarget(const D3D11_TEXTURE2D_DESC& desc)
{
    if (!m_mainRenderTargetCopy)
    {
        Texture record;
        record.name = L"MainRenderTargetCopy";
        m_mainRenderTargetCopy = StoreMainTexture(record);
    }
    Texture& copy = *m_mainRenderTargetCopy;
    copy.description = desc;
    // A new texture with the same description replaces the old one in the same slot, and the views
    // below are remade against it.
    copy.resource = RecreateTexture2D(copy.resource, desc, nullptr);
    // Views follow the bind flags of the back buffer's description.
    if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE)
    {
        copy.shaderResourceView = RecreateShaderResourceView(copy.shaderResourceView, copy.resource, nullptr);
        copy.hasShaderResourceView = true;
    }
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET)
    {
        copy.renderTargetView = RecreateRenderTargetView(copy.renderTargetView, copy.resource, nullptr);
        copy.hasRenderTargetView = true;
        copy.viewport = {0.0f, 0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height), 0.0f, 1.0f};
    }
    if (desc.BindFlags & D3D11_BIND_UNORDERED_ACCESS)
    {
        copy.unorderedAccessView = RecreateUnorderedAccessView(copy.unorderedAccessView, copy.resource, nullptr);
        copy.hasUnorderedAccessView = true;
    }
}

void D3DClass::CreateMainDepth(IDXGISwapChain1* swapChain, UINT width, UINT height)
{
    DXGI_SWAP_CHAIN_DESC swapDesc{};
    if (!swapChain || FAILED(swapChain->GetDesc(&swapDesc)))
        return;

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // A typeless format lets one texture be viewed both as D32_FLOAT depth and, further down, as
    // R32_FLOAT shader input.
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
    // The sample count and quality match the swap chain, so this depth buffer can be bound
    // together with a multisampled back buffer.
    desc.SampleDesc = swapDesc.SampleDesc;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;

    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_D32_FLOAT;
    viewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;

    if (!m_mainDepth)
    {
        Texture record;
        record.name = L"MainDSV";
        m_mainDepth = StoreMainTexture(record);
    }
    Texture& depth = *m_mainDepth;
    depth.description = desc;
    depth.resource = RecreateTexture2D(depth.resource, desc, nullptr);
    // The first call gets a view slot from GetDepthStencilView. Later calls remake the view in
    // that same slot, so its address never changes.
    if (depth.depthStencilViews.empty())
        depth.depthStencilViews.push_back(GetDepthStencilView(depth.resource, viewDesc));
    else
        RecreateDepthStencilView(depth.depthStencilViews.front(), depth.resource, &viewDesc);
    depth.hasDepthStencilViews = true;

    // A shader view is made when the buffer has one sample, or when the feature level is at least
    // 10.1. For example, 4 samples at level 10.0 leave no shader view and hasShaderResourceView
    // unset.
    if (m_featureLevel >= D3D_FEATURE_LEVEL_10_1 || swapDesc.SampleDesc.Count == 1)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc{};
        srvDesc.Format = DXGI_FORMAT_R32_FLOAT;
        if (swapDesc.SampleDesc.Count == 1)
        {
            srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
            srvDesc.Texture2D.MipLevels = 1;
        }
        else
        {
            srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DMS;
        }
        depth.shaderResourceView = RecreateShaderResourceView(depth.shaderResourceView, depth.resource, &srvDesc);
        depth.hasShaderResourceView = true;
    }
}

void D3DClass::SetMainViewport(UINT width, UINT height)
{
    m_mainViewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
}

void D3DClass::ReleaseMainTargetResources()
{
    // Only slot contents are released; the records and the slots themselves stay. This lets the
    // recreate calls after ResizeBuffers refill the same slots.
    for (Texture* texture : {m_mainRenderTarget, m_mainDepth, m_mainRenderTargetCopy})
    {
        if (!texture)
            continue;
        if (texture->resource)
            SafeRelease(*texture->resource);
        if (texture->shaderResourceView)
            SafeRelease(*texture->shaderResourceView);
        if (texture->renderTargetView)
            SafeRelease(*texture->renderTargetView);
        if (texture->unorderedAccessView)
            SafeRelease(*texture->unorderedAccessView);
        for (ID3D11DepthStencilView** view : texture->depthStencilViews)
            if (view)
                SafeRelease(*view);
    }
}

void D3DClass::Resize(int width, int height)
{
    // Zero or negative sizes, and a size equal to the current one, do nothing.
    if (!m_swapChain || width <= 0 || height <= 0)
        return;
    DXGI_SWAP_CHAIN_DESC1 desc{};
    if (FAILED(m_swapChain->GetDesc1(&desc)))
        return;
    if (desc.Width == static_cast<UINT>(width) && desc.Height == static_cast<UINT>(height))
        return;

    // ClearState unbinds every target and view from the pipeline, and Flush submits pending work,
    // so the context no longer refers to the old buffers. m_bound is then reset to match.
    m_context->ClearState();
    m_context->Flush();
    m_bound.Reset();
    // No view of and no reference to the back buffers may remain for ResizeBuffers.
    ReleaseMainTargetResources();
    // Buffer count, format and flags are taken from the current description, so only the size
    // changes.
    if (!DeviceError::Check(m_swapChain->ResizeBuffers(desc.BufferCount, static_cast<UINT>(width),
                                                       static_cast<UINT>(height), desc.Format, desc.Flags),
                            "ResizeBuffers", LogLevel::Error))
        return;
    // The order matters: the render target comes first (which also refills the copy), then the
    // depth buffer and viewport at the new size.
    CreateMainRenderTarget(m_swapChain);
    CreateMainDepth(m_swapChain, static_cast<UINT>(width), static_cast<UINT>(height));
    SetMainViewport(static_cast<UINT>(width), static_cast<UINT>(height));
}

#include "graphics/D3DClass.h"

#include <cstring>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/DescriptionHash.h"
#include "graphics/DeviceError.h"
#include "graphics/TextFormat.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/Geometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"

namespace
{
template <class T> void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

template <class I> I* Read(I** slot)
{
    return slot ? *slot : nullptr;
}

// Releases every object of an owned cell list and frees the cells.
template <class I> void ReleaseCells(std::vector<I**>& cells, bool releaseObjects = true)
{
    for (I** cell : cells)
    {
        if (releaseObjects && *cell)
            (*cell)->Release();
        delete cell;
    }
    cells.clear();
}

}   // namespace

D3DClass::D3DClass() : m_files(m_createdTextures2D, m_shaderResourceViews) {}

D3DClass::~D3DClass()
{
    // Records shared by name hold slots into this wrapper: they let go before the cells are freed.
    TextureManager::ReleaseDeviceObjects();
    MaterialManager::ReleaseDeviceObjects();
    BufferContainerManager::ReleaseDeviceObjects();
    Geometry::ForgetDeviceBuffers();
    if (TextFormat::GetTextDevice() == this)
        TextFormat::SetTextDevice(nullptr);
    if (m_swapChain)
        m_swapChain->SetFullscreenState(FALSE, nullptr);
    SafeRelease(m_annotation);
    m_text.Shutdown();
    ReleaseAll();
    for (AdapterInfo& adapter : m_adapters)
        for (OutputInfo& output : adapter.outputs)
            SafeRelease(output.output);
    for (IDXGIOutput*& output : m_outputReleases)
        SafeRelease(output);
    for (IDXGIAdapter1*& adapter : m_adapterReleases)
        SafeRelease(adapter);
    if (m_context)
        m_context->ClearState();
    SafeRelease(m_swapChain);
    SafeRelease(m_context);
    SafeRelease(m_device);
}

void D3DClass::ReleaseAll()
{
    m_cache.ReleaseAll();
    ReleaseCells(m_renderTargetViews);
    ReleaseCells(m_shaderResourceViews);
    ReleaseCells(m_unorderedAccessViews);
    ReleaseCells(m_createdTextures3D);
    ReleaseCells(m_createdTextures2D);
    // Adopted slots hold a reference of their own.
    ReleaseCells(m_adoptedTextures2D);
    m_files.ReleaseAll();
}

void D3DClass::Init(HWND window, int width, int height, bool fullscreen)
{
    IDXGIFactory1* factory = nullptr;
    if (!DeviceError::Check(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)), "214", LogLevel::Error))
        return;

    m_adapters = EnumerateAdapters(factory);
    m_outputs = BuildOutputList(m_adapters);

    DisplayConfiguration configuration;
    if (!ChooseAdapter(configuration))
    {
        Debug::LogError("Failed to find matching Display configuration!", LogLevel::Error);
        factory->Release();
        return;
    }
    m_chosenAdapter = &m_adapters[configuration.adapterIndex];
    m_chosenOutput = m_outputs[configuration.outputIndex];

    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* device = nullptr;
    const HRESULT created =
        D3D11CreateDevice(m_chosenAdapter->adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                          levels, 2, D3D11_SDK_VERSION, &device, &m_featureLevel, nullptr);
    if (FAILED(created))
    {
        Debug::LogError("Failed to Create D3D11 Device: " + DeviceError::Text(created), LogLevel::Error);
        device = nullptr;
    }

    Debug::Log(std::wstring(L"DirectX uses adapter: ") + m_chosenAdapter->description.Description);
    Debug::Log("DirectX Feature level " + GetFeatureLevelText(m_featureLevel));
    Debug::Log("Video Memory ~" + std::to_string(m_chosenAdapter->description.DedicatedVideoMemory / 1000000) + " MB");

    if (!device)
    {
        Debug::LogError("Can not create D3D11 Device, make sure you have at least DirectX 11.0 available and "
                        "installed the additonal Windows Grafiktools!",
                        LogLevel::Error);
        factory->Release();
        return;
    }
    const HRESULT queried = device->QueryInterface(__uuidof(ID3D11Device1), reinterpret_cast<void**>(&m_device));
    device->Release();
    if (!DeviceError::Check(queried, "ID3D11Device1", LogLevel::Error))
    {
        m_device = nullptr;
        factory->Release();
        return;
    }
    m_device->GetImmediateContext1(&m_context);
    m_bound.SetContext(m_context);
    m_cache.SetDevice(m_device);
    m_files.SetDevice(m_device, m_context);

    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc.Width = static_cast<UINT>(width);
    desc.BufferDesc.Height = static_cast<UINT>(height);
    desc.BufferDesc.RefreshRate = {0, 1};
    desc.BufferDesc.Format = configuration.swapChainFormat == DXGI_FORMAT_R8G8B8A8_UNORM
                                 ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB
                                 : configuration.swapChainFormat;
    desc.BufferDesc.ScanlineOrdering = configuration.mode.ScanlineOrdering;
    desc.BufferDesc.Scaling = configuration.mode.Scaling;
    desc.SampleDesc = configuration.sampleDesc;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = window;
    desc.Windowed = fullscreen ? FALSE : TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    m_swapChain = CreateSwapChain(factory, desc);
    factory->Release();
    if (!m_swapChain)
        return;

    if (!CreateMainRenderTarget(m_swapChain) || !Read(m_mainRenderTarget->resource))
        return;
    CreateMainDepth(m_swapChain, desc.BufferDesc.Width, desc.BufferDesc.Height);
    SetMainViewport(desc.BufferDesc.Width, desc.BufferDesc.Height);
    SetBackBufferTarget();

    CreateNamedStates();
    m_bound.bindChecking = Configuration::GetBool("Debug.BindChecking", false);
    if (FAILED(m_context->QueryInterface(__uuidof(ID3DUserDefinedAnnotation), reinterpret_cast<void**>(&m_annotation))))
        m_annotation = nullptr;
    InitText();
}

std::vector<AdapterInfo> D3DClass::EnumerateAdapters(IDXGIFactory1* factory)
{
    return DisplayAdapters::Enumerate(factory, m_adapterReleases, m_outputReleases);
}

std::vector<OutputInfo*> D3DClass::BuildOutputList(std::vector<AdapterInfo>& adapters)
{
    return DisplayAdapters::BuildOutputList(adapters);
}

bool D3DClass::ChooseAdapter(DisplayConfiguration& configuration)
{
    return DisplayAdapters::Choose(m_adapters, m_outputs, DisplayAdapters::FindClosestMode, configuration);
}

IDXGISwapChain1* D3DClass::CreateSwapChain(IDXGIFactory1* factory, DXGI_SWAP_CHAIN_DESC& desc)
{
    IDXGISwapChain* swapChain = nullptr;
    if (!DeviceError::Check(factory->CreateSwapChain(m_device, &desc, &swapChain), "CreateSwapChain", LogLevel::Error))
        return nullptr;
    IDXGISwapChain1* swapChain1 = nullptr;
    const HRESULT hr = swapChain->QueryInterface(__uuidof(IDXGISwapChain1), reinterpret_cast<void**>(&swapChain1));
    swapChain->Release();
    if (!DeviceError::Check(hr, "IDXGISwapChain1", LogLevel::Error))
        return nullptr;
    return swapChain1;
}

Texture* D3DClass::StoreMainTexture(const Texture& record)
{
    return &m_mainTextures.emplace(record.name, record).first->second;
}

Texture* D3DClass::CreateMainRenderTarget(IDXGISwapChain1* swapChain)
{
    ID3D11Texture2D* backBuffer = nullptr;
    if (!swapChain ||
        !DeviceError::Check(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)),
                            "790", LogLevel::Error))
        return m_mainRenderTarget;
    D3D11_TEXTURE2D_DESC desc{};
    backBuffer->GetDesc(&desc);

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
    target.renderTargetView = RecreateRenderTargetView(target.renderTargetView, target.resource, nullptr);
    target.hasRenderTargetView = true;
    target.viewport = {0.0f, 0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height), 0.0f, 1.0f};

    FillCopyTarget(desc);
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
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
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
    if (depth.depthStencilViews.empty())
        depth.depthStencilViews.push_back(GetDepthStencilView(depth.resource, viewDesc));
    else
        RecreateDepthStencilView(depth.depthStencilViews.front(), depth.resource, &viewDesc);
    depth.hasDepthStencilViews = true;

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
    if (!m_swapChain || width <= 0 || height <= 0)
        return;
    DXGI_SWAP_CHAIN_DESC1 desc{};
    if (FAILED(m_swapChain->GetDesc1(&desc)))
        return;
    if (desc.Width == static_cast<UINT>(width) && desc.Height == static_cast<UINT>(height))
        return;

    m_context->ClearState();
    m_context->Flush();
    m_bound.Reset();
    // No view of and no reference to the back buffers may remain for ResizeBuffers.
    ReleaseMainTargetResources();
    if (!DeviceError::Check(m_swapChain->ResizeBuffers(desc.BufferCount, static_cast<UINT>(width),
                                                       static_cast<UINT>(height), desc.Format, desc.Flags),
                            "ResizeBuffers", LogLevel::Error))
        return;
    CreateMainRenderTarget(m_swapChain);
    CreateMainDepth(m_swapChain, static_cast<UINT>(width), static_cast<UINT>(height));
    SetMainViewport(static_cast<UINT>(width), static_cast<UINT>(height));
}

HRESULT D3DClass::Present()
{
    if (!m_swapChain)
        return E_FAIL;
    DXGI_PRESENT_PARAMETERS parameters{};
    const HRESULT hr = m_swapChain->Present1(0, 0, &parameters);
    // Logged once per change of result, not every frame.
    if (FAILED(hr) && hr != m_lastPresentResult)
    {
        const bool deviceLost = hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET;
        DeviceError::Check(hr, "Present", deviceLost ? LogLevel::Error : LogLevel::Warning);
    }
    m_lastPresentResult = hr;
    return hr;
}

void D3DClass::ClearBackBuffer(const float colour[4])
{
    if (!m_context || !m_mainRenderTarget || !m_mainDepth)
        return;
    if (ID3D11RenderTargetView* view = Read(m_mainRenderTarget->renderTargetView))
        m_context->ClearRenderTargetView(view, colour);
    if (ID3D11DepthStencilView* depth = Read(m_mainDepth->GetDepthStencilView()))
        m_context->ClearDepthStencilView(depth, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f, 0);
}

void D3DClass::ClearRenderTarget(const Texture& texture, const float colour[4])
{
    if (ID3D11RenderTargetView* view = Read(texture.renderTargetView))
        m_context->ClearRenderTargetView(view, colour);
}

void D3DClass::ClearDepthStencil(const Texture& texture, UINT clearFlags, float depth, UINT8 stencil)
{
    if (ID3D11DepthStencilView* view = Read(texture.GetDepthStencilView()))
        m_context->ClearDepthStencilView(view, clearFlags, depth, stencil);
}

void D3DClass::ClearDepthStencil(ID3D11DepthStencilView** slot, UINT clearFlags, float depth)
{
    if (ID3D11DepthStencilView* view = Read(slot))
        m_context->ClearDepthStencilView(view, clearFlags, depth, 0);
}

void D3DClass::SetFullscreen(bool fullscreen)
{
    if (m_swapChain)
        m_swapChain->SetFullscreenState(fullscreen ? TRUE : FALSE, nullptr);
}

std::string D3DClass::GetFeatureLevelText(D3D_FEATURE_LEVEL level)
{
    switch (static_cast<unsigned>(level))
    {
    case 0x9100:
        return "9.1";
    case 0x9200:
        return "9.2";
    case 0x9300:
        return "9.3";
    case 0xA000:
        return "10.0";
    case 0xA100:
        return "10.1";
    case 0xB000:
        return "11.0";
    case 0xB100:
        return "11.1";
    default:
        return "unokwn";
    }
}

DXGI_ADAPTER_DESC1 D3DClass::GetAdapterDescription() const
{
    return m_chosenAdapter ? m_chosenAdapter->description : DXGI_ADAPTER_DESC1{};
}

void D3DClass::CreateNamedStates()
{
    D3D11_RASTERIZER_DESC solid{};
    solid.FillMode = D3D11_FILL_SOLID;
    solid.CullMode = D3D11_CULL_BACK;
    solid.DepthClipEnable = TRUE;
    m_defaultState = GetRasterizerState(solid);
    m_bound.BindRasterizerState(m_defaultState);

    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depth.DepthFunc = D3D11_COMPARISON_LESS;
    depth.StencilReadMask = 0xFF;
    depth.StencilWriteMask = 0xFF;
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;
    m_defaultDepthStencilState = GetDepthStencilState(depth);
    m_bound.BindDepthStencilState(m_defaultDepthStencilState, 1);

    D3D11_BLEND_DESC blend{};
    D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
    target.BlendEnable = TRUE;
    target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = 0x0F;
    m_enableBlending = GetBlendState(blend);
    m_bound.BindBlendState(m_enableBlending, nullptr, 0xFFFFFFFF);

    target.BlendEnable = FALSE;
    m_disableBlending = GetBlendState(blend);

    target.BlendEnable = TRUE;
    for (D3D11_RENDER_TARGET_BLEND_DESC& each : blend.RenderTarget)
    {
        each.BlendEnable = TRUE;
        each.SrcBlend = D3D11_BLEND_ONE;
        each.DestBlend = D3D11_BLEND_ONE;
        each.SrcBlendAlpha = D3D11_BLEND_ONE;
        each.DestBlendAlpha = D3D11_BLEND_ONE;
        each.RenderTargetWriteMask = 0x0F;
    }
    m_additiveBlending = GetBlendState(blend);

    D3D11_RASTERIZER_DESC noCulling = solid;
    noCulling.CullMode = D3D11_CULL_NONE;
    m_noCulling = GetRasterizerState(noCulling);
    D3D11_RASTERIZER_DESC wireframe = noCulling;
    wireframe.FillMode = D3D11_FILL_WIREFRAME;
    m_wireframe = GetRasterizerState(wireframe);

    const std::pair<ID3D11DeviceChild*, const char*> names[] = {{Read(m_defaultState), "DefaultState"},
                                                                {Read(m_enableBlending), "EnableBlending"},
                                                                {Read(m_disableBlending), "DisableBlending"},
                                                                {Read(m_additiveBlending), "AdditiveBlending"},
                                                                {Read(m_noCulling), "NoCulling"},
                                                                {Read(m_wireframe), "Wireframe"}};
    for (const auto& named : names)
        if (named.first)
            Debug::SetD3DObjectName(named.first, std::string(named.second));
}

ID3D11InputLayout** D3DClass::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, ID3DBlob* shader)
{
    // The blob's bytes are copied first, so the key does not depend on the blob's lifetime.
    std::vector<uint8_t> bytecode;
    if (shader)
    {
        const auto* bytes = static_cast<const uint8_t*>(shader->GetBufferPointer());
        bytecode.assign(bytes, bytes + shader->GetBufferSize());
    }
    return m_cache.CreateInputLayout(elements, count, bytecode.data(), bytecode.size());
}

ID3D11InputLayout** D3DClass::CreateInputLayout(const std::vector<D3D11_INPUT_ELEMENT_DESC>& elements, ID3DBlob* shader)
{
    return CreateInputLayout(elements.data(), static_cast<UINT>(elements.size()), shader);
}

template <class I> I** D3DClass::NewCell(std::vector<I**>& list)
{
    I** cell = new I*(nullptr);
    list.push_back(cell);
    return cell;
}

ID3D11Resource** D3DClass::RecreateTexture2D(ID3D11Resource** cell, const D3D11_TEXTURE2D_DESC& desc,
                                             const D3D11_SUBRESOURCE_DATA* data)
{
    if (!cell)
        cell = NewCell(m_createdTextures2D);
    SafeRelease(*cell);
    ID3D11Texture2D* texture = nullptr;
    if (m_device && SUCCEEDED(m_device->CreateTexture2D(&desc, data, &texture)))
        *cell = texture;
    return cell;
}

ID3D11Resource** D3DClass::CreateTexture2D(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data)
{
    ID3D11Resource** cell = RecreateTexture2D(nullptr, desc, data);
    return *cell ? cell : nullptr;
}

ID3D11Resource** D3DClass::CreateTexture3D(const D3D11_TEXTURE3D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data)
{
    ID3D11Resource** cell = NewCell(m_createdTextures3D);
    ID3D11Texture3D* texture = nullptr;
    if (m_device && SUCCEEDED(m_device->CreateTexture3D(&desc, data, &texture)))
        *cell = texture;
    return cell;
}

ID3D11Resource** D3DClass::AdoptTexture2D(ID3D11Texture2D* texture)
{
    // The slot takes a reference of its own, so that releasing through it never
    // drops a reference somebody else holds.
    ID3D11Resource** cell = NewCell(m_adoptedTextures2D);
    if (texture)
        texture->AddRef();
    *cell = texture;
    return cell;
}

ID3D11DepthStencilView** D3DClass::CreateDepthBuffer(const D3D11_DEPTH_STENCIL_DESC& stateDesc,
                                                     const D3D11_TEXTURE2D_DESC& textureDesc,
                                                     const D3D11_DEPTH_STENCIL_VIEW_DESC& viewDesc)
{
    GetDepthStencilState(stateDesc);
    ID3D11Resource** texture = RecreateTexture2D(nullptr, textureDesc, nullptr);
    return GetDepthStencilView(texture, viewDesc);
}

ID3D11RenderTargetView** D3DClass::RecreateRenderTargetView(ID3D11RenderTargetView** cell, ID3D11Resource** resource,
                                                            const D3D11_RENDER_TARGET_VIEW_DESC* desc)
{
    if (!cell)
        cell = NewCell(m_renderTargetViews);
    SafeRelease(*cell);
    if (m_device && Read(resource) && FAILED(m_device->CreateRenderTargetView(*resource, desc, cell)))
        *cell = nullptr;
    return cell;
}

ID3D11ShaderResourceView** D3DClass::RecreateShaderResourceView(ID3D11ShaderResourceView** cell,
                                                                ID3D11Resource** resource,
                                                                const D3D11_SHADER_RESOURCE_VIEW_DESC* desc)
{
    if (!cell)
        cell = NewCell(m_shaderResourceViews);
    SafeRelease(*cell);
    if (m_device && Read(resource) && FAILED(m_device->CreateShaderResourceView(*resource, desc, cell)))
        *cell = nullptr;
    return cell;
}

ID3D11UnorderedAccessView** D3DClass::RecreateUnorderedAccessView(ID3D11UnorderedAccessView** cell,
                                                                  ID3D11Resource** resource,
                                                                  const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc)
{
    if (!cell)
        cell = NewCell(m_unorderedAccessViews);
    SafeRelease(*cell);
    if (m_device && Read(resource) && FAILED(m_device->CreateUnorderedAccessView(*resource, desc, cell)))
        *cell = nullptr;
    return cell;
}

void D3DClass::RecreateDepthStencilView(ID3D11DepthStencilView** cell, ID3D11Resource** resource,
                                        const D3D11_DEPTH_STENCIL_VIEW_DESC* desc)
{
    if (!cell)
        return;
    SafeRelease(*cell);
    if (m_device && Read(resource) && FAILED(m_device->CreateDepthStencilView(*resource, desc, cell)))
        *cell = nullptr;
}

ID3D11RenderTargetView** D3DClass::CreateRenderTargetView(ID3D11Resource** resource,
                                                          const D3D11_RENDER_TARGET_VIEW_DESC* desc)
{
    return RecreateRenderTargetView(nullptr, resource, desc);
}

ID3D11ShaderResourceView** D3DClass::CreateShaderResourceView(ID3D11Resource** resource,
                                                              const D3D11_SHADER_RESOURCE_VIEW_DESC* desc)
{
    return RecreateShaderResourceView(nullptr, resource, desc);
}

ID3D11UnorderedAccessView** D3DClass::CreateUnorderedAccessView(ID3D11Resource** resource,
                                                                const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc)
{
    return RecreateUnorderedAccessView(nullptr, resource, desc);
}

void D3DClass::SetBackBufferTarget()
{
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
    if (m_context)
        m_context->RSSetViewports(static_cast<UINT>(viewports.size()), viewports.data());
}

void D3DClass::CopyBackBuffer()
{
    ID3D11Texture2D* backBuffer = nullptr;
    if (!m_swapChain || !m_mainRenderTargetCopy || !Read(m_mainRenderTargetCopy->resource) ||
        FAILED(m_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer))))
        return;
    m_context->CopyResource(*m_mainRenderTargetCopy->resource, backBuffer);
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
    if (m_context && destination && source)
        m_context->CopySubresourceRegion1(destination, destinationSubresource, x, y, z, source, sourceSubresource,
                                          sourceBox, D3D11_COPY_DISCARD);
}

void* D3DClass::MapConstantBuffer(ID3D11Buffer** buffer, D3D11_MAP mapType)
{
    D3D11_MAPPED_SUBRESOURCE mapped{};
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

void D3DClass::Dispatch(UINT x, UINT y, UINT z)
{
    if (m_context)
        m_context->Dispatch(x, y, z);
}

void D3DClass::BeginEvent(const std::wstring& name)
{
    if (m_annotation)
        m_annotation->BeginEvent(name.c_str());
}

void D3DClass::EndEvent()
{
    if (m_annotation)
        m_annotation->EndEvent();
}

HRESULT D3DClass::SetMaximumFrameLatency(UINT count)
{
    IDXGIDevice1* dxgiDevice = nullptr;
    if (!m_device)
        return E_FAIL;
    const HRESULT hr = m_device->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(&dxgiDevice));
    if (FAILED(hr))
        return hr;
    const HRESULT result = dxgiDevice->SetMaximumFrameLatency(count);
    dxgiDevice->Release();
    return result;
}

DXGI_SWAP_CHAIN_DESC& D3DClass::GetSwapChainDesc(DXGI_SWAP_CHAIN_DESC& desc) const
{
    if (m_swapChain)
        m_swapChain->GetDesc(&desc);
    return desc;
}

void D3DClass::InitText()
{
    if (m_text.Init())
        TextFormat::SetTextDevice(this);
}

bool D3DClass::CreateTextFormatWithFont(const TextFormat& format, const std::wstring& fontFilePath)
{
    m_text.AddFontFile(fontFilePath);
    return m_text.CreateTextFormat(format);
}

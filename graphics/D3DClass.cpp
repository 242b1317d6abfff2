/*
 * Brings up and tears down the device wrapper. Init enumerates adapters and outputs, picks a
 * display configuration, creates an 11.1 device and its immediate context, the swap chain, the
 * main targets, the named pipeline states, the annotation interface and the text renderer, in that
 * order, returning early on any failure. Objects are handed out as heap cells that hold interface
 * pointers. ReleaseAll and the destructor release the objects and free those cells, so any slot
 * still held elsewhere is invalid afterwards. Present paces frames through FramePacer, and the
 * destructor releases everything in reverse order of dependence, with the device last.
 */
#include "graphics/D3DClass.h"

#include <atomic>
#include <cstring>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/DescriptionHash.h"
#include "graphics/DeviceError.h"
#include "graphics/DeviceSlots.h"
#include "graphics/TextFormat.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/Geometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"

using DeviceSlots::Read;
using DeviceSlots::SafeRelease;

namespace
{
// Releases every object of an owned cell list and frees the cells.
template <class I> void ReleaseCells(std::vector<I**>& cells, bool releaseObjects = true)
{
    // With releaseObjects false, only the cells are freed. A cell holding null is freed without a
    // Release call.
    for (I** cell : cells)
    {
        if (releaseObjects && *cell)
            (*cell)->Release();
        delete cell;
    }
    cells.clear();
}

}   // namespace

// m_files keeps references to both vectors; they are declared before it, so they already exist
// when it is constructed.
D3DClass::D3DClass() : m_files(m_createdTextures2D, m_shaderResourceViews) {}

D3DClass::~D3DClass()
{
    // Records shared by name hold slots into this wrapper: they let go before the cells are freed.
    TextureManager::ReleaseDeviceObjects();
    MaterialManager::ReleaseDeviceObjects();
    BufferContainerManager::ReleaseDeviceObjects();
    Geometry::ForgetDeviceBuffers();
    // Clears the text device only when it is this wrapper, so another wrapper's registration is
    // left alone.
    if (TextFormat::GetTextDevice() == this)
        TextFormat::SetTextDevice(nullptr);
    // The swap chain leaves full screen before it is released, as DXGI requires.
    if (m_swapChain)
        m_swapChain->SetFullscreenState(FALSE, nullptr);
    SafeRelease(m_annotation);
    m_text.Shutdown();
    ReleaseAll();
    // Outputs are released both from the adapter records and from the extra list that enumeration
    // filled.
    for (AdapterInfo& adapter : m_adapters)
        for (OutputInfo& output : adapter.outputs)
            SafeRelease(output.output);
    for (IDXGIOutput*& output : m_outputReleases)
        SafeRelease(output);
    for (IDXGIAdapter1*& adapter : m_adapterReleases)
        SafeRelease(adapter);
    m_pacer.Release();
    // ClearState unbinds everything from the context, so nothing is still bound when the swap
    // chain, context and device are released after it.
    if (m_context)
        m_context->ClearState();
    SafeRelease(m_swapChain);
    SafeRelease(m_context);
    SafeRelease(m_device);
}

void D3DClass::ReleaseAll()
{
    // The cache is released first, then views before the textures they view.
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
    // Once the factory exists, every exit path releases it.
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

    // Tries 11.1 first, then 11.0. m_featureLevel receives the level actually created.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* device = nullptr;
    const HRESULT created =
        D3D11CreateDevice(m_chosenAdapter->adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                          levels, 2, D3D11_SDK_VERSION, &device, &m_featureLevel, nullptr);
    // A failed creation is logged here, but the adapter lines below are still written before Init
    // returns at the null-device test.
    if (FAILED(created))
    {
        Debug::LogError("Failed to Create D3D11 Device: " + DeviceError::Text(created), LogLevel::Error);
        device = nullptr;
    }

    Debug::Log(std::wstring(L"DirectX uses adapter: ") + m_chosenAdapter->description.Description);
    Debug::Log("DirectX Feature level " + GetFeatureLevelText(m_featureLevel));
    // Decimal megabytes by integer division, so 4294967296 bytes is shown as 4294 MB.
    Debug::Log("Video Memory ~" + std::to_string(m_chosenAdapter->description.DedicatedVideoMemory / 1000000) + " MB");

    if (!device)
    {
        Debug::LogError("Can not create D3D11 Device, make sure you have at least DirectX 11.0 available and "
                        "installed the additonal Windows Grafiktools!",
                        LogLevel::Error);
        factory->Release();
        return;
    }
    // m_device keeps its own reference from QueryInterface, so the base interface is released
    // whatever the result.
    const HRESULT queried = device->QueryInterface(__uuidof(ID3D11Device1), reinterpret_cast<void**>(&m_device));
    device->Release();
    if (!DeviceError::Check(queried, "ID3D11Device1", LogLevel::Error))
    {
        m_device = nullptr;
        factory->Release();
        return;
    }
    // The counter is shared by all wrappers and starts at 0, so each successful Init gets a new
    // generation of 1 or more, and 0 means no device yet.
    static std::atomic<uint64_t> devicesCreated{0};
    m_deviceGeneration = ++devicesCreated;
    // The context must exist before the bound-state cache, the file store and the pacer receive
    // it.
    m_device->GetImmediateContext1(&m_context);
    m_bound.SetContext(m_context);
    m_cache.SetDevice(m_device);
    m_files.SetDevice(m_device, m_context);
    m_pacer.Init(m_device, m_context);

    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc.Width = static_cast<UINT>(width);
    desc.BufferDesc.Height = static_cast<UINT>(height);
    desc.BufferDesc.RefreshRate = {0, 1};
    // A plain R8G8B8A8_UNORM choice is created as its sRGB form, so writes to the back buffer are
    // gamma-encoded. Any other format is used as chosen.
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

    // Depth, viewport and back-buffer binding all need the main render target and its resource, so
    // Init stops without them.
    if (!CreateMainRenderTarget(m_swapChain) || !Read(m_mainRenderTarget->resource))
        return;
    CreateMainDepth(m_swapChain, desc.BufferDesc.Width, desc.BufferDesc.Height);
    SetMainViewport(desc.BufferDesc.Width, desc.BufferDesc.Height);
    SetBackBufferTarget();

    // Runs after the context is set, because it binds the default states as well as creating them.
    CreateNamedStates();
    m_bound.bindChecking = Configuration::GetBool("Debug.BindChecking", false);
    // The annotation is optional; with it null, GPU events do nothing.
    if (FAILED(m_context->QueryInterface(__uuidof(ID3DUserDefinedAnnotation), reinterpret_cast<void**>(&m_annotation))))
        m_annotation = nullptr;
    InitText();
}

std::vector<AdapterInfo> D3DClass::EnumerateAdapters(IDXGIFactory1* factory)
{
    // The release lists passed here are what the destructor later releases.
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
    // The swap chain is created through the legacy call and then queried for IDXGISwapChain1. The
    // first interface is released either way, so only the queried one holds a reference.
    if (!DeviceError::Check(factory->CreateSwapChain(m_device, &desc, &swapChain), "CreateSwapChain", LogLevel::Error))
        return nullptr;
    IDXGISwapChain1* swapChain1 = nullptr;
    const HRESULT hr = swapChain->QueryInterface(__uuidof(IDXGISwapChain1), reinterpret_cast<void**>(&swapChain1));
    swapChain->Release();
    if (!DeviceError::Check(hr, "IDXGISwapChain1", LogLevel::Error))
        return nullptr;
    return swapChain1;
}

HRESULT D3DClass::Present()
{
    if (!m_swapChain)
        return E_FAIL;
    // The wait comes before Present1 and EndFrame after it; FramePacer relies on this order.
    m_pacer.WaitForPreviousFrame();
    DXGI_PRESENT_PARAMETERS parameters{};
    const HRESULT hr = m_swapChain->Present1(0, 0, &parameters);
    m_pacer.EndFrame();
    // Logged once per change of result, not every frame.
    if (FAILED(hr) && hr != m_lastPresentResult)
    {
        const bool deviceLost = hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET;
        DeviceError::Check(hr, "Present", deviceLost ? LogLevel::Error : LogLevel::Warning);
    }
    m_lastPresentResult = hr;
    return hr;
}

void D3DClass::SetFullscreen(bool fullscreen)
{
    if (m_swapChain)
        m_swapChain->SetFullscreenState(fullscreen ? TRUE : FALSE, nullptr);
}

std::string D3DClass::GetFeatureLevelText(D3D_FEATURE_LEVEL level)
{
    // The values are the D3D_FEATURE_LEVEL enumerators, so 0xB100 is "11.1". Any level not listed
    // gets the default text.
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
    // Solid fill with back-face culling and depth clipping, bound at once as the starting state.
    m_defaultState = GetRasterizerState(solid);
    m_bound.BindRasterizerState(m_defaultState);

    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depth.DepthFunc = D3D11_COMPARISON_LESS;
    // StencilEnable stays false, so the masks and the keep/always operations only give the stencil
    // defined values.
    depth.StencilReadMask = 0xFF;
    depth.StencilWriteMask = 0xFF;
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;
    m_defaultDepthStencilState = GetDepthStencilState(depth);
    // The default depth test is LESS with writes on, and the stencil reference is 1.
    m_bound.BindDepthStencilState(m_defaultDepthStencilState, 1);

    D3D11_BLEND_DESC blend{};
    D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
    target.BlendEnable = TRUE;
    target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    // The alpha channel blends as source + destination × (1 − source alpha), while colour uses
    // ordinary source-alpha blending.
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = 0x0F;
    m_enableBlending = GetBlendState(blend);
    // Alpha blending is what Init leaves bound.
    m_bound.BindBlendState(m_enableBlending, nullptr, 0xFFFFFFFF);

    // The same description with blending off becomes the disable state.
    target.BlendEnable = FALSE;
    m_disableBlending = GetBlendState(blend);

    target.BlendEnable = TRUE;
    // IndependentBlendEnable stays false, so only target 0's settings apply to every bound target.
    // It is set to additive ONE/ONE here, with its blend operations still ADD from above.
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
    // Wireframe is built from the no-culling description, so it culls nothing either.
    D3D11_RASTERIZER_DESC wireframe = noCulling;
    wireframe.FillMode = D3D11_FILL_WIREFRAME;
    m_wireframe = GetRasterizerState(wireframe);

    const std::pair<ID3D11DeviceChild*, const char*> names[] = {{Read(m_defaultState), "DefaultState"},
                                                                {Read(m_enableBlending), "EnableBlending"},
                                                                {Read(m_disableBlending), "DisableBlending"},
                                                                {Read(m_additiveBlending), "AdditiveBlending"},
                                                                {Read(m_noCulling), "NoCulling"},
                                                                {Read(m_wireframe), "Wireframe"}};
    // Only states the cache actually produced get a debug name.
    for (const auto& named : names)
        if (named.first)
            Debug::SetD3DObjectName(named.first, std::string(named.second));
}

HRESULT D3DClass::SetMaximumFrameLatency(UINT count)
{
    IDXGIDevice1* dxgiDevice = nullptr;
    // With no device, returns E_FAIL before any query.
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
    // Without a swap chain, the caller's description is returned unchanged.
    if (m_swapChain)
        m_swapChain->GetDesc(&desc);
    return desc;
}

void D3DClass::InitText()
{
    // The text device is registered only when the renderer starts; the destructor unregisters it.
    if (m_text.Init())
        TextFormat::SetTextDevice(this);
}

bool D3DClass::CreateTextFormatWithFont(const TextFormat& format, const std::wstring& fontFilePath)
{
    // The font file is added before the format is created; only the format's creation decides the
    // result.
    m_text.AddFontFile(fontFilePath);
    return m_text.CreateTextFormat(format);
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <d2d1.h>
#include <d3d11_1.h>
#include <dwrite.h>
#include <dxgi1_2.h>

#include "graphics/BoundStateCache.h"
#include "graphics/DisplayAdapters.h"
#include "graphics/FileTextureStore.h"
#include "graphics/FramePacer.h"
#include "graphics/PipelineObjectCache.h"
#include "graphics/TextRenderer.h"
#include "graphics/Texture.h"

class TextFormat;

// The engine's one device wrapper: adapters and outputs, the Direct3D 11.1
// device and immediate context, the swap chain with the main render target,
// its copy and the main depth, and every pipeline object, view, texture and
// buffer the program uses. Objects are handed out as slots (the address of the
// stored interface pointer); the wrapper owns them until it is destroyed.
// Objects described alike are shared: a cache hit compares the stored
// description, never the key alone. One thread at a time may use it.
class D3DClass
{
public:
    D3DClass();
    ~D3DClass();
    D3DClass(const D3DClass&) = delete;
    D3DClass& operator=(const D3DClass&) = delete;

    // Device, swap chain and adapters.

    // Brings the device up for the window (its client size, and full screen or
    // not). Failures are logged at level 2; the caller tests Debug's error count.
    void Init(HWND window, int width, int height, bool fullscreen);
    std::vector<AdapterInfo> EnumerateAdapters(IDXGIFactory1* factory);
    std::vector<OutputInfo*> BuildOutputList(std::vector<AdapterInfo>& adapters);
    bool ChooseAdapter(DisplayConfiguration& configuration);
    // The swap chain for the description, or null after a level-2 line.
    IDXGISwapChain1* CreateSwapChain(IDXGIFactory1* factory, DXGI_SWAP_CHAIN_DESC& desc);
    // Makes (or, after a resize, refills) "MainRenderTarget" and "MainRenderTargetCopy".
    Texture* CreateMainRenderTarget(IDXGISwapChain1* swapChain);
    // Makes (or refills) "MainDSV" at the given size.
    void CreateMainDepth(IDXGISwapChain1* swapChain, UINT width, UINT height);
    void SetMainViewport(UINT width, UINT height);
    // Follows a new window size. The main Texture records and their slots stay
    // (materials and passes keep their pointers); only the resources behind
    // them are made anew. A minimised (zero-sized) window changes nothing.
    void Resize(int width, int height);
    // Present1 with sync interval 0, after a sleeping wait until the device has finished the frame
    // presented before (FramePacer); a failure is logged when it first appears.
    HRESULT Present();
    void ClearBackBuffer(const float colour[4]);
    void ClearRenderTarget(const Texture& texture, const float colour[4]);
    void ClearDepthStencil(const Texture& texture, UINT clearFlags, float depth, UINT8 stencil);
    void ClearDepthStencil(ID3D11DepthStencilView** view, UINT clearFlags, float depth);
    void SetFullscreen(bool fullscreen);
    static std::string GetFeatureLevelText(D3D_FEATURE_LEVEL level);

    ID3D11Device1* GetDevice() const { return m_device; }
    // Changes whenever a device is created (and differs between wrappers): what is cached about a
    // device's buffers is valid only while it stays the same.
    uint64_t GetDeviceGeneration() const { return m_deviceGeneration; }
    ID3D11DeviceContext1* GetDeviceContext() const { return m_context; }
    IDXGISwapChain1* GetSwapChain() const { return m_swapChain; }
    D3D_FEATURE_LEVEL GetFeatureLevel() const { return m_featureLevel; }
    // The chosen adapter's description; all zero before Init chose one.
    DXGI_ADAPTER_DESC1 GetAdapterDescription() const;
    const std::vector<AdapterInfo>& GetAdapters() const { return m_adapters; }
    Texture* GetMainRenderTarget() const { return m_mainRenderTarget; }
    Texture* GetMainDepth() const { return m_mainDepth; }
    Texture* GetMainRenderTargetCopy() const { return m_mainRenderTargetCopy; }
    const D3D11_VIEWPORT& GetMainViewport() const { return m_mainViewport; }

    // Cached pipeline objects.

    ID3D11RasterizerState** GetRasterizerState(const D3D11_RASTERIZER_DESC& desc)
    {
        return m_cache.GetRasterizerState(desc);
    }
    // The 11.1 states are stored as their base interface so that they bind like the others.
    ID3D11RasterizerState** GetRasterizerState1(const D3D11_RASTERIZER_DESC1& desc)
    {
        return m_cache.GetRasterizerState1(desc);
    }
    ID3D11DepthStencilState** GetDepthStencilState(const D3D11_DEPTH_STENCIL_DESC& desc)
    {
        return m_cache.GetDepthStencilState(desc);
    }
    ID3D11BlendState** GetBlendState(const D3D11_BLEND_DESC& desc) { return m_cache.GetBlendState(desc); }
    ID3D11BlendState** GetBlendState1(const D3D11_BLEND_DESC1& desc) { return m_cache.GetBlendState1(desc); }
    // A number of 0 or more is the sampler's identity; -1 keys it by its description.
    ID3D11SamplerState** GetSamplerState(const D3D11_SAMPLER_DESC& desc, int samplerNumber = -1)
    {
        return m_cache.GetSamplerState(desc, samplerNumber);
    }
    ID3D11SamplerState** FindSamplerState(int samplerKey) { return m_cache.FindSamplerState(samplerKey); }
    // The view of the whole resource, or of the description; one per resource slot and description.
    ID3D11DepthStencilView** GetDepthStencilView(ID3D11Resource** resource)
    {
        return m_cache.GetDepthStencilView(resource, nullptr);
    }
    ID3D11DepthStencilView** GetDepthStencilView(ID3D11Resource** resource, const D3D11_DEPTH_STENCIL_VIEW_DESC& desc)
    {
        return m_cache.GetDepthStencilView(resource, &desc);
    }
    ID3D11InputLayout** CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                          size_t bytecodeSize)
    {
        return m_cache.CreateInputLayout(elements, count, bytecode, bytecodeSize);
    }
    ID3D11InputLayout** CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, ID3DBlob* shader);
    ID3D11InputLayout** CreateInputLayout(const std::vector<D3D11_INPUT_ELEMENT_DESC>& elements, ID3DBlob* shader);

    // Owned textures: a new object on every call. The 2D form returns null when
    // the device refuses it; the 3D form always returns its slot.
    ID3D11Resource** CreateTexture2D(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data = nullptr);
    ID3D11Resource** CreateTexture3D(const D3D11_TEXTURE3D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data = nullptr);
    // A slot for a texture made elsewhere; the slot holds a reference of its own.
    ID3D11Resource** AdoptTexture2D(ID3D11Texture2D* texture);
    // The cached state, a new depth texture and the slot of its cached view.
    ID3D11DepthStencilView** CreateDepthBuffer(const D3D11_DEPTH_STENCIL_DESC& stateDesc,
                                               const D3D11_TEXTURE2D_DESC& textureDesc,
                                               const D3D11_DEPTH_STENCIL_VIEW_DESC& viewDesc);

    ID3D11DepthStencilState** GetDefaultDepthStencilState() const { return m_defaultDepthStencilState; }
    ID3D11BlendState** GetEnableBlendingState() const { return m_enableBlending; }
    ID3D11BlendState** GetDisableBlendingState() const { return m_disableBlending; }
    ID3D11BlendState** GetAdditiveBlendingState() const { return m_additiveBlending; }
    ID3D11RasterizerState** GetDefaultRasterizerState() const { return m_defaultState; }
    ID3D11RasterizerState** GetWireframeRasterizerState() const { return m_wireframe; }
    ID3D11RasterizerState** GetNoCullingRasterizerState() const { return m_noCulling; }

    // Text.

    void InitText();
    void CreateLayerRenderTarget(uint64_t layerId, const Texture& layerTexture)
    {
        m_text.CreateLayerRenderTarget(layerId, layerTexture);
    }
    void RecreateLayerRenderTarget(uint64_t layerId, const Texture& layerTexture)
    {
        m_text.RecreateLayerRenderTarget(layerId, layerTexture);
    }
    void BeginLayerDraw(uint64_t layerId, float scale = 1.0f) { m_text.BeginLayerDraw(layerId, scale); }
    HRESULT EndLayerDraw(uint64_t layerId) { return m_text.EndLayerDraw(layerId); }
    ID2D1SolidColorBrush* GetSolidBrush(uint64_t layerId, const D2D1_COLOR_F& colour)
    {
        return m_text.GetSolidBrush(layerId, colour);
    }
    bool CreateTextFormat(const TextFormat& format) { return m_text.CreateTextFormat(format); }
    bool CreateTextFormatWithFont(const TextFormat& format, const std::wstring& fontFilePath);
    IDWriteTextFormat* GetTextFormat(const TextFormat& format) const { return m_text.GetTextFormat(format); }
    void AddFontFile(const std::wstring& path) { m_text.AddFontFile(path); }
    void AddFontFiles(const std::vector<std::wstring>& paths) { m_text.AddFontFiles(paths); }
    void DrawText(uint64_t layerId, const std::wstring& text, const D2D1_COLOR_F& colour, const TextFormat& format,
                  const TextPlacement& placement)
    {
        m_text.DrawText(layerId, text, colour, format, placement);
    }
    void DrawText(uint64_t layerId, const std::string& text, const D2D1_COLOR_F& colour, const TextFormat& format,
                  const TextPlacement& placement)
    {
        m_text.DrawText(layerId, text, colour, format, placement);
    }
    TextRenderer& GetTextRenderer() { return m_text; }

    // Views, targets and textures from files.

    // A new view slot; it holds null when the device refuses the view.
    ID3D11RenderTargetView** CreateRenderTargetView(ID3D11Resource** resource,
                                                    const D3D11_RENDER_TARGET_VIEW_DESC* desc = nullptr);
    ID3D11ShaderResourceView** CreateShaderResourceView(ID3D11Resource** resource,
                                                        const D3D11_SHADER_RESOURCE_VIEW_DESC* desc = nullptr);
    ID3D11UnorderedAccessView** CreateUnorderedAccessView(ID3D11Resource** resource,
                                                          const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc = nullptr);

    // Texture files: the resource slot, and the view slot through the out
    // argument; both null (and a level-0 line) when the file cannot be used.
    ID3D11Resource** LoadDDSTexture(const std::wstring& path, ID3D11ShaderResourceView**& view)
    {
        return m_files.LoadDDS(path, view);
    }
    ID3D11Resource** LoadTGATexture(const std::wstring& path, ID3D11ShaderResourceView**& view)
    {
        return m_files.LoadTGA(path, view);
    }
    ID3D11Resource** LoadWICTexture(const std::wstring& path, ID3D11ShaderResourceView**& view)
    {
        return m_files.LoadWIC(path, view);
    }

    // Colour and depth targets: a colour texture binds its render-target view, a
    // depth texture its first depth view.
    void SetRenderTarget(const Texture& colour) { m_bound.BindRenderTarget(colour); }
    void SetRenderTargets(const Texture& colour, const Texture& depth) { m_bound.BindRenderTargets(colour, depth); }
    void SetRenderTargets(const std::vector<Texture*>& colours) { m_bound.BindRenderTargets(colours); }
    void SetRenderTargets(const std::vector<Texture*>& colours, const Texture& depth)
    {
        m_bound.BindRenderTargets(colours, depth);
    }
    void SetRenderTargetViews(const std::vector<ID3D11RenderTargetView**>& colours, const Texture& depth)
    {
        m_bound.BindRenderTargetViews(colours, depth);
    }
    // Keeps the bound colour targets, whether or not bind checking is on.
    void SetDepthTarget(const Texture& depth) { m_bound.BindDepthTarget(depth); }
    void SetDepthStencilOnly(ID3D11DepthStencilView** depthView) { m_bound.BindDepthStencilOnly(depthView); }
    void SetDepthStencilOnly(const Texture& depth) { m_bound.BindDepthStencilOnly(depth); }
    // Always issued.
    void UnbindRenderTargets() { m_bound.UnbindRenderTargets(); }
    void SetBackBufferTarget();
    void SetViewport(const D3D11_VIEWPORT& viewport);
    void SetViewports(const std::vector<D3D11_VIEWPORT>& viewports);

    void CopyBackBuffer();
    void CopyResource(const Texture& destination, const Texture& source);
    void CopySubresourceRegion(const Texture& destination, const Texture& source, const D3D11_BOX& sourceBox,
                               UINT destinationX);
    void CopySubresourceRegion(ID3D11Resource** destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource** source, UINT sourceSubresource, const D3D11_BOX* sourceBox);
    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox);

    // Buffers and named constant buffers.

    // Shared by description unless unique.
    ID3D11Buffer** CreateBuffer(const D3D11_BUFFER_DESC& desc, bool unique)
    {
        return m_cache.CreateBuffer(desc, unique);
    }
    // Shared by description and initial bytes; a buffer the GPU or CPU may write
    // (unordered access, stream output, CPU write access) is never shared.
    ID3D11Buffer** CreateBuffer(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA& data)
    {
        return m_cache.CreateBuffer(desc, data);
    }
    // One buffer per name; later requests get the same slot whatever they describe.
    ID3D11Buffer** CreateConstantBuffer(const std::wstring& name, const D3D11_BUFFER_DESC& desc)
    {
        return m_cache.CreateConstantBuffer(name, desc);
    }
    template <class T> ID3D11Buffer** CreateConstantBuffer(const std::wstring& name)
    {
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = sizeof(T);
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        return CreateConstantBuffer(name, desc);
    }
    // Geometry buffers (default usage): count vertices of stride bytes, or count 32-bit indices.
    // With data they are shared by their bytes; without data each request makes its own.
    ID3D11Buffer** CreateVertexBuffer(const void* vertices, UINT count, UINT stride)
    {
        return CreateGeometryBuffer(vertices, count * stride, D3D11_BIND_VERTEX_BUFFER);
    }
    ID3D11Buffer** CreateIndexBuffer(const uint32_t* indices, UINT count)
    {
        return CreateGeometryBuffer(indices, count * UINT(sizeof(uint32_t)), D3D11_BIND_INDEX_BUFFER);
    }
    ID3D11Buffer** FindConstantBuffer(const std::wstring& name) { return m_cache.FindConstantBuffer(name, true); }
    ID3D11Buffer** FindConstantBuffer(const std::wstring& name, bool logMiss)
    {
        return m_cache.FindConstantBuffer(name, logMiss);
    }
    // Data pointer of subresource 0, or null.
    void* MapConstantBuffer(ID3D11Buffer** buffer, D3D11_MAP mapType);
    void UnmapConstantBuffer(ID3D11Buffer** buffer);

    // Binding.

    // Each forwards to the bound-state cache, which records the bind and, with
    // bind checking on, skips a bind equal to the record.
    void SetVertexShaderResources(const std::vector<Texture*>& t)
    {
        m_bound.BindShaderResources(ShaderStage::Vertex, t, 0);
    }
    void SetHullShaderResources(const std::vector<Texture*>& t)
    {
        m_bound.BindShaderResources(ShaderStage::Hull, t, 0);
    }
    void SetDomainShaderResources(const std::vector<Texture*>& t)
    {
        m_bound.BindShaderResources(ShaderStage::Domain, t, 0);
    }
    void SetGeometryShaderResources(const std::vector<Texture*>& t)
    {
        m_bound.BindShaderResources(ShaderStage::Geometry, t, 0);
    }
    void SetPixelShaderResources(const std::vector<Texture*>& t, UINT startSlot = 0)
    {
        m_bound.BindShaderResources(ShaderStage::Pixel, t, startSlot);
    }
    void SetComputeShaderResources(const std::vector<Texture*>& t)
    {
        m_bound.BindShaderResources(ShaderStage::Compute, t, 0);
    }
    // Always issued.
    void SetPixelShaderResource(const Texture* texture, UINT slot) { m_bound.BindPixelShaderResource(texture, slot); }
    void UnbindVertexShaderResource(const Texture* t) { m_bound.UnbindShaderResource(ShaderStage::Vertex, t); }
    void UnbindHullShaderResource(const Texture* t) { m_bound.UnbindShaderResource(ShaderStage::Hull, t); }
    void UnbindDomainShaderResource(const Texture* t) { m_bound.UnbindShaderResource(ShaderStage::Domain, t); }
    void UnbindGeometryShaderResource(const Texture* t) { m_bound.UnbindShaderResource(ShaderStage::Geometry, t); }
    void UnbindPixelShaderResource(const Texture* t) { m_bound.UnbindShaderResource(ShaderStage::Pixel, t); }
    void UnbindComputeShaderResource(const Texture* t) { m_bound.UnbindShaderResource(ShaderStage::Compute, t); }
    // Removes the texture from every stage.
    void UnbindShaderResource(const Texture* texture);
    void UnbindVertexShaderResources() { m_bound.UnbindShaderResources(ShaderStage::Vertex); }
    void UnbindHullShaderResources() { m_bound.UnbindShaderResources(ShaderStage::Hull); }
    void UnbindDomainShaderResources() { m_bound.UnbindShaderResources(ShaderStage::Domain); }
    void UnbindGeometryShaderResources() { m_bound.UnbindShaderResources(ShaderStage::Geometry); }
    void UnbindPixelShaderResources() { m_bound.UnbindShaderResources(ShaderStage::Pixel); }
    // Also unbinds the compute stage's unordered-access views.
    void UnbindComputeShaderResources() { m_bound.UnbindShaderResources(ShaderStage::Compute); }
    void UnbindAllShaderResources();
    void SetVertexShaderSamplers(const std::vector<ID3D11SamplerState**>& s)
    {
        m_bound.BindSamplers(ShaderStage::Vertex, s);
    }
    void SetHullShaderSamplers(const std::vector<ID3D11SamplerState**>& s)
    {
        m_bound.BindSamplers(ShaderStage::Hull, s);
    }
    void SetDomainShaderSamplers(const std::vector<ID3D11SamplerState**>& s)
    {
        m_bound.BindSamplers(ShaderStage::Domain, s);
    }
    void SetGeometryShaderSamplers(const std::vector<ID3D11SamplerState**>& s)
    {
        m_bound.BindSamplers(ShaderStage::Geometry, s);
    }
    void SetPixelShaderSamplers(const std::vector<ID3D11SamplerState**>& s)
    {
        m_bound.BindSamplers(ShaderStage::Pixel, s);
    }
    void SetComputeShaderSamplers(const std::vector<ID3D11SamplerState**>& s)
    {
        m_bound.BindSamplers(ShaderStage::Compute, s);
    }
    void SetVertexShaderConstantBuffers(const std::vector<ID3D11Buffer**>& b)
    {
        m_bound.BindConstantBuffers(ShaderStage::Vertex, b);
    }
    void SetHullShaderConstantBuffers(const std::vector<ID3D11Buffer**>& b)
    {
        m_bound.BindConstantBuffers(ShaderStage::Hull, b);
    }
    void SetDomainShaderConstantBuffers(const std::vector<ID3D11Buffer**>& b)
    {
        m_bound.BindConstantBuffers(ShaderStage::Domain, b);
    }
    void SetGeometryShaderConstantBuffers(const std::vector<ID3D11Buffer**>& b)
    {
        m_bound.BindConstantBuffers(ShaderStage::Geometry, b);
    }
    // A null entry binds a null buffer and compares equal to whatever is recorded.
    void SetPixelShaderConstantBuffers(const std::vector<ID3D11Buffer**>& b)
    {
        m_bound.BindConstantBuffers(ShaderStage::Pixel, b);
    }
    void SetComputeShaderConstantBuffers(const std::vector<ID3D11Buffer**>& b)
    {
        m_bound.BindConstantBuffers(ShaderStage::Compute, b);
    }
    void UnbindAllConstantBuffers() { m_bound.UnbindAllConstantBuffers(); }
    void SetComputeShaderUnorderedAccessViews(const std::vector<Texture*>& t)
    {
        m_bound.BindComputeUnorderedAccessViews(t);
    }
    void UnbindComputeShaderUnorderedAccessViews() { m_bound.UnbindComputeUnorderedAccessViews(); }
    // Binds the first four buffers and records the whole list.
    void SetStreamOutputTargets(const std::vector<ID3D11Buffer**>& b) { m_bound.BindStreamOutputTargets(b); }
    void UnbindStreamOutputTargets() { m_bound.UnbindStreamOutputTargets(); }
    void SetRasterizerState(ID3D11RasterizerState** state) { m_bound.BindRasterizerState(state); }
    void SetDepthStencilState(ID3D11DepthStencilState** state, UINT stencilRef)
    {
        m_bound.BindDepthStencilState(state, stencilRef);
    }
    void SetBlendState(ID3D11BlendState** state, const FLOAT blendFactor[4], UINT sampleMask)
    {
        m_bound.BindBlendState(state, blendFactor, sampleMask);
    }
    void SetInputLayout(ID3D11InputLayout** layout) { m_bound.BindInputLayout(layout); }
    void SetVertexBuffer(ID3D11Buffer** buffer, UINT stride, UINT startSlot, UINT offset)
    {
        m_bound.BindVertexBuffer(buffer, stride, startSlot, offset);
    }
    void SetVertexBuffers(const std::vector<ID3D11Buffer**>& buffers, const UINT* strides)
    {
        m_bound.BindVertexBuffers(buffers, strides);
    }
    void SetIndexBuffer(ID3D11Buffer** buffer) { m_bound.BindIndexBuffer(buffer); }
    void SetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology);
    void Dispatch(UINT x, UINT y, UINT z);
    // Named GPU events; nothing when the runtime offers no annotation interface.
    void BeginEvent(const std::wstring& name);
    void EndEvent();
    void SetBindChecking(bool on) { m_bound.SetBindChecking(on); }
    bool GetBindChecking() const { return m_bound.bindChecking; }
    HRESULT SetMaximumFrameLatency(UINT count);
    DXGI_SWAP_CHAIN_DESC& GetSwapChainDesc(DXGI_SWAP_CHAIN_DESC& desc) const;
    // The bound-state record, for passes that bind states themselves.
    BoundStateCache& GetBoundState() { return m_bound; }

private:
    ID3D11Buffer** CreateGeometryBuffer(const void* data, UINT byteWidth, UINT bindFlags)
    {
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = byteWidth;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = bindFlags;
        if (!data)
            return CreateBuffer(desc, false);
        const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        return CreateBuffer(desc, initial);
    }
    template <class I> I** NewCell(std::vector<I**>& list);
    ID3D11Resource** RecreateTexture2D(ID3D11Resource** cell, const D3D11_TEXTURE2D_DESC& desc,
                                       const D3D11_SUBRESOURCE_DATA* data);
    ID3D11RenderTargetView** RecreateRenderTargetView(ID3D11RenderTargetView** cell, ID3D11Resource** resource,
                                                      const D3D11_RENDER_TARGET_VIEW_DESC* desc);
    ID3D11ShaderResourceView** RecreateShaderResourceView(ID3D11ShaderResourceView** cell, ID3D11Resource** resource,
                                                          const D3D11_SHADER_RESOURCE_VIEW_DESC* desc);
    ID3D11UnorderedAccessView** RecreateUnorderedAccessView(ID3D11UnorderedAccessView** cell, ID3D11Resource** resource,
                                                            const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc);
    void RecreateDepthStencilView(ID3D11DepthStencilView** cell, ID3D11Resource** resource,
                                  const D3D11_DEPTH_STENCIL_VIEW_DESC* desc);
    void CreateNamedStates();
    Texture* StoreMainTexture(const Texture& record);
    void FillCopyTarget(const D3D11_TEXTURE2D_DESC& desc);
    void ReleaseMainTargetResources();
    void ReleaseAll();

    BoundStateCache m_bound;
    std::vector<AdapterInfo> m_adapters;
    std::vector<OutputInfo*> m_outputs;
    std::vector<IDXGIAdapter1*> m_adapterReleases;
    std::vector<IDXGIOutput*> m_outputReleases;
    AdapterInfo* m_chosenAdapter = nullptr;
    OutputInfo* m_chosenOutput = nullptr;
    D3D_FEATURE_LEVEL m_featureLevel = D3D_FEATURE_LEVEL_11_0;
    IDXGISwapChain1* m_swapChain = nullptr;
    ID3D11Device1* m_device = nullptr;
    uint64_t m_deviceGeneration = 0;
    ID3D11DeviceContext1* m_context = nullptr;
    ID3DUserDefinedAnnotation* m_annotation = nullptr;
    TextRenderer m_text;
    Texture* m_mainRenderTargetCopy = nullptr;
    Texture* m_mainRenderTarget = nullptr;
    D3D11_VIEWPORT m_mainViewport{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    Texture* m_mainDepth = nullptr;
    // Until the texture store takes them, the main targets' records live here;
    // map nodes never move, so the pointers above stay valid.
    std::unordered_map<std::wstring, Texture> m_mainTextures;

    std::vector<ID3D11RenderTargetView**> m_renderTargetViews;
    std::vector<ID3D11ShaderResourceView**> m_shaderResourceViews;
    std::vector<ID3D11UnorderedAccessView**> m_unorderedAccessViews;
    std::vector<ID3D11Resource**> m_adoptedTextures2D;
    std::vector<ID3D11Resource**> m_createdTextures2D;
    std::vector<ID3D11Resource**> m_createdTextures3D;
    FileTextureStore m_files;

    PipelineObjectCache m_cache;

    ID3D11DepthStencilState** m_defaultDepthStencilState = nullptr;
    ID3D11BlendState** m_enableBlending = nullptr;
    ID3D11BlendState** m_disableBlending = nullptr;
    ID3D11BlendState** m_additiveBlending = nullptr;
    ID3D11RasterizerState** m_defaultState = nullptr;
    ID3D11RasterizerState** m_wireframe = nullptr;
    ID3D11RasterizerState** m_noCulling = nullptr;

    HRESULT m_lastPresentResult = S_OK;
    FramePacer m_pacer;
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d11_1.h>

class D3DClass;

// A named texture on the GPU: slots of its resource and views (the objects
// themselves belong to D3DClass), its 2D description, the viewport for
// rendering into it and which views exist. Stored by value in the texture
// store; users keep pointers to the stored record. Copying copies the slots,
// not the Direct3D objects.
class Texture
{
public:
    std::wstring name;
    D3D11_TEXTURE2D_DESC description{};
    ID3D11Resource** resource = nullptr;
    ID3D11ShaderResourceView** shaderResourceView = nullptr;
    ID3D11RenderTargetView** renderTargetView = nullptr;
    ID3D11UnorderedAccessView** unorderedAccessView = nullptr;
    // The first entry is the texture's depth view.
    std::vector<ID3D11DepthStencilView**> depthStencilViews;
    D3D11_VIEWPORT viewport{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    bool hasShaderResourceView = false;
    bool hasRenderTargetView = false;
    bool hasDepthStencilViews = false;
    bool hasUnorderedAccessView = false;
    // File textures never get render-target, depth or unordered-access views by default.
    bool loadedFromFile = false;

    // View masks of CreateFromResource.
    static constexpr uint32_t kShaderResourceView = 2;
    static constexpr uint32_t kRenderTargetView = 4;
    static constexpr uint32_t kDepthStencilView = 8;
    static constexpr uint32_t kUnorderedAccessView = 16;

    // Creation. Each names the record, fills it and stores it in the TextureManager; the result
    // is the stored entry, which is the one already stored when the name is taken.

    // A new 2D texture with default views for its bind flags (a render target also gets the
    // full-size viewport).
    static Texture* Create(const D3D11_TEXTURE2D_DESC& desc, const std::wstring& name);
    static Texture* CreateWithViewport(const D3D11_TEXTURE2D_DESC& desc, const std::wstring& name,
                                       const D3D11_VIEWPORT& viewport);
    // Wraps an existing 2D texture with the default views of the mask. The resource slot is
    // dropped when the wrapping logged an error.
    static Texture* CreateFromResource(ID3D11Resource** resource, const std::wstring& name, uint32_t viewMask);
    static Texture* CreateFromResourceWithViewDesc(ID3D11Resource** resource, const std::wstring& name,
                                                   const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDesc);
    static Texture* CreateRenderTargetFromResource(ID3D11Resource** resource, const std::wstring& name,
                                                   const D3D11_RENDER_TARGET_VIEW_DESC& targetDesc,
                                                   const D3D11_VIEWPORT& viewport);
    static Texture* CreateRenderTargetFromResource(ID3D11Resource** resource, const std::wstring& name,
                                                   const D3D11_RENDER_TARGET_VIEW_DESC& targetDesc,
                                                   const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDesc,
                                                   const D3D11_VIEWPORT& viewport);
    static Texture* CreateDepthFromResource(ID3D11Resource** resource, const std::wstring& name,
                                            const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDesc,
                                            const std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC>& depthDescs);
    // A 32-bit depth target of the given size that shaders can also read (R32_FLOAT view, D32_FLOAT
    // depth view), made on device; null with a level-1 message when the texture cannot be made.
    static Texture* CreateReadableDepth(D3DClass& device, UINT width, UINT height, const std::wstring& name);
    static Texture* CreateDepthOnlyFromResource(ID3D11Resource** resource, const std::wstring& name,
                                                const std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC>& depthDescs);
    // Reads "Pathes.Texture" + name by its extension (dds, vol, tga, else an image through WIC)
    // into this record and stores it; a file that fails leaves the record without resource, with
    // a level-1 message.
    Texture* Load(const std::wstring& name);
    // Reads a volume-texture file into this record as a 3D texture: 0, or E_FAIL (logged at
    // level 1) when the file does not open or its header does not fit the file or the format.
    HRESULT LoadVolume(const std::wstring& path);

    // Views; each sets its flag. File textures get no render-target, depth or unordered-access
    // view from the default forms.
    void CreateShaderResourceView();
    void CreateShaderResourceView(const D3D11_SHADER_RESOURCE_VIEW_DESC& desc);
    void CreateRenderTargetView();
    void CreateRenderTargetView(const D3D11_RENDER_TARGET_VIEW_DESC& desc, const D3D11_VIEWPORT* viewport = nullptr);
    void CreateDepthStencilViews();
    void CreateDepthStencilViews(const std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC>& descs);
    void CreateUnorderedAccessView();
    void CreateUnorderedAccessView(const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc);

    // Captures the resource and writes it as a DDS file; the result code of the failing step.
    static HRESULT SaveToDDS(ID3D11Resource** resource, const std::wstring& fileName);
    HRESULT SaveToDDSFile(const std::wstring& fileName) const;

    // Releases the Direct3D objects behind the slots and forgets the slots; with the flag also
    // removes every TextureManager entry of this name (which may be this record: do not touch
    // it afterwards).
    void Release(bool removeFromManager);
    // Remakes the texture and the views it had at the new size, in place.
    void Resize(UINT width, UINT height);
    // Forgets every slot without touching what is behind it (the device wrapper is going away).
    void ForgetSlots();

    static Texture* Register(const std::wstring& name, const Texture& texture);
    static void Unregister(const std::wstring& name);

    D3D11_TEXTURE2D_DESC GetDesc() const { return description; }
    ID3D11Resource** GetResource() const { return resource; }
    ID3D11ShaderResourceView** GetShaderResourceView() const { return shaderResourceView; }
    ID3D11RenderTargetView** GetRenderTargetView() const { return renderTargetView; }
    ID3D11UnorderedAccessView** GetUnorderedAccessView() const { return unorderedAccessView; }
    ID3D11DepthStencilView** GetDepthStencilView() const
    {
        return depthStencilViews.empty() ? nullptr : depthStencilViews.front();
    }
    const std::vector<ID3D11DepthStencilView**>& GetDepthStencilViews() const { return depthStencilViews; }
    const D3D11_VIEWPORT& GetViewport() const { return viewport; }
    bool IsValid() const { return resource != nullptr && shaderResourceView != nullptr; }
};

// The description of a plain 2D texture: one mip level, one sample, default usage.
inline D3D11_TEXTURE2D_DESC Texture2DDesc(UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags,
                                          UINT arraySize = 1)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    return desc;
}

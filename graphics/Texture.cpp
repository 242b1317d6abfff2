/*
 * Builds Texture records for new 2D textures, wrapped existing resources, image files and 3D
 * volume files, and makes their views through the D3DClass from Application. Each creation path
 * fills a record, local or this one, and then Register copies it into the TextureManager. Callers
 * keep the returned stored entry, never the local record. Slots are pointers into objects held by
 * D3DClass, so Release, Resize and ForgetSlots act on the shared slot as well as on the record.
 * Resize reads back the descriptions of the views it finds, releases everything and remakes the
 * texture and those views at the new size.
 */
#include "graphics/Texture.h"

#include <cstring>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/TextureManager.h"
#include "graphics/VolumeTextureFile.h"
#include "platform/texture/DDSTextureWriter.h"
#include "platform/texture/TextureCapture.h"

namespace
{
// Takes the record's slot pointer by reference: it releases the object and nulls the shared slot,
// so every holder of that slot sees null, then nulls the record's own pointer.
template <class I> void ReleaseSlot(I**& slot)
{
    if (slot && *slot)
    {
        (*slot)->Release();
        *slot = nullptr;
    }
    slot = nullptr;
}

// True only when both the slot and the object in it exist; every dereference in this file is
// guarded by it.
template <class I> bool Holds(I** slot)
{
    return slot && *slot;
}

// Covers the whole texture with depth 0 to 1; for example a 1280x720 description gives a viewport
// of 1280 by 720 at the origin.
D3D11_VIEWPORT FullViewport(const D3D11_TEXTURE2D_DESC& desc)
{
    return D3D11_VIEWPORT{0.0f, 0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height), 0.0f, 1.0f};
}

// The 2D description of a resource; false when it is not a 2D texture.
bool ReadTexture2DDesc(ID3D11Resource** resource, D3D11_TEXTURE2D_DESC& desc)
{
    if (!Holds(resource))
        return false;
    ID3D11Texture2D* texture = nullptr;
    // Fails for resources that are not 2D, such as the 3D textures LoadVolume makes. The reference
    // it adds is dropped right after GetDesc.
    if (FAILED((*resource)->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture))))
        return false;
    texture->GetDesc(&desc);
    texture->Release();
    return true;
}

// Starts a record that wraps an existing 2D texture.
Texture WrapResource(ID3D11Resource** resource, const std::wstring& name)
{
    Texture record;
    record.name = name;
    record.resource = resource;
    // The result is ignored, so a wrapped resource that is not 2D keeps an all-zero description;
    // Resize and CreateRenderTargetView read that description later.
    ReadTexture2DDesc(resource, record.description);
    return record;
}

bool IsAllZero(const D3D11_TEXTURE2D_DESC& desc)
{
    // Compares bytes against a value-initialised description, so only a record that never had any
    // field set counts as empty.
    const D3D11_TEXTURE2D_DESC zero{};
    return std::memcmp(&desc, &zero, sizeof(desc)) == 0;
}
}   // namespace

Texture* Texture::Create(const D3D11_TEXTURE2D_DESC& desc, const std::wstring& name)
{
    Texture record;
    record.name = name;
    record.description = desc;
    // Without a D3DClass the resource slot stays null, yet the view calls below still set their
    // flags.
    if (D3DClass* d3d = Application::GetD3DClass())
        record.resource = d3d->CreateTexture2D(desc);
    if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE)
        record.CreateShaderResourceView();
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET)
        record.CreateRenderTargetView();
    if (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL)
        record.CreateDepthStencilViews();
    if (desc.BindFlags & D3D11_BIND_UNORDERED_ACCESS)
        record.CreateUnorderedAccessView();
    // The store keeps a copy; the local record dies here, so only the returned pointer is valid.
    return Register(name, record);
}

Texture* Texture::CreateWithViewport(const D3D11_TEXTURE2D_DESC& desc, const std::wstring& name,
                                     const D3D11_VIEWPORT& viewport)
{
    // The viewport is set after Create, so it replaces the full-size one that a render-target bind
    // flag gave. It lands on whatever entry Register returned.
    Texture* stored = Create(desc, name);
    stored->viewport = viewport;
    return stored;
}

Texture* Texture::CreateFromResource(ID3D11Resource** resource, const std::wstring& name, uint32_t viewMask)
{
    // A snapshot of the error count, so that only errors logged from here on are counted.
    const int errorsBefore = Debug::GetErrorCount();
    Texture record = WrapResource(resource, name);
    // For example a mask of 6 (2 and 4) gives a shader-resource and a render-target view; the
    // value 1 matches none of these tests.
    if (viewMask & kShaderResourceView)
        record.CreateShaderResourceView();
    if (viewMask & kRenderTargetView)
        record.CreateRenderTargetView();
    if (viewMask & kDepthStencilView)
        record.CreateDepthStencilViews();
    if (viewMask & kUnorderedAccessView)
        record.CreateUnorderedAccessView();
    // Only an error of this wrapping drops the resource; earlier errors of the program do not.
    if (Debug::GetErrorCount() > errorsBefore)
        record.resource = nullptr;
    return Register(name, record);
}

Texture* Texture::CreateFromResourceWithViewDesc(ID3D11Resource** resource, const std::wstring& name,
                                                 const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDesc)
{
    Texture record = WrapResource(resource, name);
    record.CreateShaderResourceView(viewDesc);
    return Register(name, record);
}

Texture* Texture::CreateRenderTargetFromResource(ID3D11Resource** resource, const std::wstring& name,
                                                 const D3D11_RENDER_TARGET_VIEW_DESC& targetDesc,
                                                 const D3D11_VIEWPORT& viewport)
{
    Texture record = WrapResource(resource, name);
    // The viewport comes from the argument, so the description, which may be all zero for a
    // wrapped resource, is not used for it.
    record.CreateRenderTargetView(targetDesc, &viewport);
    return Register(name, record);
}

Texture* Texture::CreateRenderTargetFromResource(ID3D11Resource** resource, const std::wstring& name,
                                                 const D3D11_RENDER_TARGET_VIEW_DESC& targetDesc,
                                                 const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDesc,
                                                 const D3D11_VIEWPORT& viewport)
{
    Texture record = WrapResource(resource, name);
    record.CreateRenderTargetView(targetDesc, &viewport);
    record.CreateShaderResourceView(viewDesc);
    return Register(name, record);
}

Texture* Texture::CreateDepthFromResource(ID3D11Resource** resource, const std::wstring& name,
                                          const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDesc,
                                          const std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC>& depthDescs)
{
    Texture record = WrapResource(resource, name);
    record.CreateShaderResourceView(viewDesc);
    record.CreateDepthStencilViews(depthDescs);
    return Register(name, record);
}

Texture* Texture::CreateReadableDepth(D3DClass& device, UINT width, UINT height, const std::wstring& name)
{
    // A typeless format lets the same texture be viewed both as D32 depth and as an R32 float
    // shader input.
    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(width, height, DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
    ID3D11Resource** resource = device.CreateTexture2D(desc);
    if (!resource)
    {
        Debug::LogError(L"Could not create the depth target " + name, LogLevel::Warning);
        // Returns before anything is registered, so no store entry exists under this name.
        return nullptr;
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R32_FLOAT;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // One mip level, matching the single level Texture2DDesc asks for; MostDetailedMip stays 0
    // from the zero initialisation.
    viewDesc.Texture2D.MipLevels = 1;
    D3D11_DEPTH_STENCIL_VIEW_DESC depthDesc{};
    depthDesc.Format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    // The one-element vector selects the explicit depth-view form rather than the default form.
    return CreateDepthFromResource(resource, name, viewDesc, {depthDesc});
}

Texture* Texture::CreateDepthOnlyFromResource(ID3D11Resource** resource, const std::wstring& name,
                                              const std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC>& depthDescs)
{
    Texture record = WrapResource(resource, name);
    record.CreateDepthStencilViews(depthDescs);
    return Register(name, record);
}

Texture* Texture::Load(const std::wstring& textureName)
{
    // The name is set first so that a failed load is still stored under it.
    name = textureName;
    // The prefix and name are joined with no separator, so the configured prefix must end with its
    // own separator.
    const std::wstring path = Configuration::GetWString("Pathes.Texture", L"") + textureName;
    const size_t dot = path.find_last_of(L'.');
    // Everything after the last dot, compared case-sensitively below. So "sky.dds" goes to the DDS
    // loader, while "SKY.DDS" and "dir.v2/file" both fall through to WIC.
    const std::wstring extension = dot == std::wstring::npos ? path : path.substr(dot + 1);

    // A path whose only '.' is its first character names no loader; it is reported like any
    // other file that gives no texture.
    if (dot != 0)
    {
        D3DClass* d3d = Application::GetD3DClass();
        ID3D11ShaderResourceView** view = nullptr;
        if (extension == L"dds")
        {
            // The loader fills view through the out parameter; without a D3DClass both the
            // resource and the view are null.
            resource = d3d ? d3d->LoadDDSTexture(path, view) : nullptr;
            shaderResourceView = view;
        }
        else if (extension == L"vol")
        {
            // LoadVolume fills resource and shaderResourceView itself. When it fails, its own
            // message, this one and the one at the check below are all logged.
            if (FAILED(LoadVolume(path)))
                Debug::LogError(L"Error while loading volumen texture from " + path, LogLevel::Warning);
        }
        else if (extension == L"tga")
        {
            resource = d3d ? d3d->LoadTGATexture(path, view) : nullptr;
            shaderResourceView = view;
        }
        else
        {
            resource = d3d ? d3d->LoadWICTexture(path, view) : nullptr;
            shaderResourceView = view;
        }
    }

    // Success needs both the resource and the view. loadedFromFile then stops the default forms
    // from adding render-target, depth or unordered-access views later.
    if (Holds(resource) && Holds(shaderResourceView))
    {
        hasShaderResourceView = true;
        hasRenderTargetView = false;
        loadedFromFile = true;
    }
    else
    {
        Debug::LogError(L"Error while loading texture from " + path, LogLevel::Warning);
    }
    // Registers even after a failure, so the store gets an entry with empty slots.
    return Register(name, *this);
}

HRESULT Texture::LoadVolume(const std::wstring& path)
{
    VolumeTextureFile file;
    std::string reason;
    bool opened = false;
    // opened tells a file that could not be opened apart from one whose contents were rejected;
    // each case logs its own message.
    if (!file.ReadFile(path, reason, opened))
    {
        if (!opened)
            Debug::LogError(L"Could not open volume texture file. (" + path + L")", LogLevel::Warning);
        else
            Debug::LogError(L"Invalid volume texture file (" + StringToWString(reason) + L"). (" + path + L")", LogLevel::Warning);
        return E_FAIL;
    }

    // Each level's pointer points into file.data, which stays alive only until this function
    // returns; CreateTexture3D runs before that.
    std::vector<D3D11_SUBRESOURCE_DATA> levels;
    levels.reserve(file.levels.size());
    for (const VolumeTextureFile::Level& level : file.levels)
        levels.push_back(D3D11_SUBRESOURCE_DATA{file.data.data() + level.offset, level.rowPitch, level.slicePitch});

    D3D11_TEXTURE3D_DESC desc{};
    desc.Width = static_cast<UINT>(file.width);
    desc.Height = static_cast<UINT>(file.height);
    desc.Depth = static_cast<UINT>(file.depth);
    // One subresource per level, so a file with 3 levels becomes a 3-mip texture.
    desc.MipLevels = static_cast<UINT>(file.levels.size());
    desc.Format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;

    D3DClass* d3d = Application::GetD3DClass();
    // No message here; Load reports the failure.
    if (!d3d)
        return E_FAIL;
    resource = d3d->CreateTexture3D(desc, levels.data());

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
    viewDesc.Texture3D.MostDetailedMip = 0;
    // The view covers every mip from the most detailed one.
    viewDesc.Texture3D.MipLevels = desc.MipLevels;
    shaderResourceView = d3d->CreateShaderResourceView(resource, &viewDesc);
    // S_OK whether or not the texture and view slots came back; Load's Holds check catches empty
    // ones.
    return S_OK;
}

void Texture::CreateShaderResourceView()
{
    // Unlike the render-target, depth and unordered-access forms, shader-resource views are made
    // for file textures too.
    if (D3DClass* d3d = Application::GetD3DClass())
        shaderResourceView = d3d->CreateShaderResourceView(resource);
    hasShaderResourceView = true;
}

void Texture::CreateShaderResourceView(const D3D11_SHADER_RESOURCE_VIEW_DESC& desc)
{
    if (D3DClass* d3d = Application::GetD3DClass())
        shaderResourceView = d3d->CreateShaderResourceView(resource, &desc);
    hasShaderResourceView = true;
}

void Texture::CreateRenderTargetView()
{
    // Reset to the description's full size; for a wrapped resource that is not 2D, this gives a 0
    // by 0 viewport.
    viewport = FullViewport(description);
    if (!loadedFromFile)
        if (D3DClass* d3d = Application::GetD3DClass())
            renderTargetView = d3d->CreateRenderTargetView(resource);
    hasRenderTargetView = true;
}

void Texture::CreateRenderTargetView(const D3D11_RENDER_TARGET_VIEW_DESC& desc, const D3D11_VIEWPORT* newViewport)
{
    // A null viewport keeps the current one.
    if (newViewport)
        viewport = *newViewport;
    if (!loadedFromFile)
        if (D3DClass* d3d = Application::GetD3DClass())
            renderTargetView = d3d->CreateRenderTargetView(resource, &desc);
    hasRenderTargetView = true;
}

void Texture::CreateDepthStencilViews()
{
    if (!loadedFromFile)
        if (D3DClass* d3d = Application::GetD3DClass())
            depthStencilViews.push_back(d3d->GetDepthStencilView(resource));
    hasDepthStencilViews = true;
}

void Texture::CreateDepthStencilViews(const std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC>& descs)
{
    // An empty list falls back to the default form, which honours loadedFromFile; the explicit
    // form below does not check it.
    if (descs.empty())
    {
        CreateDepthStencilViews();
        return;
    }
    if (D3DClass* d3d = Application::GetD3DClass())
        for (const D3D11_DEPTH_STENCIL_VIEW_DESC& desc : descs)
            depthStencilViews.push_back(d3d->GetDepthStencilView(resource, desc));
    hasDepthStencilViews = true;
}

void Texture::CreateUnorderedAccessView()
{
    if (!loadedFromFile)
        if (D3DClass* d3d = Application::GetD3DClass())
            unorderedAccessView = d3d->CreateUnorderedAccessView(resource);
    hasUnorderedAccessView = true;
}

void Texture::CreateUnorderedAccessView(const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc)
{
    // Like the explicit depth form, this one does not check loadedFromFile.
    if (D3DClass* d3d = Application::GetD3DClass())
        unorderedAccessView = d3d->CreateUnorderedAccessView(resource, &desc);
    hasUnorderedAccessView = true;
}

HRESULT Texture::SaveToDDS(ID3D11Resource** source, const std::wstring& fileName)
{
    D3DClass* d3d = Application::GetD3DClass();
    DirectX::CapturedTexture captured;
    // Without a D3DClass or an object in the slot, this gives E_INVALIDARG and is logged as a
    // capture failure.
    HRESULT hr = d3d && Holds(source)
                     ? DirectX::CaptureTexture(d3d->GetDevice(), d3d->GetDeviceContext(), *source, captured)
                     : E_INVALIDARG;
    if (FAILED(hr))
    {
        Debug::LogError(L"Could not capture image, which should later be saved to: " + fileName, LogLevel::Message);
        return hr;
    }
    // Writes the CPU copy made by CaptureTexture.
    hr = DirectX::SaveToDDSFile(captured, DirectX::DDS_FLAGS_NONE, fileName.c_str());
    if (FAILED(hr))
        Debug::LogError(L"Could not save image to dds file: " + fileName, LogLevel::Message);
    return hr;
}

HRESULT Texture::SaveToDDSFile(const std::wstring& fileName) const
{
    return SaveToDDS(resource, fileName);
}

void Texture::Release(bool removeFromManager)
{
    // The resource is always released; views only when their flag is set, so a view slot whose
    // flag is false is left untouched.
    ReleaseSlot(resource);
    if (hasShaderResourceView)
    {
        ReleaseSlot(shaderResourceView);
        hasShaderResourceView = false;
    }
    if (hasRenderTargetView)
    {
        ReleaseSlot(renderTargetView);
        hasRenderTargetView = false;
    }
    if (hasUnorderedAccessView)
    {
        ReleaseSlot(unorderedAccessView);
        hasUnorderedAccessView = false;
    }
    if (hasDepthStencilViews)
    {
        for (ID3D11DepthStencilView**& view : depthStencilViews)
            ReleaseSlot(view);
        depthStencilViews.clear();
        hasDepthStencilViews = false;
    }
    if (removeFromManager)
        Unregister(std::wstring(name));
}

void Texture::ForgetSlots()
{
    // Only the record's pointers are cleared; the description, viewport and loadedFromFile stay.
    resource = nullptr;
    shaderResourceView = nullptr;
    renderTargetView = nullptr;
    unorderedAccessView = nullptr;
    depthStencilViews.clear();
    hasShaderResourceView = hasRenderTargetView = hasDepthStencilViews = hasUnorderedAccessView = false;
}

void Texture::Resize(UINT width, UINT height)
{
    // The view descriptions must be read now, because Release destroys the views. A flag with an
    // empty slot counts as no view.
    const bool hadShaderResourceView = hasShaderResourceView && Holds(shaderResourceView);
    const bool hadRenderTargetView = hasRenderTargetView && Holds(renderTargetView);
    const bool hadUnorderedAccessView = hasUnorderedAccessView && Holds(unorderedAccessView);
    D3D11_SHADER_RESOURCE_VIEW_DESC shaderResourceDesc{};
    D3D11_RENDER_TARGET_VIEW_DESC renderTargetDesc{};
    D3D11_UNORDERED_ACCESS_VIEW_DESC unorderedAccessDesc{};
    std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC> depthDescs;
    if (hadShaderResourceView)
        (*shaderResourceView)->GetDesc(&shaderResourceDesc);
    if (hadRenderTargetView)
        (*renderTargetView)->GetDesc(&renderTargetDesc);
    if (hadUnorderedAccessView)
        (*unorderedAccessView)->GetDesc(&unorderedAccessDesc);
    // Empty depth slots are skipped, so only views that really exist are remade.
    if (hasDepthStencilViews)
        for (ID3D11DepthStencilView** view : depthStencilViews)
            if (Holds(view))
            {
                D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
                (*view)->GetDesc(&desc);
                depthDescs.push_back(desc);
            }

    if (!Holds(resource))
    {
        Debug::LogError("No Texture resource which could be used.", LogLevel::Warning);
        return;
    }
    D3D11_TEXTURE2D_DESC current{};
    if (!ReadTexture2DDesc(resource, current))
    {
        Debug::LogError("Can't handle resize for this resource type.", LogLevel::Warning);
        return;
    }
    // File textures keep no description of their own; the resource has it.
    if (IsAllZero(description))
        description = current;

    // Only the size changes; format, mip count and bind flags stay as before.
    description.Width = width;
    description.Height = height;
    // false keeps the store entry, so pointers to this record remain valid.
    Release(false);
    // Only the viewport's size follows; its origin and depth range stay.
    viewport.Width = static_cast<float>(width);
    viewport.Height = static_cast<float>(height);

    D3DClass* d3d = Application::GetD3DClass();
    // Without a D3DClass the record is left with no resource and no views.
    if (!d3d)
        return;
    // The new texture is made from the description alone, so a file texture's contents are not
    // read again.
    resource = d3d->CreateTexture2D(description);
    if (hadShaderResourceView)
        CreateShaderResourceView(shaderResourceDesc);
    // File textures only get their shader-resource view back.
    if (loadedFromFile)
        return;
    if (hadRenderTargetView)
    {
        // Remade directly with the old description; since this is past the file-texture return, no
        // loadedFromFile check is needed.
        renderTargetView = d3d->CreateRenderTargetView(resource, &renderTargetDesc);
        hasRenderTargetView = true;
    }
    if (hadUnorderedAccessView)
        CreateUnorderedAccessView(unorderedAccessDesc);
    // Only when at least one depth view existed; an empty list here would make a default view.
    if (!depthDescs.empty())
        CreateDepthStencilViews(depthDescs);
}

Texture* Texture::Register(const std::wstring& textureName, const Texture& texture)
{
    // The result is the entry in the store, which may be an earlier one of the same name.
    return TextureManager::Instance()->Add(textureName, texture);
}

void Texture::Unregister(const std::wstring& textureName)
{
    // Removes every entry of this name, including the caller's own record when it is one of them.
    TextureManager::Instance()->Remove(textureName);
}

/*
 * Loads textures from DDS, WIC-readable and TGA files and hands out pointers to interface slots.
 * DDS and WIC textures live in one entry per path, found by the FNV-1a hash of the path's
 * characters plus a full path comparison, so loading the same path again replaces the texture
 * behind the same slot. TGA textures go instead into the caller's created-texture list, and every
 * view cell, of any format, joins the caller's view list. Loads use the device and context set by
 * SetDevice.
 */
#include "graphics/FileTextureStore.h"

#include "core/Debug.h"
#include "graphics/DescriptionHash.h"
#include "platform/texture/DDSTextureLoader.h"
#include "platform/texture/TGATextureLoader.h"
#include "platform/texture/WICTextureLoader.h"

// Both lists are held by reference, so they must outlive the store, which only appends
// heap-allocated cells to them.
FileTextureStore::FileTextureStore(std::vector<ID3D11Resource**>& createdTextures,
                                   std::vector<ID3D11ShaderResourceView**>& shaderResourceViews)
    : m_createdTextures(createdTextures), m_shaderResourceViews(shaderResourceViews)
{
}

void FileTextureStore::SetDevice(ID3D11Device1* device, ID3D11DeviceContext1* context)
{
    m_device = device;
    m_context = context;
}

void FileTextureStore::ReleaseAll()
{
    // Entries are kept with null resources, so slots handed out earlier stay valid and read null.
    for (auto& entry : m_entries)
    {
        if (entry.second.resource)
            entry.second.resource->Release();
        entry.second.resource = nullptr;
    }
}

uint64_t FileTextureStore::FileNameKey(const std::wstring& path)
{
    // The key covers the exact wide characters, so paths that differ only in case or separators
    // get separate entries.
    return DescriptionHash::Fnv1a(path.data(), path.size() * sizeof(wchar_t));
}

FileTextureStore::Entry& FileTextureStore::EntryFor(const std::wstring& path)
{
    const uint64_t key = FileNameKey(path);
    auto range = m_entries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.path == path)
            return it->second;
    // A new path gets an entry holding null; for TGA paths the entry stays that way.
    return m_entries.emplace(key, Entry{path, nullptr})->second;
}

ID3D11ShaderResourceView** FileTextureStore::NewViewCell()
{
    auto** cell = new ID3D11ShaderResourceView*(nullptr);
    // The cell is listed before any load runs, so a failed load still leaves a null cell in the
    // list.
    m_shaderResourceViews.push_back(cell);
    return cell;
}

ID3D11Resource** FileTextureStore::LoadDDS(const std::wstring& path, ID3D11ShaderResourceView**& view)
{
    Entry& entry = EntryFor(path);
    // Each load gets a fresh view cell, even for a path already loaded; only the texture slot is
    // shared.
    view = NewViewCell();
    ID3D11Resource* texture = nullptr;
    const HRESULT hr =
        DirectX::CreateDDSTextureFromFileEx(m_device, m_context, path.c_str(), 0, D3D11_USAGE_DEFAULT,
                                            D3D11_BIND_SHADER_RESOURCE, 0, 0, false, &texture, view, nullptr);
    if (FAILED(hr))
    {
        Debug::LogError("Failed to Create DDSTexture from File.", LogLevel::Message);
        // Only the caller's pointer is cleared; the listed cell remains.
        view = nullptr;
        return nullptr;
    }
    // Every earlier holder of the slot now sees the new texture; the old one goes.
    if (entry.resource)
        entry.resource->Release();
    entry.resource = texture;
    return &entry.resource;
}

ID3D11Resource** FileTextureStore::LoadWIC(const std::wstring& path, ID3D11ShaderResourceView**& view)
{
    Entry& entry = EntryFor(path);
    view = NewViewCell();
    ID3D11Resource* texture = nullptr;
    const HRESULT hr = DirectX::CreateWICTextureFromFileEx(m_device, m_context, path.c_str(), 0, D3D11_USAGE_DEFAULT,
                                                           D3D11_BIND_SHADER_RESOURCE, 0, 0, false, &texture, view);
    if (FAILED(hr))
    {
        Debug::LogError("Failed to Create WICTexture from File.", LogLevel::Message);
        view = nullptr;
        return nullptr;
    }
    if (entry.resource)
        entry.resource->Release();
    entry.resource = texture;
    return &entry.resource;
}

ID3D11Resource** FileTextureStore::LoadTGA(const std::wstring& path, ID3D11ShaderResourceView**& view)
{
    // The entry stays empty: the TGA texture lives in the owned texture list.
    EntryFor(path);
    ID3D11ShaderResourceView** cell = NewViewCell();
    // view stays null until both the texture and its view exist.
    view = nullptr;

    DirectX::ScratchImage image;
    const DirectX::Image* pixels = nullptr;
    if (SUCCEEDED(DirectX::LoadFromTGAFile(path.c_str(), nullptr, image)))
        pixels = image.GetImage(0, 0, 0);
    if (!pixels || !m_device)
    {
        Debug::LogError("Failed to Create TGATexture from File.", LogLevel::Message);
        return nullptr;
    }

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(pixels->width);
    desc.Height = static_cast<UINT>(pixels->height);
    // One mip level and one array slice, so only the image at mip 0, item 0, slice 0 is uploaded.
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = pixels->format;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA data{pixels->pixels, static_cast<UINT>(pixels->rowPitch),
                                      static_cast<UINT>(pixels->slicePitch)};
    auto** texture = new ID3D11Resource*(nullptr);
    // The cell is listed before creation, so a failed CreateTexture2D leaves a null cell in the
    // list.
    m_createdTextures.push_back(texture);
    ID3D11Texture2D* created = nullptr;
    if (SUCCEEDED(m_device->CreateTexture2D(&desc, &data, &created)))
        *texture = created;

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = pixels->format;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipLevels = 1;
    if (!*texture || FAILED(m_device->CreateShaderResourceView(*texture, &viewDesc, cell)))
    {
        *cell = nullptr;
        Debug::LogError("Failed to Create TGATexture from File.", LogLevel::Message);
        return nullptr;
    }
    view = cell;
    // The returned slot is the listed cell rather than the path's entry, so a second load of the
    // same path makes a second texture.
    return texture;
}

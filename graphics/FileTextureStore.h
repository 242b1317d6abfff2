#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <d3d11_1.h>

// Textures read from DDS, TGA and Windows Imaging Component files for
// D3DClass. DDS and WIC textures are kept per file name (a second load of a
// name puts the new texture into the same slot); TGA textures and every view
// go into D3DClass's owned cell lists given at construction.
class FileTextureStore
{
public:
    FileTextureStore(std::vector<ID3D11Resource**>& createdTextures,
                     std::vector<ID3D11ShaderResourceView**>& shaderResourceViews);
    FileTextureStore(const FileTextureStore&) = delete;
    FileTextureStore& operator=(const FileTextureStore&) = delete;

    void SetDevice(ID3D11Device1* device, ID3D11DeviceContext1* context);
    // Releases every file texture; the slots stay, holding null.
    void ReleaseAll();

    // Each returns the resource slot and gives the view slot through the out
    // argument; both null, with a level-0 line, when the file cannot be used.
    ID3D11Resource** LoadDDS(const std::wstring& path, ID3D11ShaderResourceView**& view);
    ID3D11Resource** LoadWIC(const std::wstring& path, ID3D11ShaderResourceView**& view);
    ID3D11Resource** LoadTGA(const std::wstring& path, ID3D11ShaderResourceView**& view);

    // 64-bit FNV-1a over the name's UTF-16 units, low byte first.
    static uint64_t FileNameKey(const std::wstring& path);

private:
    struct Entry
    {
        std::wstring path;
        ID3D11Resource* resource;
    };

    // The entry of the path, made holding null on first use. Names whose keys
    // collide get entries of their own.
    Entry& EntryFor(const std::wstring& path);
    ID3D11ShaderResourceView** NewViewCell();

    std::vector<ID3D11Resource**>& m_createdTextures;
    std::vector<ID3D11ShaderResourceView**>& m_shaderResourceViews;
    ID3D11Device1* m_device = nullptr;
    ID3D11DeviceContext1* m_context = nullptr;
    std::unordered_multimap<uint64_t, Entry> m_entries;
};

#pragma once

#include <string>
#include <vector>

#include <d3d11_1.h>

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

/*
 * Makes device resources and views and hands them out as slots. Each slot is a separately
 * allocated cell holding one interface pointer, recorded in a list for its kind. Recreate methods
 * take an existing slot or null. With null they make a new cell; otherwise they release the cell's
 * contents and refill it, so anyone holding the slot sees the new object. Create methods are the
 * null-slot form, and input layouts are passed on to m_cache.
 */
#include "graphics/D3DClass.h"

#include "core/Debug.h"
#include "graphics/DeviceError.h"
#include "graphics/DeviceSlots.h"

// Resources the device makes and owns through slots: input layouts, textures and their views.

using DeviceSlots::Read;
using DeviceSlots::SafeRelease;

ID3D11InputLayout** D3DClass::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, ID3DBlob* shader)
{
    // The blob's bytes are copied first, so the key does not depend on the blob's lifetime.
    std::vector<uint8_t> bytecode;
    // With no shader, the bytecode stays empty and a size of 0 is passed on.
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
    // Each cell is allocated on its own, so its address stays fixed while the list's vector grows
    // and reallocates.
    I** cell = new I*(nullptr);
    list.push_back(cell);
    return cell;
}

ID3D11Resource** D3DClass::RecreateTexture2D(ID3D11Resource** cell, const D3D11_TEXTURE2D_DESC& desc,
                                             const D3D11_SUBRESOURCE_DATA* data)
{
    if (!cell)
        cell = NewCell(m_createdTextures2D);
    // The old texture is released before creation is tried. If creation fails, the cell is not
    // given a new texture, and the old one is already gone.
    SafeRelease(*cell);
    ID3D11Texture2D* texture = nullptr;
    if (m_device && SUCCEEDED(m_device->CreateTexture2D(&desc, data, &texture)))
        *cell = texture;
    return cell;
}

ID3D11Resource** D3DClass::CreateTexture2D(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data)
{
    ID3D11Resource** cell = RecreateTexture2D(nullptr, desc, data);
    // Returns null on failure, although the new cell stays recorded in m_createdTextures2D.
    return *cell ? cell : nullptr;
}

ID3D11Resource** D3DClass::CreateTexture3D(const D3D11_TEXTURE3D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data)
{
    // Unlike CreateTexture2D, this returns the cell even when creation fails, so callers must
    // check its contents.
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
    // The state is requested before the texture is made, and the value it returns is not used
    // here.
    GetDepthStencilState(stateDesc);
    ID3D11Resource** texture = RecreateTexture2D(nullptr, textureDesc, nullptr);
    // The texture slot has already been made and recorded by this point, even if making the view
    // fails.
    return GetDepthStencilView(texture, viewDesc);
}

ID3D11RenderTargetView** D3DClass::RecreateRenderTargetView(ID3D11RenderTargetView** cell, ID3D11Resource** resource,
                                                            const D3D11_RENDER_TARGET_VIEW_DESC* desc)
{
    if (!cell)
        cell = NewCell(m_renderTargetViews);
    SafeRelease(*cell);
    // The view is written straight into the cell and set to null on failure. With no device or an
    // empty resource slot, the cell is left in its released state.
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
    // Unlike the other recreate methods, this one has no path for a null cell, so the cell must
    // already exist, for example one from GetDepthStencilView.
    if (!cell)
        return;
    SafeRelease(*cell);
    if (m_device && Read(resource) && FAILED(m_device->CreateDepthStencilView(*resource, desc, cell)))
        *cell = nullptr;
}

ID3D11RenderTargetView** D3DClass::CreateRenderTargetView(ID3D11Resource** resource,
                                                          const D3D11_RENDER_TARGET_VIEW_DESC* desc)
{
    // Always makes a new cell. Use the recreate form to refill an existing one.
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

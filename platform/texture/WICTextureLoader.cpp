/*
 * Decodes the first frame of an image file through WIC, converts it to 32-bit RGBA in a CPU buffer
 * and passes it as the initial data of a new single-mip 2D texture, optionally followed by a
 * shader-resource view. ComRef releases each COM object when the function returns, whether it
 * succeeds or leaves early through Reject. Only the texture and the view pass to the caller.
 */
#include "platform/texture/WICTextureLoader.h"

#include <string>
#include <vector>

#include <wincodec.h>

#include "core/Debug.h"

namespace DirectX
{
namespace
{
template <class T> struct ComRef
{
    T* p = nullptr;
    ~ComRef()
    {
        if (p)
            p->Release();
    }
    // Overloading & lets &ref be passed directly as a COM creator's T** out-parameter.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

HRESULT Reject(const std::wstring& path, const wchar_t* reason, HRESULT hr)
{
    Debug::LogError(std::wstring(L"Image file rejected (") + reason + L"): " + path, LogLevel::Message);
    // A call that succeeded but gave an unusable value still yields E_FAIL, so callers always get
    // a failure code.
    return FAILED(hr) ? hr : E_FAIL;
}
}   // namespace

HRESULT CreateWICTextureFromFileEx(ID3D11Device* device, ID3D11DeviceContext*, const wchar_t* fileName, size_t maxSize,
                                   D3D11_USAGE usage, unsigned int bindFlags, unsigned int cpuAccessFlags,
                                   unsigned int miscFlags, bool, ID3D11Resource** texture,
                                   ID3D11ShaderResourceView** textureView)
{
    // Outputs are cleared first so that every failure path leaves them null.
    if (texture)
        *texture = nullptr;
    if (textureView)
        *textureView = nullptr;
    if (!device || !fileName || !texture)
        return E_INVALIDARG;
    const std::wstring path(fileName);

    ComRef<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return Reject(path, L"no imaging factory", hr);
    ComRef<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromFilename(fileName, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(hr))
        return Reject(path, L"not a readable image", hr);
    ComRef<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, &frame);
    if (FAILED(hr))
        return Reject(path, L"no image frame", hr);

    UINT width = 0, height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr) || width == 0 || height == 0)
        return Reject(path, L"zero width or height", hr);
    // Example: with maxSize 0 the limit is 16384, so a 20000-pixel-wide image is refused.
    const size_t limit = maxSize > 0 ? maxSize : D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    if (width > limit || height > limit)
        return Reject(path, L"larger than a texture can be", hr);

    ComRef<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (FAILED(hr))
        return Reject(path, L"pixel format cannot be converted", hr);

    // Four bytes per pixel with no padding: a 300x200 image has 1200-byte rows and takes 240000
    // bytes.
    const UINT rowPitch = width * 4;
    const uint64_t imageBytes = uint64_t(rowPitch) * height;
    std::vector<uint8_t> pixels;
    pixels.resize(static_cast<size_t>(imageBytes));
    hr = converter->CopyPixels(nullptr, rowPitch, static_cast<UINT>(imageBytes), pixels.data());
    if (FAILED(hr))
        return Reject(path, L"pixel data cannot be decoded", hr);

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = usage;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = cpuAccessFlags;
    desc.MiscFlags = miscFlags;
    // The same packed pitches describe the buffer to the device, which takes its copy when the
    // texture is created.
    const D3D11_SUBRESOURCE_DATA data{pixels.data(), rowPitch, static_cast<UINT>(imageBytes)};
    ID3D11Texture2D* created = nullptr;
    hr = device->CreateTexture2D(&desc, &data, &created);
    if (FAILED(hr) || !created)
        return Reject(path, L"texture refused by the device", hr);
    *texture = created;

    // No view is made unless the texture is bound as a shader resource; textureView then stays
    // null and the result is S_OK.
    if (textureView && (bindFlags & D3D11_BIND_SHADER_RESOURCE))
    {
        hr = device->CreateShaderResourceView(created, nullptr, textureView);
        if (FAILED(hr))
        {
            // A failed view also releases the texture, which leaves both outputs null.
            created->Release();
            *texture = nullptr;
            *textureView = nullptr;
            return Reject(path, L"view refused by the device", hr);
        }
    }
    return S_OK;
}
}   // namespace DirectX

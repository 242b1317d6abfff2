#include "tests/support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "tests/support/TestSupport.h"

LogCapture::LogCapture(const std::string& name)
{
    m_folder = MakeScratchFolder(name);
    GetCurrentDirectoryA(MAX_PATH, m_previous);
    SetCurrentDirectoryA(m_folder.c_str());
    MyTime::Instance();
    Configuration::SetBool("Debug.ConsoleLogFile", true);
    Debug::InitConsoleLog();
}

LogCapture::~LogCapture()
{
    SetCurrentDirectoryA(m_previous);
}

std::string LogCapture::Read(const std::string& logName) const
{
    std::ifstream file(m_folder + "/Logs/" + logName + "_000.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TestDevice::TestDevice(int width, int height)
{
    m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    m_window = CreateTestWindow(width, height);
    m_device = std::make_unique<D3DClass>();
    const int errors = Debug::GetErrorCount();
    m_device->Init(m_window, width, height, false);
    m_ready = Debug::GetErrorCount() == errors && m_device->GetDevice() != nullptr;
}

TestDevice::~TestDevice()
{
    m_device.reset();
    if (m_window)
        DestroyWindow(m_window);
    if (m_comStarted)
        CoUninitialize();
}

ID3DBlob* CompileTestShader(const std::string& source, const char* entry, const char* target)
{
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT hr =
        D3DCompile(source.data(), source.size(), "test.hlsl", nullptr, nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(hr))
    {
        ADD_FAILURE() << "shader " << entry
                      << " failed: " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no message");
        code = nullptr;
    }
    if (errors)
        errors->Release();
    return code;
}

namespace
{
template <class T> std::vector<T> ReadBack(D3DClass& device, ID3D11Resource* texture)
{
    std::vector<T> texels;
    ID3D11Texture2D* source = nullptr;
    if (!texture || FAILED(texture->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&source))))
        return texels;
    D3D11_TEXTURE2D_DESC desc{};
    source->GetDesc(&desc);
    source->Release();
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    if (desc.Format == DXGI_FORMAT_R32_TYPELESS)
        desc.Format = DXGI_FORMAT_R32_FLOAT;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device.GetDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return texels;
    ID3D11DeviceContext* context = device.GetDeviceContext();
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        texels.resize(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&texels[size_t(y) * desc.Width],
                        static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch, desc.Width * sizeof(T));
        context->Unmap(staging, 0);
    }
    staging->Release();
    return texels;
}
}   // namespace

std::vector<uint32_t> ReadTexels(D3DClass& device, ID3D11Resource* texture)
{
    return ReadBack<uint32_t>(device, texture);
}

std::vector<float> ReadFloatTexels(D3DClass& device, ID3D11Resource* texture)
{
    return ReadBack<float>(device, texture);
}

Texture MakeTexture(D3DClass& device, UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    Texture texture;
    texture.description = desc;
    texture.resource = device.CreateTexture2D(desc);
    if (bindFlags & D3D11_BIND_SHADER_RESOURCE)
    {
        texture.shaderResourceView = device.CreateShaderResourceView(texture.resource);
        texture.hasShaderResourceView = true;
    }
    if (bindFlags & D3D11_BIND_RENDER_TARGET)
    {
        texture.renderTargetView = device.CreateRenderTargetView(texture.resource);
        texture.hasRenderTargetView = true;
        texture.viewport = {0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    }
    if (bindFlags & D3D11_BIND_UNORDERED_ACCESS)
    {
        texture.unorderedAccessView = device.CreateUnorderedAccessView(texture.resource);
        texture.hasUnorderedAccessView = true;
    }
    if (bindFlags & D3D11_BIND_DEPTH_STENCIL)
    {
        texture.depthStencilViews.push_back(device.GetDepthStencilView(texture.resource));
        texture.hasDepthStencilViews = true;
    }
    return texture;
}

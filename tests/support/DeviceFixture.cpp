/*
 * Fixtures for tests that check logging or use a device of their own. LogCapture moves the process
 * into a fresh scratch folder, turns on file logging there, and restores the old working directory
 * when destroyed; Read joins a log's numbered files back into one string. TestDevice brings up its
 * own D3DClass on a test window and records whether start-up succeeded. CompileTestShader and
 * MakeTexture build shaders and textures for tests, reporting failures through gtest.
 */
#include "tests/support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "tests/support/TestSupport.h"

LogCapture::LogCapture(const std::string& name)
{
    m_folder = MakeScratchFolder(name);
    // The old directory is saved before the change so the destructor can return to it.
    GetCurrentDirectoryA(MAX_PATH, m_previous);
    SetCurrentDirectoryA(m_folder.c_str());
    MyTime::Instance();
    Configuration::SetBool("Debug.ConsoleLogFile", true);
    // The logs of an earlier test in this process stay in its folder.
    Debug::CloseLogFiles();
    // The log is reopened after the directory change so its files land under the scratch folder's
    // Logs directory, where Read looks.
    Debug::InitConsoleLog();
}

LogCapture::~LogCapture()
{
    // Only the directory is restored; the log files stay open in the scratch folder until
    // something closes them.
    SetCurrentDirectoryA(m_previous);
}

std::string LogCapture::Read(const std::string& logName) const
{
    std::string text;
    // Reads name_000.txt, name_001.txt and so on, in order, and stops at the first missing number,
    // so a gap ends the read. A log with no files gives an empty string.
    for (int number = 0; number < 1000; ++number)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "_%03d.txt", number);
        std::ifstream file(m_folder + "/Logs/" + logName + suffix, std::ios::binary);
        if (!file)
            break;
        text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
}

TestDevice::TestDevice(int width, int height)
{
    // Only a successful CoInitializeEx is balanced by CoUninitialize. S_FALSE, from an earlier
    // initialisation on this thread, also counts as success here.
    m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    m_window = CreateTestWindow(width, height);
    m_device = std::make_unique<D3DClass>();
    const int errors = Debug::GetErrorCount();
    m_device->Init(m_window, width, height, false);
    // Ready needs both a device and no new logged error, so failures that Init only reports to the
    // log still mark the fixture as not ready.
    m_ready = Debug::GetErrorCount() == errors && m_device->GetDevice() != nullptr;
}

TestDevice::~TestDevice()
{
    // The device is released before its window is destroyed and before COM is shut down.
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
    // Compiled with no flags, defines or include handler, so the source must be self-contained.
    const HRESULT hr =
        D3DCompile(source.data(), source.size(), "test.hlsl", nullptr, nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(hr))
    {
        ADD_FAILURE() << "shader " << entry
                      << " failed: " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no message");
        // Callers get null on failure; on success they own the returned blob and must Release it.
        code = nullptr;
    }
    if (errors)
        errors->Release();
    return code;
}

Texture MakeTexture(D3DClass& device, UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags)
{
    const D3D11_TEXTURE2D_DESC desc = Texture2DDesc(width, height, format, bindFlags);
    Texture texture;
    texture.description = desc;
    texture.resource = device.CreateTexture2D(desc);
    // Views are made only for the bind flags asked for, and each has-flag records which view
    // fields were filled.
    if (bindFlags & D3D11_BIND_SHADER_RESOURCE)
    {
        texture.shaderResourceView = device.CreateShaderResourceView(texture.resource);
        texture.hasShaderResourceView = true;
    }
    if (bindFlags & D3D11_BIND_RENDER_TARGET)
    {
        texture.renderTargetView = device.CreateRenderTargetView(texture.resource);
        texture.hasRenderTargetView = true;
        // Render targets also get a full-size viewport with depth from 0 to 1; for example, 64 x
        // 32 gives width 64 and height 32.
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

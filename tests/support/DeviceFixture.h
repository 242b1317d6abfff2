#pragma once
// A device wrapper brought up on a hidden test window, for tests that draw,
// with helpers to compile test shaders, make textures and read the log.

#include <windows.h>

#include <d3d11_1.h>
#include <d3dcompiler.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class D3DClass;
class Texture;

// Runs the test in a scratch folder of its own with the log files on, opened anew
// there, so that the folder's Logs hold this test's lines.
class LogCapture
{
public:
    explicit LogCapture(const std::string& name);
    ~LogCapture();
    // The whole text of one log ("console" or "errors"): its numbered files in order. A line that
    // another thread logs while the capture starts opens a file before the capture closes the
    // open ones; the log's later lines then go to the next number.
    std::string Read(const std::string& logName) const;

private:
    std::string m_folder;
    char m_previous[MAX_PATH] = {};
};

// COM, a hidden window and an initialised D3DClass; the window is the caller's size.
class TestDevice
{
public:
    TestDevice(int width = 64, int height = 64);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    D3DClass& Device() { return *m_device; }
    HWND Window() const { return m_window; }
    // True when Init left no error and the device exists.
    bool Ready() const { return m_ready; }

private:
    bool m_comStarted = false;
    HWND m_window = nullptr;
    std::unique_ptr<D3DClass> m_device;
    bool m_ready = false;
};

// Compiles HLSL source with the runtime compiler (vs_5_0, ps_5_0); null and a test failure on error.
ID3DBlob* CompileTestShader(const std::string& source, const char* entry, const char* target);

// Packs four 8-bit channels as a texel of an R8G8B8A8 texture reads back.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A 2D texture record with the given bind flags and views made through the device wrapper.
Texture MakeTexture(D3DClass& device, UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags);

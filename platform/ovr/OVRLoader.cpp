#include "platform/ovr/OVRLoader.h"

#include <windows.h>

#include <string>

namespace
{
using InitializeFunction = ovrResult (*)(const ovrInitParams*);
using ShutdownFunction = void (*)();

constexpr const wchar_t* kRuntimeLibrary = L"LibOVRRT64_0_8.dll";

HMODULE g_runtime = nullptr;
InitializeFunction g_initialize = nullptr;
ShutdownFunction g_shutdown = nullptr;

HMODULE LoadRuntime()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"LIBOVR_DLL_DIR", folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
    {
        std::wstring path(folder, length);
        if (path.back() != L'\\' && path.back() != L'/')
            path += L'\\';
        if (HMODULE module = LoadLibraryW((path + kRuntimeLibrary).c_str()))
            return module;
    }
    return LoadLibraryW(kRuntimeLibrary);
}
}   // namespace

ovrResult ovr_Initialize(const ovrInitParams* params)
{
    if (!g_runtime)
    {
        g_runtime = LoadRuntime();
        if (!g_runtime)
            return ovrError_LibLoad;
        g_initialize =
            reinterpret_cast<InitializeFunction>(reinterpret_cast<void*>(GetProcAddress(g_runtime, "ovr_Initialize")));
        g_shutdown =
            reinterpret_cast<ShutdownFunction>(reinterpret_cast<void*>(GetProcAddress(g_runtime, "ovr_Shutdown")));
        if (!g_initialize || !g_shutdown)
        {
            FreeLibrary(g_runtime);
            g_runtime = nullptr;
            g_initialize = nullptr;
            g_shutdown = nullptr;
            return ovrError_LibLoad;
        }
    }
    return g_initialize(params);
}

void ovr_Shutdown()
{
    if (!g_runtime)
        return;
    g_shutdown();
    FreeLibrary(g_runtime);
    g_runtime = nullptr;
    g_initialize = nullptr;
    g_shutdown = nullptr;
}

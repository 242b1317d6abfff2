/*
 * Implements the runtime-layer entry points. Start-up and stop choose between the simulated
 * headset and the installed runtime library. From that library, two entry points are looked up by
 * name and kept in module-level pointers. Every session, texture, tracking and frame call is
 * forwarded to OVRSimulatedHeadset. g_runtime, g_initialize and g_shutdown are set together on a
 * successful load and cleared together by UnloadRuntime, so a non-null g_runtime means both
 * pointers can be called. ovr_Shutdown stops the simulation as well as any loaded runtime.
 */
#include "platform/ovr/OVRLoader.h"

#include "platform/ovr/OVRSimulatedHeadset.h"

#include <windows.h>

#include <string>

// The runtime library is only started and stopped here. Sessions come from the simulated headset
// alone: the installed runtime's own session interface is not bridged, so with it (or without any
// runtime) ovr_Create reports no headset. Every session call goes to the simulation, which answers
// its own sessions and treats any other handle as unknown.

namespace
{
using InitializeFunction = ovrResult (*)(const ovrInitParams*);
using ShutdownFunction = void (*)();

constexpr const wchar_t* kRuntimeLibrary = L"LibOVRRT64_0_8.dll";

HMODULE g_runtime = nullptr;
InitializeFunction g_initialize = nullptr;
ShutdownFunction g_shutdown = nullptr;

// Tries the folder named by LIBOVR_DLL_DIR first. It falls back to the default DLL search when the
// variable is unset, too long for the buffer, or the file there fails to load. Example: "C:\ovr"
// becomes "C:\ovr\LibOVRRT64_0_8.dll".
HMODULE LoadRuntime()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"LIBOVR_DLL_DIR", folder, MAX_PATH);
    // GetEnvironmentVariableW returns 0 when the variable is unset, and a size larger than the
    // buffer when the value does not fit; in both cases the folder is not used.
    if (length > 0 && length < MAX_PATH)
    {
        std::wstring path(folder, length);
        // The path is never empty here, because length > 0. A separator is added only when
        // missing, so "C:\ovr\" and "C:\ovr" give the same file.
        if (path.back() != L'\\' && path.back() != L'/')
            path += L'\\';
        if (HMODULE module = LoadLibraryW((path + kRuntimeLibrary).c_str()))
            return module;
    }
    return LoadLibraryW(kRuntimeLibrary);
}

// Clears all three globals together, so the next ovr_Initialize loads the library afresh.
void UnloadRuntime()
{
    FreeLibrary(g_runtime);
    g_runtime = nullptr;
    g_initialize = nullptr;
    g_shutdown = nullptr;
}
}   // namespace

ovrResult ovr_Initialize(const ovrInitParams* params)
{
    // With the simulation on, the real runtime is neither loaded nor started, and params are not
    // used.
    if (OVRSimulatedHeadset::IsEnabled())
        return OVRSimulatedHeadset::Initialize();
    // The library stays loaded across repeated calls, so a second ovr_Initialize only calls the
    // runtime's initialize again.
    if (!g_runtime)
    {
        g_runtime = LoadRuntime();
        if (!g_runtime)
            return ovrError_LibLoad;
        // The cast goes through void* to turn the GetProcAddress result into the typed function
        // pointer.
        g_initialize =
            reinterpret_cast<InitializeFunction>(reinterpret_cast<void*>(GetProcAddress(g_runtime, "ovr_Initialize")));
        g_shutdown =
            reinterpret_cast<ShutdownFunction>(reinterpret_cast<void*>(GetProcAddress(g_runtime, "ovr_Shutdown")));
        // Both entry points are required, since a runtime that cannot be shut down must not be
        // started; a partial load is undone.
        if (!g_initialize || !g_shutdown)
        {
            UnloadRuntime();
            return ovrError_LibLoad;
        }
    }
    const ovrResult result = g_initialize(params);
    // A runtime that refused to start is not kept.
    if (!OVR_SUCCESS(result))
        UnloadRuntime();
    return result;
}

void ovr_Shutdown()
{
    // The simulation is stopped in every case, even if it never started; its sessions stay in its
    // list.
    OVRSimulatedHeadset::Shutdown();
    if (!g_runtime)
        return;
    g_shutdown();
    UnloadRuntime();
}

ovrResult ovr_Create(ovrSession* outSession, ovrGraphicsLuid* outLuid)
{
    if (!outSession)
        return ovrError_InvalidParameter;
    *outSession = nullptr;
    if (OVRSimulatedHeadset::IsEnabled())
        return OVRSimulatedHeadset::Create(outSession, outLuid);
    // Without the simulation no session can be made: a loaded runtime yields ovrError_NoHmd, and
    // no runtime yields ovrError_NotInitialized.
    return g_runtime ? ovrError_NoHmd : ovrError_NotInitialized;
}

void ovr_Destroy(ovrSession session)
{
    OVRSimulatedHeadset::Destroy(session);
}

ovrHmdDesc ovr_GetHmdDesc(ovrSession session)
{
    return OVRSimulatedHeadset::GetHmdDesc(session);
}

ovrSizei ovr_GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov, float pixelsPerDisplayPixel)
{
    return OVRSimulatedHeadset::GetFovTextureSize(session, eye, fov, pixelsPerDisplayPixel);
}

ovrEyeRenderDesc ovr_GetRenderDesc(ovrSession session, ovrEyeType eye, ovrFovPort fov)
{
    return OVRSimulatedHeadset::GetRenderDesc(session, eye, fov);
}

ovrResult ovr_CreateSwapTextureSetD3D11(ovrSession session, ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc,
                                        unsigned miscFlags, ovrSwapTextureSet** outTextureSet)
{
    return OVRSimulatedHeadset::CreateSwapTextureSet(session, device, desc, miscFlags, outTextureSet);
}

void ovr_DestroySwapTextureSet(ovrSession session, ovrSwapTextureSet* textureSet)
{
    OVRSimulatedHeadset::DestroySwapTextureSet(session, textureSet);
}

ovrResult ovr_CreateMirrorTextureD3D11(ovrSession session, ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc,
                                       unsigned miscFlags, ovrTexture** outMirrorTexture)
{
    return OVRSimulatedHeadset::CreateMirrorTexture(session, device, desc, miscFlags, outMirrorTexture);
}

void ovr_DestroyMirrorTexture(ovrSession session, ovrTexture* mirrorTexture)
{
    OVRSimulatedHeadset::DestroyMirrorTexture(session, mirrorTexture);
}

double ovr_GetTimeInSeconds()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    // Ticks divided by ticks per second. A zero frequency yields 0 instead of a division by zero.
    return frequency.QuadPart > 0 ? double(now.QuadPart) / double(frequency.QuadPart) : 0.0;
}

double ovr_GetPredictedDisplayTime(ovrSession session, long long frameIndex)
{
    return OVRSimulatedHeadset::GetPredictedDisplayTime(session, frameIndex);
}

ovrTrackingState ovr_GetTrackingState(ovrSession session, double absTime, ovrBool latencyMarker)
{
    // latencyMarker is not passed on; the simulated answer does not depend on it.
    return OVRSimulatedHeadset::GetTrackingState(session, absTime);
}

ovrResult ovr_RecenterPose(ovrSession session)
{
    return OVRSimulatedHeadset::RecenterPose(session);
}

float ovr_GetFloat(ovrSession session, const char* propertyName, float defaultValue)
{
    return OVRSimulatedHeadset::GetFloat(session, propertyName, defaultValue);
}

ovrResult ovr_SubmitFrame(ovrSession session, long long frameIndex, const ovrViewScaleDesc* viewScaleDesc,
                          ovrLayerHeader const* const* layerPtrList, unsigned layerCount)
{
    // frameIndex and viewScaleDesc are not passed on; only the layers reach the simulation.
    return OVRSimulatedHeadset::SubmitFrame(session, layerPtrList, layerCount);
}

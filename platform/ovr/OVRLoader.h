#pragma once
// Our loader for the head-mounted-display runtime: it finds the runtime library at run time (in the
// folder named by "LIBOVR_DLL_DIR", else on the usual search path) and forwards to it. Without an
// installed runtime every call fails cleanly and the game runs without a headset.

#include <cstdint>

using ovrResult = int32_t;
struct ovrInitParams;

constexpr ovrResult ovrSuccess = 0;
constexpr ovrResult ovrError_Initialize = -3000;   // the runtime refused to start
constexpr ovrResult ovrError_LibLoad = -3001;      // no runtime library could be loaded

inline bool OVR_SUCCESS(ovrResult result)
{
    return result >= 0;
}

// Loads the runtime (once) and starts it; null parameters take the runtime's defaults.
ovrResult ovr_Initialize(const ovrInitParams* params);
// Stops the runtime and unloads it; harmless when it never started.
void ovr_Shutdown();

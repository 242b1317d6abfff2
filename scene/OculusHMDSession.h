#pragma once
// One session of the head-mounted-display runtime. The application starts the runtime once at
// start-up (when "Oculus.Enable" is set) and stops it at teardown through the static operations;
// the main loop asks whether any session is open to decide how the frame reaches the window.

#include <atomic>
#include <cstdint>

class OculusHMDSession
{
public:
    // Starts the runtime when no session is open; a missing runtime is not an error.
    static void InitializeRuntime();
    // Stops the runtime; complains (level 0) when sessions are still open.
    static void Shutdown();
    // True while at least one session is connected.
    static bool IsAnyOpen() { return openSessionCount.load() > 0; }
    static int32_t GetOpenSessionCount() { return openSessionCount.load(); }

private:
    static std::atomic<int32_t> openSessionCount;
};

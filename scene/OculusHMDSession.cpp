#include "scene/OculusHMDSession.h"

#include "core/Debug.h"
#include "platform/ovr/OVRLoader.h"

std::atomic<int32_t> OculusHMDSession::openSessionCount{0};

void OculusHMDSession::InitializeRuntime()
{
    if (openSessionCount.load() != 0)
        return;
    // Without a runtime the game simply runs without a headset.
    ovr_Initialize(nullptr);
}

void OculusHMDSession::Shutdown()
{
    if (openSessionCount.load() > 0)
        Debug::LogError(std::string("Error: Not all Rift were disconnected correctly."), 0);
    ovr_Shutdown();
}

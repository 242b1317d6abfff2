#pragma once
// Our loader for the head-mounted-display runtime and the calls the game makes of it. The loader
// finds the runtime library at run time (in the folder named by "LIBOVR_DLL_DIR", else on the
// usual search path) and starts and stops it. Sessions are answered by the runtime layer itself:
// without a headset every call fails cleanly (ovr_Create reports ovrError_NoHmd) and the game runs
// without one. Tests switch on a simulated headset (OVRSimulatedHeadset) that answers every call
// with fixed values.
// Calls on a null or unknown session change nothing and return zeroed values or
// ovrError_InvalidSession.

#include "platform/ovr/OVRD3D11.h"
#include "platform/ovr/OVRTypes.h"

// Loads the runtime (once) and starts it; null parameters take the runtime's defaults. With the
// simulated headset switched on, starts that instead and loads nothing.
ovrResult ovr_Initialize(const ovrInitParams* params);
// Stops the runtime and unloads it; harmless when it never started. Sessions still alive stay
// valid handles until they are destroyed.
void ovr_Shutdown();

// Connects to the headset: ovrError_NotInitialized before ovr_Initialize, ovrError_NoHmd without
// a headset. On failure *outSession is null.
ovrResult ovr_Create(ovrSession* outSession, ovrGraphicsLuid* outLuid);
// Ends the session and frees its swap-texture sets and mirror texture that are still alive.
void ovr_Destroy(ovrSession session);

// The headset's description; all zero for no session.
ovrHmdDesc ovr_GetHmdDesc(ovrSession session);
// The texture size that shows the field of view at the given density (1 = one texture pixel per
// panel pixel at the centre of the view).
ovrSizei ovr_GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov, float pixelsPerDisplayPixel);
ovrEyeRenderDesc ovr_GetRenderDesc(ovrSession session, ovrEyeType eye, ovrFovPort fov);

void ovr_DestroySwapTextureSet(ovrSession session, ovrSwapTextureSet* textureSet);
void ovr_DestroyMirrorTexture(ovrSession session, ovrTexture* mirrorTexture);

// Seconds of the runtime clock (the performance counter); available without a session.
double ovr_GetTimeInSeconds();
// When the frame of the given index (0: the next one) will be on the display.
double ovr_GetPredictedDisplayTime(ovrSession session, long long frameIndex);
// The head pose predicted for the given time; the latency marker tells the runtime that this
// sample is the one the frame is rendered with.
ovrTrackingState ovr_GetTrackingState(ovrSession session, double absTime, ovrBool latencyMarker);
// Sets the tracking origin to the current head position and yaw.
ovrResult ovr_RecenterPose(ovrSession session);
// A value of the wearer's profile ("EyeHeight" in metres), or the default.
float ovr_GetFloat(ovrSession session, const char* propertyName, float defaultValue);

// Hands the frame's layers to the compositor, which shows them on the headset and paints the
// mirror texture. ovrError_InvalidParameter for a layer that names a set of another session.
ovrResult ovr_SubmitFrame(ovrSession session, long long frameIndex, const ovrViewScaleDesc* viewScaleDesc,
                          ovrLayerHeader const* const* layerPtrList, unsigned layerCount);

// Both eye poses from the head pose: each eye's position is the head position plus its offset
// turned by the head orientation; both share the head orientation. Needs no runtime.
void ovr_CalcEyePoses(ovrPosef headPose, const ovrVector3f hmdToEyeViewOffset[2], ovrPosef outEyePoses[2]);

#pragma once
// A headset that exists only inside our runtime layer, so that tests can drive the stereo path
// (sessions, swap-texture sets, tracking, frame submission and the mirror) on a machine without
// one. It is off unless a test switches it on; the game never does, and with it off the layer
// reports no headset. Switched on, the layer answers every call like a connected headset with
// the fixed values below.
//
// The simulated headset:
// - product "Simulated Headset" by "Zorvat", a panel of 192 x 96 pixels (96 x 96 per eye) at 90 Hz;
// - default eye fields of view, as tangents up, down, left, right: left eye 1.2, 0.8, 1.1, 0.9 and
//   right eye 1.2, 0.8, 0.9, 1.1 (each eye sees farther to its own side);
// - eye textures of 48 pixels per unit of tangent at density 1: 96 x 96 per eye, rounded to the
//   nearest pixel at other densities (0 x 0 at density 0);
// - eyes 0.032 m left and right of the head's centre (a 64 mm interpupillary distance);
// - the head at the tracking origin looking along -z, unless a test sets another pose; the
//   tracking camera 1.5 m in front of it, facing it; position and orientation always tracked;
// - the profile's "EyeHeight" 1.65 m;
// - swap-texture sets of two textures, whose CurrentIndex starts at 0;
// - a compositor that paints each submitted frame into the mirror textures on the CPU: the left
//   eye's viewport scaled onto the left half, the right eye's onto the right half (nearest texel,
//   no lens distortion), converted to the mirror's format, opaque.

#include "platform/ovr/OVRD3D11.h"
#include "platform/ovr/OVRTypes.h"

class OVRSimulatedHeadset
{
public:
    struct Settings
    {
        // False: the headset is found but its display is off (empty product name).
        bool displayEnabled = true;
        // Make every swap-texture-set or mirror creation fail, as a runtime out of memory would.
        bool failSwapTextureSets = false;
        bool failMirrorTexture = false;
        ovrPosef headPose{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    };

    // What the compositor received last.
    struct SubmittedFrame
    {
        int frameCount = 0;   // frames submitted since the headset was switched on
        bool hadEyeFovLayer = false;
        ovrLayerEyeFov layer{};   // a copy of the last eye layer
    };

    static constexpr const char* kProductName = "Simulated Headset";
    static constexpr const char* kManufacturer = "Zorvat";
    static constexpr int kPanelWidthPixels = 192;
    static constexpr int kPanelHeightPixels = 96;
    static constexpr float kRefreshRateHz = 90.0f;
    static constexpr float kPixelsPerTangent = 48.0f;
    static constexpr ovrFovPort kEyeFov[ovrEye_Count] = {{1.2f, 0.8f, 1.1f, 0.9f}, {1.2f, 0.8f, 0.9f, 1.1f}};
    static constexpr float kHalfInterpupillaryMetres = 0.032f;
    static constexpr float kProfileEyeHeightMetres = 1.65f;
    static constexpr int kSwapTextureCount = 2;
    static constexpr ovrPosef kTrackingCameraPose{{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.5f}};
    static constexpr unsigned kStatusFlags = ovrStatus_OrientationTracked | ovrStatus_PositionTracked |
                                             ovrStatus_CameraPoseTracked | ovrStatus_PositionConnected;

    // The test hook. Enable makes ovr_Initialize and ovr_Create answer with the simulation from
    // the next call on; Disable stops that (sessions already made keep working until destroyed).
    static void Enable();
    static void Enable(const Settings& settings);
    static void Disable();
    static bool IsEnabled();
    static void SetHeadPose(const ovrPosef& pose);
    static SubmittedFrame GetLastSubmittedFrame();
    // Recenter requests over all simulated sessions since the headset was switched on.
    static int GetRecenterCount();
    static int GetLiveSessionCount();

    // The runtime calls, forwarded by the loader while the simulation is on or for its sessions.
    static ovrResult Initialize();
    static void Shutdown();
    static bool IsRunning();
    // True for a session this simulation made and has not destroyed.
    static bool Owns(ovrSession session);
    static ovrResult Create(ovrSession* outSession, ovrGraphicsLuid* outLuid);
    static void Destroy(ovrSession session);
    static ovrHmdDesc GetHmdDesc(ovrSession session);
    static ovrSizei GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov, float pixelsPerDisplayPixel);
    static ovrEyeRenderDesc GetRenderDesc(ovrSession session, ovrEyeType eye, ovrFovPort fov);
    static ovrResult CreateSwapTextureSet(ovrSession session, ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc,
                                          unsigned miscFlags, ovrSwapTextureSet** outTextureSet);
    static void DestroySwapTextureSet(ovrSession session, ovrSwapTextureSet* textureSet);
    static ovrResult CreateMirrorTexture(ovrSession session, ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc,
                                         unsigned miscFlags, ovrTexture** outMirrorTexture);
    static void DestroyMirrorTexture(ovrSession session, ovrTexture* mirrorTexture);
    static double GetPredictedDisplayTime(ovrSession session, long long frameIndex);
    static ovrTrackingState GetTrackingState(ovrSession session, double absTime);
    static ovrResult RecenterPose(ovrSession session);
    static float GetFloat(ovrSession session, const char* propertyName, float defaultValue);
    static ovrResult SubmitFrame(ovrSession session, ovrLayerHeader const* const* layerPtrList, unsigned layerCount);
};

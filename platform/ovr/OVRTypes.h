#pragma once
// Types of our head-mounted-display runtime layer, shaped after the C interface the game calls:
// result codes, the session handle, sizes and rectangles, poses, field-of-view tangents, the
// headset description, tracking state, swap-texture sets and frame layers.
// Conventions: poses are right-handed (x right, y up, z towards the viewer, so the wearer looks
// along -z), positions are in metres, times in seconds of the runtime clock. Index 0 of every
// per-eye array is the left eye.

#include <cstdint>

using ovrResult = int32_t;
using ovrBool = char;
constexpr ovrBool ovrFalse = 0;
constexpr ovrBool ovrTrue = 1;

constexpr ovrResult ovrSuccess = 0;
constexpr ovrResult ovrError_InvalidSession = -1002;     // the handle is no live session of this runtime
constexpr ovrResult ovrError_InvalidParameter = -1005;   // a null out pointer, a zero size, a foreign set
constexpr ovrResult ovrError_Initialize = -3000;         // the runtime refused to start
constexpr ovrResult ovrError_LibLoad = -3001;            // no runtime library could be loaded
constexpr ovrResult ovrError_NotInitialized = -3002;     // a call that needs ovr_Initialize first
constexpr ovrResult ovrError_NoHmd = -6000;              // no headset is connected
constexpr ovrResult ovrError_TextureCreation = -6001;    // the device refused a texture

inline bool OVR_SUCCESS(ovrResult result)
{
    return result >= 0;
}

// Opaque: the game passes null for both.
struct ovrInitParams;
struct ovrViewScaleDesc;

// One connection to a headset; null when there is none.
struct ovrHmdStruct;
using ovrSession = ovrHmdStruct*;

// Identifies the graphics adapter the headset is attached to.
struct ovrGraphicsLuid
{
    char Reserved[8];
};

struct ovrVector2i
{
    int x, y;
};

struct ovrSizei
{
    int w, h;
};

struct ovrRecti
{
    ovrVector2i Pos;
    ovrSizei Size;
};

struct ovrVector3f
{
    float x, y, z;
};

// Unit rotation quaternion (x, y, z, w).
struct ovrQuatf
{
    float x, y, z, w;
};

struct ovrPosef
{
    ovrQuatf Orientation;
    ovrVector3f Position;
};

struct ovrPoseStatef
{
    ovrPosef ThePose;
    double TimeInSeconds;   // the runtime time the pose is predicted for
};

// An eye's field of view as the tangents of its four half-angles from the view axis.
struct ovrFovPort
{
    float UpTan;
    float DownTan;
    float LeftTan;
    float RightTan;
};

enum ovrEyeType
{
    ovrEye_Left = 0,
    ovrEye_Right = 1,
    ovrEye_Count = 2
};

struct ovrHmdDesc
{
    char ProductName[64];   // empty when the headset's display is not enabled
    char Manufacturer[64];
    ovrSizei Resolution;   // the whole panel, both eyes side by side, in pixels
    float DisplayRefreshRate;
    ovrFovPort DefaultEyeFov[ovrEye_Count];
};

struct ovrEyeRenderDesc
{
    ovrEyeType Eye;
    ovrFovPort Fov;
    ovrVector3f HmdToEyeViewOffset;   // from the head's centre to the eye, in head space, metres
};

enum ovrStatusBits
{
    ovrStatus_OrientationTracked = 0x1,
    ovrStatus_PositionTracked = 0x2,
    ovrStatus_CameraPoseTracked = 0x4,
    ovrStatus_PositionConnected = 0x20,
};

struct ovrTrackingState
{
    ovrPoseStatef HeadPose;
    ovrPosef CameraPose;          // the tracking camera in the tracking frame
    ovrPosef LeveledCameraPose;   // the same with pitch and roll removed
    unsigned int StatusFlags;     // ovrStatusBits
};

enum ovrRenderAPIType
{
    ovrRenderAPI_None = 0,
    ovrRenderAPI_D3D11 = 1,
};

struct ovrTextureHeader
{
    ovrRenderAPIType API;
    ovrSizei TextureSize;
};

// A texture of the runtime; the graphics API's own view of it (see OVRD3D11.h) overlays the
// platform data.
struct ovrTexture
{
    ovrTextureHeader Header;
    uintptr_t PlatformData[8];
};

// Textures the application renders into in turn: before drawing a frame it advances CurrentIndex
// (modulo TextureCount) and draws into Textures[CurrentIndex], which the runtime then shows.
struct ovrSwapTextureSet
{
    ovrTexture* Textures;
    int TextureCount;
    int CurrentIndex;
};

enum ovrLayerType
{
    ovrLayerType_Disabled = 0,
    ovrLayerType_EyeFov = 1,
};

struct ovrLayerHeader
{
    ovrLayerType Type;
    unsigned Flags;
};

// Both eyes' images with the field of view and the pose each was rendered for.
struct ovrLayerEyeFov
{
    ovrLayerHeader Header;
    ovrSwapTextureSet* ColorTexture[ovrEye_Count];
    ovrRecti Viewport[ovrEye_Count];
    ovrFovPort Fov[ovrEye_Count];
    ovrPosef RenderPose[ovrEye_Count];
    double SensorSampleTime;
};

#pragma once
// One session of the head-mounted-display runtime: it connects to the headset, makes one
// swap-texture set with a depth buffer per eye and a mirror texture, samples the head tracking
// once per frame, turns the eye poses into the game's left-handed frame (z negated, metres as
// world units) and submits both eye images as one layer. The application starts the runtime once
// at start-up (when "Oculus.Enable" is set) and stops it at teardown through the static
// operations; the main loop asks whether any session is open to decide how the frame reaches the
// window. Without a headset Connect logs "No Rift detected." and nothing else of the session runs.

#include "platform/math/XMath.h"
#include "platform/ovr/OVRTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class D3DClass;
class Texture;

// The textures of one eye: the runtime's swap set and, registered in the TextureManager, one
// render target per swap texture (indexed like the set) and the eye's depth buffer. The session
// owns the record; the textures belong to the texture manager.
struct EyeSwapTextureSet
{
    ovrSession session = nullptr;
    ovrSwapTextureSet* swapSet = nullptr;
    std::vector<Texture*> renderTargets;
    Texture* depthBuffer = nullptr;
};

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
    // Swap sets made so far in this process; numbers the eye textures' names.
    static int32_t GetSwapSetCount() { return swapSetCounter; }

    // Reads "Oculus.PixelDensity"; connects nothing yet.
    OculusHMDSession();
    // Releases what the session holds; with no session open any more, stops the runtime.
    ~OculusHMDSession();
    OculusHMDSession(const OculusHMDSession&) = delete;
    OculusHMDSession& operator=(const OculusHMDSession&) = delete;

    // True when a headset with an enabled display was found; the session then counts as open and
    // knows its eye-texture sizes. False, with a message, without headset or display.
    bool Connect();
    // Destroys this session's swap sets, mirror texture and runtime session; lowers the open count
    // when this session was counted. Nothing when it holds nothing.
    void Disconnect();
    void Reconnect();

    // Once per session: both eyes' swap sets with render targets and depth buffers, and the
    // mirror texture at the back buffer's size. Failures are logged (level 2 for an eye, level 1
    // for the mirror) and leave that part out.
    void CreateEyeTextures(D3DClass* device);
    // Samples the head pose predicted for the coming frame.
    void UpdateTracking();
    // Eye render descriptions, eye poses, and the eye offsets turned by the body orientation.
    void UpdateEyePoses(DirectX::FXMVECTOR bodyOrientation);
    // The camera rotation for the latest head orientation: head first, then body; unit length.
    DirectX::XMVECTOR GetHeadRotation(DirectX::FXMVECTOR bodyOrientation) const;
    // Submits both eyes and copies the mirror texture onto the back buffer; nothing before the eye
    // textures exist.
    void Submit(D3DClass* device, Texture* backBuffer);
    // Logs "Recenter Pose" and moves the tracking origin to the current head pose.
    void Recenter();
    // The profile's eye height, or the default 177.85.
    float GetEyeHeight() const;

    bool IsConnected() const { return connected; }
    bool AreEyeTexturesMade() const { return eyeTexturesMade; }
    ovrSession GetSession() const { return session; }
    const ovrHmdDesc& GetHmdDesc() const { return hmdDesc; }
    std::wstring GetProductName() const;
    // atan(UpTan) + atan(DownTan) of eye 0, radians.
    float GetVerticalFieldOfView() const;
    float GetEyeUpTangent() const { return hmdDesc.DefaultEyeFov[ovrEye_Left].UpTan; }
    float GetEyeDownTangent() const { return hmdDesc.DefaultEyeFov[ovrEye_Left].DownTan; }
    const ovrSizei& GetEyeTextureSize(int eye) const { return eyeTextureSizes[eye & 1]; }
    const ovrRecti& GetEyeViewport(int eye) const { return eyeViewports[eye & 1]; }
    const DirectX::XMFLOAT3& GetEyeOffset(int eye) const { return eyeOffsets[eye & 1]; }
    const ovrPosef& GetEyePose(int eye) const { return eyePoses[eye & 1]; }
    // Null before the eye textures exist; a record without swap set for an eye whose set could not
    // be made.
    EyeSwapTextureSet* GetEyeSwapTextureSet(int eye) const { return eyeSwapTextureSets[eye & 1].get(); }
    Texture* GetMirrorTexture() const { return mirrorTextureSlot; }
    const ovrTrackingState& GetTrackingState() const { return trackingState; }
    const ovrPosef& GetHeadPose() const { return trackingState.HeadPose.ThePose; }
    const ovrPosef& GetTrackingCameraPose() const { return trackingState.CameraPose; }
    const ovrPosef& GetLeveledTrackingCameraPose() const { return trackingState.LeveledCameraPose; }
    bool IsPositionTrackingConnected() const { return (trackingState.StatusFlags & ovrStatus_PositionConnected) != 0; }
    bool IsPositionTracked() const { return (trackingState.StatusFlags & ovrStatus_PositionTracked) != 0; }
    bool IsCameraPoseTracked() const { return (trackingState.StatusFlags & ovrStatus_CameraPoseTracked) != 0; }
    double GetSensorSampleTime() const { return sensorSampleTime; }
    float GetPixelDensity() const { return pixelDensity; }

    static constexpr float kDefaultEyeHeight = 177.85f;

private:
    // Fills the eye's record; false (nothing registered) when the runtime refuses the set.
    bool CreateEyeSwapTextureSet(D3DClass& device, EyeSwapTextureSet& record, const ovrSizei& size);
    void CreateMirrorTexture(D3DClass& device);

    bool connected = false;
    bool eyeTexturesMade = false;
    ovrSession session = nullptr;
    ovrHmdDesc hmdDesc{};
    ovrGraphicsLuid graphicsAdapter{};
    ovrEyeRenderDesc eyeRenderDescs[ovrEye_Count]{};
    ovrPosef eyePoses[ovrEye_Count]{};
    DirectX::XMFLOAT3 eyeOffsets[ovrEye_Count]{};
    ovrRecti eyeViewports[ovrEye_Count]{};
    ovrSizei eyeTextureSizes[ovrEye_Count]{};
    ovrTexture* mirrorTexture = nullptr;
    Texture* mirrorTextureSlot = nullptr;
    std::unique_ptr<EyeSwapTextureSet> eyeSwapTextureSets[ovrEye_Count];
    double sensorSampleTime = 0.0;
    float defaultEyeHeight = kDefaultEyeHeight;
    float pixelDensity = 0.0f;
    ovrTrackingState trackingState{};

    static std::atomic<int32_t> openSessionCount;
    static int32_t swapSetCounter;
};

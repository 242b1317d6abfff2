#pragma once
// A scene node that renders: per-eye view matrices, a standard-depth projection (near 0, far 1) and a
// reversed one (near 1, far 0), per-eye colour and depth targets with their viewports, a clear
// colour, and the shared "CameraAttributes" constant buffer. Camera components (post-processing,
// GUI layers) hear its once-per-frame events and its size changes. The camera follows the window
// size through a callback it withdraws again when it is destroyed. Set up for a head-mounted
// display, it renders two eyes into the display session's textures and keeps the size of those.
#include "scene/Component.h"
#include "scene/Transformation.h"
#include "scene/Viewport.h"

#include "platform/math/XMath.h"
#include "shaders/CameraAttributes.hlsli"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

class D3DClass;
class OculusHMDSession;
class Texture;
struct ID3D11Buffer;

class Camera : public Transformation, public ComponentOwner<Camera>
{
public:
    using ResizeCallback = std::function<void(int width, int height)>;

    // Sized like the application window; makes its own eye-0 targets and follows window resizes.
    Camera(const DirectX::XMFLOAT3& position, float fieldOfViewDegrees, float nearPlane, float farPlane,
           const DirectX::XMFLOAT4& clearColor);
    // At the origin with "Camera.FOV", "Camera.NearPlane", "Camera.FarPlane" and a black clear colour.
    Camera();
    // The same settings, but 1 x 1 with no targets of its own and deaf to window resizes: a
    // placeholder handed to passes that draw into targets of their own (a light's shadow cascades).
    struct WithoutTargets
    {
    };
    explicit Camera(WithoutTargets);
    // Copies placement, matrices, targets and settings; components are not copied (each belongs to
    // one owner). The copy follows window resizes on its own.
    Camera(const Camera& other);
    Camera& operator=(const Camera&) = delete;
    // Withdraws the window callback, lets go of the components, then the node.
    ~Camera() override;

    // Per eye: world matrix from the local values, components, view matrices, "CameraAttributes";
    // with a display session the eye then moves on to the next texture of its swap set.
    void PreRender() override;

    // Every camera component's OnCameraPreRender / OnCameraPostRender, in list order.
    void NotifyPreRender();
    void NotifyPostRender(D3DClass* device);

    // Sizes below 1 are logged and become 1; the same size changes nothing. Only the targets the
    // camera made itself follow the size; a display session's textures keep theirs.
    void Resize(int width, int height);
    void AddResizeCallback(ResizeCallback callback);

    void UpdateViewMatrices();
    void UpdateProjection();

    // View of the current eye; mirrored in the plane y = 0 while reflecting.
    DirectX::XMMATRIX GetViewMatrix() const;
    DirectX::XMMATRIX GetViewMatrix(int eye) const;
    DirectX::XMMATRIX GetProjectionMatrix() const { return DirectX::XMLoadFloat4x4(&projection); }
    DirectX::XMMATRIX GetReversedProjection() const { return DirectX::XMLoadFloat4x4(&reversedProjection); }
    DirectX::XMMATRIX GetViewProjection() const;
    DirectX::XMMATRIX GetViewProjectionReversed() const;
    // The eye-0 view without its translation row.
    DirectX::XMMATRIX GetRotationOnlyView() const;

    Texture* GetCurrentRenderTarget() const { return colorTargets[eyeIndex]; }
    Texture* GetCurrentDepthTarget() const { return depthTargets[eyeIndex]; }
    const Viewport& GetCurrentViewport() const { return viewports[eyeIndex]; }
    Texture* GetRenderTarget(int eye) const { return colorTargets[eye & 1]; }
    Texture* GetDepthTarget(int eye) const { return depthTargets[eye & 1]; }
    void SetEyeTargets(int eye, Texture* colorTarget, Texture* depthTarget);
    bool HasOwnTargets() const { return hasOwnTargets; }

    DirectX::XMFLOAT3 GetLookAtPoint();
    DirectX::XMFLOAT2 GetSize() const { return DirectX::XMFLOAT2(width, height); }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    float GetAspect() const { return aspect; }
    float GetNearPlane() const { return nearPlane; }
    float GetFarPlane() const { return farPlane; }
    float GetInitialNearPlane() const { return initialNearPlane; }
    float GetFieldOfView() const { return fieldOfViewDegrees; }
    float GetFieldOfViewRadians() const { return fieldOfViewRadians; }
    bool IsOrthographic() const { return orthographic; }
    const DirectX::XMFLOAT3& GetForward() const { return forward; }
    const DirectX::XMFLOAT3& GetUp() const { return up; }
    const DirectX::XMFLOAT3& GetRight() const { return right; }
    const DirectX::XMFLOAT4& GetClearColor() const { return clearColor; }

    // Stereo, the session's eye textures (made now), the size of eye 0's textures and the vertical
    // field of view of the headset's eye-0 tangents. From then on the window's size no longer
    // changes the camera. The session must outlive the camera's rendering.
    void SetUpForDisplay(OculusHMDSession* session);
    OculusHMDSession* GetDisplaySession() const { return displaySession; }

    // Only a stereo camera has a second eye.
    void SetEyeIndex(int index);
    int GetEyeIndex() const { return eyeIndex; }
    bool IsStereo() const { return stereo; }
    void SetStereo(bool on) { stereo = on; }
    void SetEyeOffsets(const DirectX::XMFLOAT3& eye0, const DirectX::XMFLOAT3& eye1);
    void SetEyeOffsets(float x0, float y0, float z0, float x1, float y1, float z1);

    // Each rebuilds the projections.
    void SetNearPlane(float nearDistance);
    void SetFarPlane(float farDistance);
    void SetNearFar(float nearDistance, float farDistance);
    void SetOrthographic(bool on);
    void SetFieldOfView(float degrees);
    void SetFieldOfViewRadians(float radians);
    // These two rebuild nothing.
    void SetClearColor(float r, float g, float b, float a) { clearColor = DirectX::XMFLOAT4(r, g, b, a); }
    void SetSizeValues(float newWidth, float newHeight);

    // Set by the render-pass scheduler while it draws a reflection.
    void SetReflecting(bool on) { reflecting = on; }
    bool IsReflecting() const { return reflecting; }

    // Local rotation := normalise(local rotation then normalise(q)).
    void RotateBy(DirectX::FXMVECTOR rotation);
    // Local rotation := normalise(q).
    void SetRotationNormalized(DirectX::FXMVECTOR rotation);
    // Set the direction fields directly until the next PreRender.
    void SetOrientation(DirectX::FXMVECTOR forwardDirection, DirectX::FXMVECTOR upDirection);
    void LookAt(DirectX::FXMVECTOR target, DirectX::FXMVECTOR upDirection);

    // Left, right, top, bottom, near, far, each normalised by the length of its (a, b, c).
    std::array<DirectX::XMFLOAT4, 6> GetFrustumPlanes(float extraFieldOfViewDegrees) const;
    // Near and far for a camera near a large sphere (a planet with its atmosphere).
    void FitNearFar(const DirectX::XMFLOAT3& centre, float innerRadius, float outerRadius, float fittingRadius,
                    bool heightOnly);
    // (t0, t1) of the ray's hits with the sphere, or (-1, -1) when it misses.
    static DirectX::XMFLOAT2 IntersectRaySphere(DirectX::FXMVECTOR origin, DirectX::FXMVECTOR direction,
                                                DirectX::FXMVECTOR centre, float radius);

    // Name of the shared constant buffer all cameras write.
    static const wchar_t* const kAttributesBufferName;

private:
    void Construct(float fieldOfViewDegrees, float nearDistance, float farDistance, const DirectX::XMFLOAT4& color,
                   bool withTargets = true);
    void CreateTargets(int targetWidth, int targetHeight);
    void RegisterWindowCallback();
    void WithdrawWindowCallback();
    void UploadAttributes();
    void TakeDisplayTargets();

    DirectX::XMFLOAT4X4 viewMatrices[2];
    DirectX::XMFLOAT4X4 projection;
    DirectX::XMFLOAT4X4 reversedProjection;
    DirectX::XMFLOAT3 forward{0.0f, 0.0f, 1.0f};
    DirectX::XMFLOAT3 up{0.0f, 1.0f, 0.0f};
    DirectX::XMFLOAT3 right{1.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 eyeOffsets[2];
    int eyeIndex = 0;
    bool hasOwnTargets = false;
    bool stereo = false;
    bool orthographic = false;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float aspect = 1.0f;
    float fieldOfViewDegrees = 0.0f;
    float fieldOfViewRadians = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float initialNearPlane = 0.0f;
    DirectX::XMFLOAT4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    Viewport viewports[2];
    Texture* colorTargets[2] = {nullptr, nullptr};
    Texture* depthTargets[2] = {nullptr, nullptr};
    std::vector<ResizeCallback> resizeCallbacks;
    bool reflecting = false;
    OculusHMDSession* displaySession = nullptr;
    // The eye-0 targets this camera made (when it has own targets); eye 0 may show others.
    Texture* ownColorTarget = nullptr;
    Texture* ownDepthTarget = nullptr;
    ID3D11Buffer** attributesBuffer = nullptr;
    // Handle of this camera's entry in the window's resize callbacks; 0 when none is registered.
    int windowCallbackHandle = 0;
};

/*
 * Turns a scene node into a renderable viewpoint. Construction reads the settings, makes the named
 * attributes constant buffer and sizes the camera to the window; unless built without targets, it
 * also makes its own eye-0 colour and depth textures and registers a window resize callback.
 * Resize recomputes aspect, viewports and projections, resizes only the textures the camera made,
 * then tells camera components and the registered callbacks. PreRender refreshes the world matrix,
 * components and per-eye views, uploads the attributes and, with a display session, moves on to
 * the next swap texture. Other methods set projection parameters, extract frustum planes and fit
 * near and far around a sphere.
 */
#include "scene/Camera.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Window.h"
#include "graphics/BufferDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "scene/CameraComponent.h"
#include "scene/OculusHMDSession.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace DirectX;

const wchar_t* const Camera::kAttributesBufferName = L"CameraAttributes";

namespace
{
constexpr float kCameraDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
// Keeps the far plane stored for shaders just inside the projected depth range.
constexpr float kFarPlaneShaderFactor = 0.999999f;
// FitNearFar never returns a far plane below this, nor a depth range narrower than
// kFitMinimumDepthRange.
constexpr float kFitMinimumFar = 1000.0f;
constexpr float kFitMinimumDepthRange = 100.0f;

// Cameras that made their own targets so far; numbers their texture names.
int s_cameraTargetCount = 0;

XMFLOAT4X4 Stored(FXMMATRIX m)
{
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, m);
    return stored;
}

// Every matrix written into CameraAttributes passes through this transpose before the upload.
XMFLOAT4X4 StoredTransposed(FXMMATRIX m)
{
    return Stored(XMMatrixTranspose(m));
}

// The world seen mirrored in the plane y = 0.
XMMATRIX MirrorMatrix()
{
    return XMMatrixScaling(1.0f, -1.0f, 1.0f);
}
}   // namespace

Camera::Camera(const XMFLOAT3& position, float fieldOfViewDegrees, float nearPlane, float farPlane,
               const XMFLOAT4& clearColor)
    : Transformation(position)
{
    Construct(fieldOfViewDegrees, nearPlane, farPlane, clearColor);
}

Camera::Camera() : Transformation(XMFLOAT3(0.0f, 0.0f, 0.0f))
{
    Construct(Configuration::GetFloat("Camera.FOV", 0.0f), Configuration::GetFloat("Camera.NearPlane", 0.0f),
              Configuration::GetFloat("Camera.FarPlane", 0.0f), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
}

Camera::Camera(WithoutTargets) : Transformation(XMFLOAT3(0.0f, 0.0f, 0.0f))
{
    // Passing false skips the window size, the targets and the window callback, so the camera
    // stays 1 x 1.
    Construct(Configuration::GetFloat("Camera.FOV", 0.0f), Configuration::GetFloat("Camera.NearPlane", 0.0f),
              Configuration::GetFloat("Camera.FarPlane", 0.0f), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), false);
}

// The target and buffer pointers are copied, so the copy draws into the same textures as the
// original, including those the original made; its component list starts empty.
Camera::Camera(const Camera& other)
    : Transformation(other), ComponentOwner<Camera>(), projection(other.projection),
      reversedProjection(other.reversedProjection), forward(other.forward), up(other.up), right(other.right),
      eyeIndex(other.eyeIndex), hasOwnTargets(other.hasOwnTargets), stereo(other.stereo),
      orthographic(other.orthographic), nearPlane(other.nearPlane), farPlane(other.farPlane), aspect(other.aspect),
      fieldOfViewDegrees(other.fieldOfViewDegrees), fieldOfViewRadians(other.fieldOfViewRadians), width(other.width),
      height(other.height), initialNearPlane(other.initialNearPlane), clearColor(other.clearColor),
      resizeCallbacks(other.resizeCallbacks), reflecting(other.reflecting), displaySession(other.displaySession),
      ownColorTarget(other.ownColorTarget), ownDepthTarget(other.ownDepthTarget),
      attributesBuffer(other.attributesBuffer)
{
    for (int eye = 0; eye < 2; ++eye)
    {
        viewMatrices[eye] = other.viewMatrices[eye];
        eyeOffsets[eye] = other.eyeOffsets[eye];
        viewports[eye] = other.viewports[eye];
        colorTargets[eye] = other.colorTargets[eye];
        depthTargets[eye] = other.depthTargets[eye];
    }
    // The copy registers its own callback, whose lambda captures the copy's this; the original's
    // handle is not taken over.
    RegisterWindowCallback();
}

Camera::~Camera()
{
    // The window outlives most cameras (a light's cascade cameras do not): a callback left behind
    // would call into freed memory on the next window resize.
    WithdrawWindowCallback();
    resizeCallbacks.clear();
    ReleaseComponents();
}

void Camera::Construct(float fovDegrees, float nearDistance, float farDistance, const XMFLOAT4& color,
                       bool withTargets)
{
    // Identity until Resize fills the projections and PreRender fills the views.
    XMStoreFloat4x4(&viewMatrices[0], XMMatrixIdentity());
    XMStoreFloat4x4(&viewMatrices[1], XMMatrixIdentity());
    XMStoreFloat4x4(&projection, XMMatrixIdentity());
    XMStoreFloat4x4(&reversedProjection, XMMatrixIdentity());
    nearPlane = nearDistance;
    farPlane = farDistance;
    // Kept apart from nearPlane as the lower bound FitNearFar puts on the near plane.
    initialNearPlane = nearDistance;
    fieldOfViewDegrees = fovDegrees;
    fieldOfViewRadians = fovDegrees * kCameraDegreesToRadians;
    clearColor = color;

    // With no window, or with targets switched off, the camera is sized 1 x 1.
    int windowWidth = 1;
    int windowHeight = 1;
    Window* window = withTargets ? Application::GetWindow() : nullptr;
    if (window)
    {
        windowWidth = window->GetResolutionWidth();
        windowHeight = window->GetResolutionHeight();
    }

    // Each camera asks for the buffer by the one shared name; UploadAttributes rewrites it in
    // full.
    if (D3DClass* d3d = Application::GetD3DClass())
        attributesBuffer =
            d3d->CreateConstantBuffer(kAttributesBufferName, DynamicConstantBufferDesc(sizeof(CameraAttributesBuffer)));

    // Starting from a size of 0 x 0 makes the first Resize do its whole work, projection included;
    // starting at the window size would take its same-size early exit and leave no projection.
    Resize(windowWidth, windowHeight);
    if (!withTargets)
        return;
    // Uses width and height after Resize, which has already clamped them to at least 1.
    CreateTargets(static_cast<int>(width), static_cast<int>(height));
    RegisterWindowCallback();
}

void Camera::RegisterWindowCallback()
{
    // Without a window nothing is registered and the handle stays 0, so WithdrawWindowCallback
    // does nothing.
    Window* window = Application::GetWindow();
    if (!window)
        return;
    // A camera that renders for a head-mounted display keeps the size of the display's textures.
    windowCallbackHandle = window->AddResizeCallback(
        [this](int& newWidth, int& newHeight)
        {
            // Checked at every resize, so a camera set up for a display later stops following the
            // window from then on.
            if (!displaySession)
                Resize(newWidth, newHeight);
        });
}

void Camera::WithdrawWindowCallback()
{
    // A handle of 0 means nothing is registered; resetting it keeps a second call from removing
    // anything.
    if (windowCallbackHandle == 0)
        return;
    if (Window* window = Application::GetWindow())
        window->RemoveResizeCallback(windowCallbackHandle);
    windowCallbackHandle = 0;
}

void Camera::CreateTargets(int targetWidth, int targetHeight)
{
    // Only eye 0 gets targets here; eye 1 keeps what it has until SetEyeTargets or a display
    // session supplies textures.
    hasOwnTargets = true;
    viewports[0] = Viewport(static_cast<float>(targetWidth), static_cast<float>(targetHeight), 0.0f, 0.0f, 0.0f, 1.0f);

    // The counter keeps texture names apart: the first camera's are offscreenRenderTarget_eye0_0
    // and offscreenDepthView0_0.
    const std::wstring number = std::to_wstring(s_cameraTargetCount);

    const D3D11_TEXTURE2D_DESC colorDesc =
        Texture2DDesc(static_cast<UINT>(targetWidth), static_cast<UINT>(targetHeight), DXGI_FORMAT_R16G16B16A16_FLOAT,
                      D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    colorTargets[0] = Texture::Create(colorDesc, L"offscreenRenderTarget_eye0_" + number);
    if (colorTargets[0])
        colorTargets[0]->viewport = viewports[0].GetViewport();
    // Remembered apart from colorTargets[0], which SetEyeTargets or a display session may replace;
    // Resize only resizes these.
    ownColorTarget = colorTargets[0];

    depthTargets[0] = nullptr;
    if (D3DClass* d3d = Application::GetD3DClass())
        depthTargets[0] =
            Texture::CreateReadableDepth(*d3d, colorDesc.Width, colorDesc.Height, L"offscreenDepthView0_" + number);
    ownDepthTarget = depthTargets[0];

    // Counted whether or not the textures could be made.
    ++s_cameraTargetCount;
}

void Camera::Resize(int newWidth, int newHeight)
{
    // Compared with the stored float size. A fresh camera starts at 0 x 0, so its first call
    // always proceeds; asking for 1280 x 720 twice returns at once the second time and calls no
    // callbacks.
    if (static_cast<float>(newWidth) == width && static_cast<float>(newHeight) == height)
        return;
    // Example: 0 x 600 logs once and continues as 1 x 600.
    if (newWidth < 1 || newHeight < 1)
    {
        Debug::LogError("Screen has invalid width or height. Use 1 instead.", LogLevel::Message);
        if (newWidth < 1)
            newWidth = 1;
        if (newHeight < 1)
            newHeight = 1;
    }

    width = static_cast<float>(newWidth);
    height = static_cast<float>(newHeight);
    // Example: 1920 x 1080 gives an aspect of about 1.778.
    aspect = width / height;
    viewports[0] = Viewport(width, height, 0.0f, 0.0f, 0.0f, 1.0f);
    viewports[1] = viewports[0];
    // Rebuilt before components and callbacks are told, so they see the new projection.
    UpdateProjection();

    // Textures handed in through SetEyeTargets or by a display session keep their size.
    if (hasOwnTargets)
    {
        if (ownColorTarget)
            ownColorTarget->Resize(newWidth, newHeight);
        if (ownDepthTarget)
            ownDepthTarget->Resize(newWidth, newHeight);
    }

    // Components hear the resize first, then the registered callbacks, each with the clamped size.
    VisitComponents(
        [](Component<Camera>* component)
        {
            if (auto* cameraComponent = dynamic_cast<CameraComponent*>(component))
                cameraComponent->OnResize();
        });

    // Callbacks may add further callbacks; those wait for the next resize.
    const size_t extent = resizeCallbacks.size();
    for (size_t i = 0; i < extent; ++i)
        resizeCallbacks[i](newWidth, newHeight);
}

void Camera::AddResizeCallback(ResizeCallback callback)
{
    resizeCallbacks.push_back(std::move(callback));
}

void Camera::NotifyPreRender()
{
    // Only components that are CameraComponents are told; others are skipped.
    VisitComponents(
        [this](Component<Camera>* component)
        {
            if (auto* cameraComponent = dynamic_cast<CameraComponent*>(component))
                cameraComponent->OnCameraPreRender(this);
        });
}

void Camera::NotifyPostRender(D3DClass* device)
{
    VisitComponents(
        [device](Component<Camera>* component)
        {
            if (auto* cameraComponent = dynamic_cast<CameraComponent*>(component))
                cameraComponent->OnCameraPostRender(device);
        });
}

void Camera::PreRender()
{
    // Always derived from the local values, so a directly written world matrix does not survive.
    UpdateWorldMatrix();
    ComponentOwner<Camera>::PreRender();
    // The views follow the fresh world matrix and the components' PreRender, so a component's
    // change this frame shows in the matrices uploaded next.
    UpdateViewMatrices();
    UploadAttributes();
    // Advanced after the upload: only the targets change, not the matrices just written.
    if (displaySession)
        TakeDisplayTargets();
}

void Camera::TakeDisplayTargets()
{
    // The eye moves on to the next texture of its swap set, which the runtime shows once the
    // frame is submitted. An eye whose set could not be made keeps the targets it has.
    EyeSwapTextureSet* eyeSet = displaySession->GetEyeSwapTextureSet(eyeIndex);
    // A missing set or one without textures leaves this eye's targets as they are.
    if (!eyeSet || !eyeSet->swapSet || eyeSet->swapSet->TextureCount <= 0)
        return;
    ovrSwapTextureSet& swapSet = *eyeSet->swapSet;
    // Example: CurrentIndex 2 of 3 textures becomes 0. The fix-up below only matters for a
    // CurrentIndex below −1.
    swapSet.CurrentIndex = (swapSet.CurrentIndex + 1) % swapSet.TextureCount;
    if (swapSet.CurrentIndex < 0)
        swapSet.CurrentIndex += swapSet.TextureCount;
    const size_t index = static_cast<size_t>(swapSet.CurrentIndex);
    // An index past the render-target list, or a null entry, keeps the previous colour target; the
    // depth buffer is taken on its own terms.
    if (index < eyeSet->renderTargets.size() && eyeSet->renderTargets[index])
        colorTargets[eyeIndex] = eyeSet->renderTargets[index];
    if (eyeSet->depthBuffer)
        depthTargets[eyeIndex] = eyeSet->depthBuffer;
}

void Camera::SetUpForDisplay(OculusHMDSession* session)
{
    // A null session changes nothing: the camera stays mono and follows the window.
    if (!session)
        return;
    stereo = true;
    displaySession = session;
    session->CreateEyeTextures(Application::GetD3DClass());
    const ovrSizei& eyeSize = session->GetEyeTextureSize(0);
    // Sized by eye 0's textures; eye 1's size is not consulted.
    Resize(eyeSize.w, eyeSize.h);
    // Vertical field of view as the sum of the angles above and below the centre: tangents 1 and 1
    // give π/4 + π/4 = π/2, 90 degrees.
    fieldOfViewRadians = std::atan(session->GetEyeUpTangent()) + std::atan(session->GetEyeDownTangent());
    fieldOfViewDegrees = fieldOfViewRadians * kRadiansToDegrees;
    // Resize already rebuilt the projection with the old field of view; this rebuilds it with the
    // headset's.
    UpdateProjection();
}

void Camera::UpdateViewMatrices()
{
    const XMVECTOR rotation = XMLoadFloat4(&GetWorldRotation());
    // Forward is +z, as XMMatrixLookToLH expects in this left-handed setup; the three axes come
    // from the world rotation, replacing any set by SetOrientation.
    const XMVECTOR forwardVector = XMVector3Normalize(XMVector3Rotate(XMVectorSet(0, 0, 1, 0), rotation));
    const XMVECTOR rightVector = XMVector3Normalize(XMVector3Rotate(XMVectorSet(1, 0, 0, 0), rotation));
    const XMVECTOR upVector = XMVector3Normalize(XMVector3Rotate(XMVectorSet(0, 1, 0, 0), rotation));
    XMStoreFloat3(&forward, forwardVector);
    XMStoreFloat3(&right, rightVector);
    XMStoreFloat3(&up, upVector);

    // Eye offsets are added in world space, not turned with the camera.
    const XMFLOAT3 worldPosition = GetWorldPosition();
    const XMVECTOR position = XMLoadFloat3(&worldPosition);
    const int eyes = stereo ? 2 : 1;
    // A mono camera rebuilds only eye 0's view; eye 1's keeps its last value.
    for (int eye = 0; eye < eyes; ++eye)
    {
        const XMVECTOR eyePosition = XMVectorAdd(position, XMLoadFloat3(&eyeOffsets[eye]));
        XMStoreFloat4x4(&viewMatrices[eye], XMMatrixLookToLH(eyePosition, forwardVector, upVector));
    }
}

void Camera::UpdateProjection()
{
    // The orthographic volume spans the camera's pixel size in world units.
    if (orthographic)
    {
        XMStoreFloat4x4(&projection, XMMatrixOrthographicLH(width, height, nearPlane, farPlane));
        // Swapping near and far maps the near plane to depth 1 and the far plane to 0.
        XMStoreFloat4x4(&reversedProjection, XMMatrixOrthographicLH(width, height, farPlane, nearPlane));
    }
    else
    {
        XMStoreFloat4x4(&projection, XMMatrixPerspectiveFovLH(fieldOfViewRadians, aspect, nearPlane, farPlane));
        XMStoreFloat4x4(&reversedProjection, XMMatrixPerspectiveFovLH(fieldOfViewRadians, aspect, farPlane, nearPlane));
    }
}

void Camera::UploadAttributes()
{
    D3DClass* d3d = Application::GetD3DClass();
    if (!d3d || !attributesBuffer)
        return;

    // The current eye's view, mirrored while reflecting.
    const XMMATRIX view = GetViewMatrix();
    const XMMATRIX standard = GetProjectionMatrix();
    const XMMATRIX reversed = GetReversedProjection();

    CameraAttributesBuffer attributes{};
    // Inverse view-projections map clip-space points back to world space, one for each depth
    // convention.
    attributes.CameraInverseViewProjectionReversed = StoredTransposed(XMMatrixInverse(nullptr, view * reversed));
    attributes.CameraReversedProjection = StoredTransposed(reversed);
    attributes.CameraProjection = StoredTransposed(standard);
    attributes.CameraInverseViewProjection = StoredTransposed(XMMatrixInverse(nullptr, view * standard));
    const XMFLOAT3 position = GetWorldPosition();
    attributes.CameraWorldPosition = XMFLOAT4(position.x, position.y, position.z, 0.0f);
    attributes.CameraFarPlane = farPlane * kFarPlaneShaderFactor;

    // WRITE_DISCARD replaces the whole buffer, which is why every field is filled first; nothing
    // is written when the map returns null.
    if (void* data = d3d->MapConstantBuffer(attributesBuffer, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(data, &attributes, sizeof(attributes));
        d3d->UnmapConstantBuffer(attributesBuffer);
    }
}

XMMATRIX Camera::GetViewMatrix() const
{
    return GetViewMatrix(eyeIndex);
}

XMMATRIX Camera::GetViewMatrix(int eye) const
{
    // eye & 1 keeps any index in range: eye 2 reads eye 0 and eye 3 reads eye 1.
    const XMMATRIX view = XMLoadFloat4x4(&viewMatrices[eye & 1]);
    // The mirror is applied in world space, before the view.
    return reflecting ? MirrorMatrix() * view : view;
}

XMMATRIX Camera::GetViewProjection() const
{
    return GetViewMatrix() * GetProjectionMatrix();
}

XMMATRIX Camera::GetViewProjectionReversed() const
{
    return GetViewMatrix() * GetReversedProjection();
}

XMMATRIX Camera::GetRotationOnlyView() const
{
    XMMATRIX view = XMLoadFloat4x4(&viewMatrices[0]);
    // With row vectors the fourth row holds the translation; clearing it leaves only the rotation.
    view.r[3] = XMVectorZero();
    return view;
}

void Camera::SetEyeTargets(int eye, Texture* colorTarget, Texture* depthTarget)
{
    // Masked like the getters, so any index selects eye 0 or 1.
    colorTargets[eye & 1] = colorTarget;
    depthTargets[eye & 1] = depthTarget;
}

XMFLOAT3 Camera::GetLookAtPoint()
{
    const XMFLOAT3 position = GetWorldPosition();
    // One unit along forward from the world position.
    return XMFLOAT3(position.x + forward.x, position.y + forward.y, position.z + forward.z);
}

void Camera::SetEyeIndex(int index)
{
    // A mono camera stays on eye 0; any other index is ignored.
    if (stereo && (index == 0 || index == 1))
        eyeIndex = index;
}

void Camera::SetEyeOffsets(const XMFLOAT3& eye0, const XMFLOAT3& eye1)
{
    eyeOffsets[0] = eye0;
    eyeOffsets[1] = eye1;
}

void Camera::SetEyeOffsets(float x0, float y0, float z0, float x1, float y1, float z1)
{
    SetEyeOffsets(XMFLOAT3(x0, y0, z0), XMFLOAT3(x1, y1, z1));
}

void Camera::SetNearPlane(float nearDistance)
{
    nearPlane = nearDistance;
    UpdateProjection();
}

void Camera::SetFarPlane(float farDistance)
{
    farPlane = farDistance;
    UpdateProjection();
}

void Camera::SetNearFar(float nearDistance, float farDistance)
{
    nearPlane = nearDistance;
    farPlane = farDistance;
    UpdateProjection();
}

void Camera::SetOrthographic(bool on)
{
    orthographic = on;
    UpdateProjection();
}

void Camera::SetFieldOfView(float degrees)
{
    fieldOfViewDegrees = degrees;
    fieldOfViewRadians = degrees * kCameraDegreesToRadians;
    UpdateProjection();
}

void Camera::SetFieldOfViewRadians(float radians)
{
    fieldOfViewRadians = radians;
    // Degrees are kept in step so GetFieldOfView and GetFrustumPlanes agree with the projection.
    fieldOfViewDegrees = radians * kRadiansToDegrees;
    UpdateProjection();
}

void Camera::SetSizeValues(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    // Nothing is rebuilt; a later UpdateProjection uses the new aspect.
    aspect = width / height;
}

void Camera::RotateBy(FXMVECTOR rotation)
{
    const XMVECTOR current = XMLoadFloat4(&GetRotation());
    // XMQuaternionMultiply(current, rotation) applies current first, then rotation.
    SetRotation(XMQuaternionNormalize(XMQuaternionMultiply(current, XMQuaternionNormalize(rotation))));
}

void Camera::SetRotationNormalized(FXMVECTOR rotation)
{
    SetRotation(XMQuaternionNormalize(rotation));
}

void Camera::SetOrientation(FXMVECTOR forwardDirection, FXMVECTOR upDirection)
{
    // Only forward, up and right change; up is stored as given, neither normalised nor made
    // orthogonal to forward.
    const XMVECTOR forwardVector = XMVector3Normalize(forwardDirection);
    XMStoreFloat3(&forward, forwardVector);
    XMStoreFloat3(&up, upDirection);
    XMStoreFloat3(&right, XMVector3Normalize(XMVector3Cross(upDirection, forwardVector)));
}

void Camera::LookAt(FXMVECTOR target, FXMVECTOR upDirection)
{
    const XMFLOAT3 position = GetWorldPosition();
    // Direction from the world position to the target.
    SetOrientation(XMVectorSubtract(target, XMLoadFloat3(&position)), upDirection);
}

std::array<XMFLOAT4, 6> Camera::GetFrustumPlanes(float extraFieldOfViewDegrees) const
{
    XMMATRIX m;
    // A non-zero extra angle widens the frustum around eye 0's view; with 0 the current eye's view
    // and projection are used as they are.
    if (extraFieldOfViewDegrees != 0.0f)
        m = XMLoadFloat4x4(&viewMatrices[0]) *
            XMMatrixPerspectiveFovLH((fieldOfViewDegrees + extraFieldOfViewDegrees) * kCameraDegreesToRadians, aspect,
                                     nearPlane, farPlane);
    else
        m = GetViewProjection();

    // With row vectors, clip = v · m, so each clip coordinate is a dot product with a column of m.
    // The planes come from −w ≤ x ≤ w, −w ≤ y ≤ w and 0 ≤ z ≤ w.
    auto column = [&m](int c) { return XMVectorSet(m.r[0].v[c], m.r[1].v[c], m.r[2].v[c], m.r[3].v[c]); };
    const XMVECTOR c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    const XMVECTOR planes[6] = {c3 + c0, c3 - c0, c3 - c1, c3 + c1, c2, c3 - c2};

    std::array<XMFLOAT4, 6> result;
    for (int i = 0; i < 6; ++i)
    {
        const float length = XMVectorGetX(XMVector3Length(planes[i]));
        // Dividing by the normal's length makes the fourth component a signed distance; a plane
        // with a zero normal is kept as it is.
        XMStoreFloat4(&result[i], length > 0.0f ? XMVectorScale(planes[i], 1.0f / length) : planes[i]);
    }
    return result;
}

XMFLOAT2 Camera::IntersectRaySphere(FXMVECTOR origin, FXMVECTOR direction, FXMVECTOR centre, float radius)
{
    const XMVECTOR offset = XMVectorSubtract(origin, centre);
    // Solves a·t² + b·t + c = 0. Example: origin (0,0,−5), direction (0,0,1), unit sphere at the
    // origin: a 1, b −10, c 24, discriminant 4, so t = 4 and 6.
    const float a = XMVectorGetX(XMVector3Dot(direction, direction));
    const float b = 2.0f * XMVectorGetX(XMVector3Dot(offset, direction));
    const float c = XMVectorGetX(XMVector3Dot(offset, offset)) - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    // A tangent ray returns the same t twice; hits behind the origin come back negative.
    if (discriminant < 0.0f)
        return XMFLOAT2(-1.0f, -1.0f);
    const float root = std::sqrt(discriminant);
    return XMFLOAT2((-b - root) / (2.0f * a), (-b + root) / (2.0f * a));
}

void Camera::FitNearFar(const XMFLOAT3& centre, float innerRadius, float outerRadius, float fittingRadius,
                        bool heightOnly)
{
    const XMFLOAT3 world = GetWorldPosition();
    // With heightOnly only the height counts: the camera is taken as (0, y, 0), and the rays below
    // start there too.
    const XMVECTOR cameraPoint = heightOnly ? XMVectorSet(0.0f, world.y, 0.0f, 0.0f) : XMLoadFloat3(&world);
    const XMVECTOR centreVector = XMLoadFloat3(&centre);
    const float distance = XMVectorGetX(XMVector3Length(XMVectorSubtract(cameraPoint, centreVector)));

    float newNear = initialNearPlane;
    // Inside the fitting radius the near plane stays at its initial value.
    if (distance > fittingRadius)
    {
        // Distance to the sphere along the frustum's corner ray.
        const float p00 = projection.m[0][0];
        const float p11 = projection.m[1][1];
        // 1/p00 and 1/p11 are the tangents of the half-angles, so cornerFactor is the corner ray's
        // length per unit of depth. Example: p00 = p11 = 1 gives √3 ≈ 1.732, and a gap of 100
        // gives a near plane of about 57.7.
        const float cornerFactor = std::sqrt(1.0f / (p00 * p00) + 1.0f + 1.0f / (p11 * p11));
        newNear = (distance - fittingRadius) / cornerFactor;
        if (newNear < initialNearPlane)
            newNear = initialNearPlane;
    }

    const XMMATRIX view0 = XMLoadFloat4x4(&viewMatrices[0]);
    const XMMATRIX unproject = XMMatrixInverse(nullptr, view0 * GetProjectionMatrix());
    float newFar = kFitMinimumFar;
    // Five points on the diagonal of the far face, from corner (−1, −1) through the centre to (1,
    // 1).
    const float samples[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    for (float s : samples)
    {
        // Depth 1 is the far plane in the standard projection.
        const XMVECTOR farPoint = XMVector3TransformCoord(XMVectorSet(s, s, 1.0f, 1.0f), unproject);
        const XMVECTOR direction = XMVector3Normalize(XMVectorSubtract(farPoint, cameraPoint));
        const XMFLOAT2 hits = IntersectRaySphere(cameraPoint, direction, centreVector, outerRadius);
        float candidate;
        if (hits.x == -1.0f && hits.y == -1.0f)
        {
            // Two tangent lengths to the inner sphere, from the fitting radius and from the
            // camera. Example: inner 6, fitting 10, distance 10 gives 8 + 8 = 16.
            candidate = std::sqrt(fittingRadius * fittingRadius - innerRadius * innerRadius) +
                        std::sqrt(distance * distance - innerRadius * innerRadius);
        }
        else
        {
            // The far hit is preferred, then the near one; a sample with no hit ahead adds
            // nothing.
            const float t = hits.y > 0.0f ? hits.y : hits.x;
            if (!(t > 0.0f))
                continue;
            const XMVECTOR hitPoint = XMVectorAdd(cameraPoint, XMVectorScale(direction, t));
            // The hit's depth in eye-0 view space, the measure the far plane uses.
            candidate = XMVectorGetZ(XMVector3Transform(hitPoint, view0));
        }
        if (candidate > newFar)
            newFar = candidate;
    }
    // At least 100 units between near and far, then a far plane of at least 1000. Example: near
    // 950 gives far 1050.
    if (newFar < newNear + kFitMinimumDepthRange)
        newFar = newNear + kFitMinimumDepthRange;
    if (newFar < kFitMinimumFar)
        newFar = kFitMinimumFar;

    nearPlane = newNear;
    farPlane = newFar;
    UpdateProjection();
}

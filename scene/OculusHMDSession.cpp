#include "scene/OculusHMDSession.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "platform/ovr/OVRLoader.h"

#include <cmath>
#include <cstring>

using namespace DirectX;

std::atomic<int32_t> OculusHMDSession::openSessionCount{0};
int32_t OculusHMDSession::swapSetCounter = 0;

namespace
{
constexpr DXGI_FORMAT kEyeColorFormat = DXGI_FORMAT_R16G16B16A16_FLOAT;
constexpr const wchar_t* kMirrorTextureName = L"OculusMirrorTexture";

// The runtime's poses are right-handed; the game's frame is the same with z negated.
XMMATRIX MirrorZ()
{
    return XMMatrixScaling(1.0f, 1.0f, -1.0f);
}
}   // namespace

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
        Debug::LogError(std::string("Error: Not all Rift were disconnected correctly."), LogLevel::Message);
    ovr_Shutdown();
}

OculusHMDSession::OculusHMDSession() : pixelDensity(Configuration::GetFloat("Oculus.PixelDensity", 0.0f)) {}

OculusHMDSession::~OculusHMDSession()
{
    Disconnect();
    if (openSessionCount.load() == 0)
        Shutdown();
}

bool OculusHMDSession::Connect()
{
    if (connected)
        return true;
    // A headset found earlier without its display keeps an uncounted session; start afresh.
    if (session)
    {
        ovr_Destroy(session);
        session = nullptr;
    }

    if (!OVR_SUCCESS(ovr_Create(&session, &graphicsAdapter)))
    {
        session = nullptr;
        Debug::Log(std::string("No Rift detected."));
        return false;
    }
    hmdDesc = ovr_GetHmdDesc(session);
    if (session && hmdDesc.ProductName[0] == '\0')
    {
        Debug::Log(std::string("Rift detected, display not enabled."));
        return false;
    }

    connected = true;
    ++openSessionCount;
    for (int eye = 0; eye < ovrEye_Count; ++eye)
        eyeTextureSizes[eye] =
            ovr_GetFovTextureSize(session, ovrEyeType(eye), hmdDesc.DefaultEyeFov[eye], pixelDensity);
    return true;
}

void OculusHMDSession::Disconnect()
{
    // Everything made with the session goes before the session itself. Each session releases only
    // what it holds and lowers the open count only when it was counted, so a second disconnect
    // (the controller's end, then the destructor) and other open sessions are left alone.
    for (std::unique_ptr<EyeSwapTextureSet>& record : eyeSwapTextureSets)
    {
        if (record && record->swapSet)
            ovr_DestroySwapTextureSet(record->session, record->swapSet);
        record.reset();
    }
    if (mirrorTexture)
        ovr_DestroyMirrorTexture(session, mirrorTexture);
    mirrorTexture = nullptr;
    // The name is freed for the mirror of a later connection; nothing else keeps this record.
    if (mirrorTextureSlot)
        mirrorTextureSlot->Release(true);
    mirrorTextureSlot = nullptr;
    if (session)
        ovr_Destroy(session);
    session = nullptr;
    if (connected)
        --openSessionCount;
    connected = false;
    eyeTexturesMade = false;
}

void OculusHMDSession::Reconnect()
{
    Disconnect();
    Connect();
}

void OculusHMDSession::CreateEyeTextures(D3DClass* device)
{
    if (eyeTexturesMade)
        return;

    for (int eye = 0; eye < ovrEye_Count; ++eye)
    {
        auto record = std::make_unique<EyeSwapTextureSet>();
        const ovrSizei size = eyeTextureSizes[eye];
        if (!device || !CreateEyeSwapTextureSet(*device, *record, size))
            Debug::LogError(std::string("Failed to create eye texture."), LogLevel::Error);
        eyeViewports[eye] = ovrRecti{{0, 0}, size};
        if (!record->swapSet)
            Debug::LogError(std::string("Failed to create texture."), LogLevel::Error);
        eyeSwapTextureSets[eye] = std::move(record);
    }

    if (device)
        CreateMirrorTexture(*device);
    else
        Debug::LogError(std::string("Failed to create mirror texture."), LogLevel::Warning);
    eyeTexturesMade = true;
}

bool OculusHMDSession::CreateEyeSwapTextureSet(D3DClass& device, EyeSwapTextureSet& record, const ovrSizei& size)
{
    record.session = session;
    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(static_cast<UINT>(size.w > 0 ? size.w : 0), static_cast<UINT>(size.h > 0 ? size.h : 0),
                      kEyeColorFormat, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);

    ovrSwapTextureSet* swapSet = nullptr;
    if (!OVR_SUCCESS(ovr_CreateSwapTextureSetD3D11(session, device.GetDevice(), &desc, ovrSwapTextureSetD3D11_Typeless,
                                                   &swapSet)) ||
        !swapSet)
        return false;
    record.swapSet = swapSet;

    const std::wstring setNumber = std::to_wstring(swapSetCounter);
    const D3D11_VIEWPORT viewport{0.0f, 0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height),
                                  0.0f, 1.0f};
    // The runtime made the textures typeless: every view names the format.
    D3D11_RENDER_TARGET_VIEW_DESC targetDesc{};
    targetDesc.Format = kEyeColorFormat;
    targetDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    D3D11_SHADER_RESOURCE_VIEW_DESC readDesc{};
    readDesc.Format = kEyeColorFormat;
    readDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    readDesc.Texture2D.MipLevels = 1;

    // One render target per swap texture, so that the camera can index them like the set.
    for (int i = 0; i < swapSet->TextureCount; ++i)
    {
        ID3D11Texture2D* texture = reinterpret_cast<ovrD3D11Texture*>(&swapSet->Textures[i])->D3D11.pTexture;
        const std::wstring name = L"OculusRenderTexture" + std::to_wstring(i) + L"_" + setNumber;
        Debug::SetD3DObjectName(texture, name);
        Texture target;
        target.name = name;
        // The typed description the eye is drawn with, not the typeless one the runtime made.
        target.description = desc;
        target.resource = device.AdoptTexture2D(texture);
        target.viewport = viewport;
        target.renderTargetView = device.CreateRenderTargetView(target.resource, &targetDesc);
        target.hasRenderTargetView = true;
        Texture* stored = Texture::Register(name, target);
        record.renderTargets.push_back(stored);
        stored->shaderResourceView = device.CreateShaderResourceView(stored->resource, &readDesc);
        stored->hasShaderResourceView = true;
    }

    record.depthBuffer =
        Texture::CreateReadableDepth(device, desc.Width, desc.Height, L"OculusDepthBuffer_" + setNumber);

    ++swapSetCounter;
    return true;
}

void OculusHMDSession::CreateMirrorTexture(D3DClass& device)
{
    D3D11_TEXTURE2D_DESC backBufferDesc{};
    if (Texture* backBuffer = device.GetMainRenderTarget())
        backBufferDesc = backBuffer->GetDesc();
    ovrTexture* mirror = nullptr;
    if (!OVR_SUCCESS(ovr_CreateMirrorTextureD3D11(session, device.GetDevice(), &backBufferDesc, 0, &mirror)) || !mirror)
    {
        Debug::LogError(std::string("Failed to create mirror texture."), LogLevel::Warning);
        return;
    }
    mirrorTexture = mirror;

    ID3D11Texture2D* texture = reinterpret_cast<ovrD3D11Texture*>(mirror)->D3D11.pTexture;
    Texture record;
    record.name = kMirrorTextureName;
    record.resource = device.AdoptTexture2D(texture);
    texture->GetDesc(&record.description);
    record.viewport = {
        0.0f, 0.0f, static_cast<float>(record.description.Width), static_cast<float>(record.description.Height),
        0.0f, 1.0f};
    record.shaderResourceView = device.CreateShaderResourceView(record.resource);
    record.hasShaderResourceView = true;
    Texture* stored = Texture::Register(kMirrorTextureName, record);
    if (stored->resource != record.resource)
    {
        // Another open session shows its mirror under the name; this one keeps no record.
        Debug::LogError(std::string("OculusMirrorTexture is held by another session; this mirror is not shown."), LogLevel::Warning);
        record.Release(false);
        return;
    }
    mirrorTextureSlot = stored;
}

void OculusHMDSession::UpdateTracking()
{
    sensorSampleTime = ovr_GetTimeInSeconds();
    const double displayTime = ovr_GetPredictedDisplayTime(session, 0);
    trackingState = ovr_GetTrackingState(session, displayTime, ovrTrue);
}

void OculusHMDSession::UpdateEyePoses(FXMVECTOR bodyOrientation)
{
    for (int eye = 0; eye < ovrEye_Count; ++eye)
        eyeRenderDescs[eye] = ovr_GetRenderDesc(session, ovrEyeType(eye), hmdDesc.DefaultEyeFov[eye]);
    const ovrVector3f headToEye[ovrEye_Count] = {eyeRenderDescs[0].HmdToEyeViewOffset,
                                                 eyeRenderDescs[1].HmdToEyeViewOffset};
    ovr_CalcEyePoses(trackingState.HeadPose.ThePose, headToEye, eyePoses);

    // Offsets from the camera position in world orientation; the camera adds its own position.
    const XMMATRIX body = XMMatrixRotationQuaternion(XMQuaternionNormalize(bodyOrientation));
    for (int eye = 0; eye < ovrEye_Count; ++eye)
    {
        const ovrVector3f& p = eyePoses[eye].Position;
        XMStoreFloat3(&eyeOffsets[eye], XMVector3TransformNormal(XMVectorSet(p.x, p.y, -p.z, 0.0f), body));
    }
}

XMVECTOR OculusHMDSession::GetHeadRotation(FXMVECTOR bodyOrientation) const
{
    const ovrQuatf& o = eyePoses[ovrEye_Left].Orientation;
    XMVECTOR head = XMVectorSet(o.x, o.y, o.z, o.w);
    // Before the first pose arrives the orientation is all zero: treat it as looking ahead.
    if (XMVectorGetX(XMVector4LengthSq(head)) < 1e-12f)
        head = XMQuaternionIdentity();
    const XMMATRIX headRotation = XMMatrixRotationQuaternion(XMQuaternionNormalize(head));
    // The head's rotation in the game's frame first, then the body's.
    // Only a unit quaternion gives a rotation matrix; the body's may have drifted from length 1.
    const XMMATRIX bodyRotation = XMMatrixRotationQuaternion(XMQuaternionNormalize(bodyOrientation));
    const XMMATRIX rotation = MirrorZ() * headRotation * MirrorZ() * bodyRotation;
    return XMQuaternionNormalize(XMQuaternionRotationMatrix(rotation));
}

void OculusHMDSession::Submit(D3DClass* device, Texture* backBuffer)
{
    if (!eyeTexturesMade)
        return;

    ovrLayerEyeFov layer{};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.Header.Flags = 0;
    for (int eye = 0; eye < ovrEye_Count; ++eye)
    {
        const EyeSwapTextureSet* record = eyeSwapTextureSets[eye].get();
        layer.ColorTexture[eye] = record ? record->swapSet : nullptr;
        layer.Viewport[eye] = eyeViewports[eye];
        layer.Fov[eye] = hmdDesc.DefaultEyeFov[eye];
        layer.RenderPose[eye] = eyePoses[eye];
    }
    layer.SensorSampleTime = sensorSampleTime;
    const ovrLayerHeader* layers[1] = {&layer.Header};
    ovr_SubmitFrame(session, 0, nullptr, layers, 1);

    if (!mirrorTextureSlot || !device || !backBuffer)
        return;
    // A copy needs equal sizes: after a window resize the mirror no longer fits the back buffer.
    const D3D11_TEXTURE2D_DESC& mirror = mirrorTextureSlot->description;
    const D3D11_TEXTURE2D_DESC& target = backBuffer->description;
    if (mirror.Width == target.Width && mirror.Height == target.Height &&
        mirror.SampleDesc.Count == target.SampleDesc.Count)
        device->CopyResource(*backBuffer, *mirrorTextureSlot);
}

void OculusHMDSession::Recenter()
{
    Debug::Log(std::string("Recenter Pose"));
    ovr_RecenterPose(session);
}

float OculusHMDSession::GetEyeHeight() const
{
    return ovr_GetFloat(session, "EyeHeight", defaultEyeHeight);
}

std::wstring OculusHMDSession::GetProductName() const
{
    const size_t length = strnlen(hmdDesc.ProductName, sizeof(hmdDesc.ProductName));
    return StringToWString(std::string(hmdDesc.ProductName, length));
}

float OculusHMDSession::GetVerticalFieldOfView() const
{
    return std::atan(GetEyeUpTangent()) + std::atan(GetEyeDownTangent());
}

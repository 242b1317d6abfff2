#include "scene/CascadeLightSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "core/RenderPassInit.h"
#include "graphics/BufferDescription.h"
#include "graphics/D3DClass.h"
#include "scene/Camera.h"

using namespace DirectX;

namespace
{
constexpr float kFloatMax = 3.4028235e38f;
// Cascade boxes are fitted around the slice's clip-space corners at +-0.75, not +-1.
constexpr float kCornerExtent = 0.75f;
// Casters up to sqrt(2) x the light's distance towards the light still land in the map.
constexpr float kNearPullFactor = 1.41421356f;
// Light-attribute colour scale applied on top of the caller's intensity.
constexpr float kColourScale = 12.5f;
// The screen position's (x, y) is kept within this length.
// Smallest slice depth and light-space box edge fitted, world units: a degenerate slice gets a
// tiny box instead of a division by zero.
constexpr float kMinimumExtent = 1e-4f;

uint32_t ClampedCascadeCount(uint32_t requested)
{
    if (requested <= kMaxShadowCascades)
        return requested;
    Debug::LogError("A cascaded light has " + std::to_string(requested) + " shadow cascades; the light block holds " +
                        std::to_string(kMaxShadowCascades) + ", so it uses " + std::to_string(kMaxShadowCascades),
                    LogLevel::Error);
    return kMaxShadowCascades;
}

float PowerOfTwoExtent(float extent, uint32_t resolution)
{
    const float padded = std::max(extent, kMinimumExtent) * (1.0f + 1.0f / float(resolution));
    return powf(2.0f, ceilf(logf(padded) / logf(2.0f)));
}

}   // namespace

CascadeLightSource::CascadeLightSource(float distance, uint32_t resolution, uint32_t cascadeCount,
                                       int firstRayMarchedCascade, const XMFLOAT4& colour)
    : ILight(colour), m_distance(distance), m_firstRayMarchedCascade(firstRayMarchedCascade), m_resolution(resolution),
      m_cascadeCount(ClampedCascadeCount(cascadeCount)),
      m_partitionFactor(Configuration::GetFloat("ShadowMap.CascadePartitionFactor", 0.95f)),
      m_shadowViewport{0.0f, 0.0f, float(resolution), float(resolution), 0.0f, 1.0f}, m_cascades(m_cascadeCount)
{
    XMStoreFloat4x4(&m_orientation, XMMatrixIdentity());
    for (uint32_t i = 0; i < m_cascadeCount; ++i)
        m_cascadeCameras.push_back(std::make_unique<Camera>(Camera::WithoutTargets{}));

    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return;
    // Reversed depth: nearer to the light is greater, and the maps are cleared to 0.
    D3D11_DEPTH_STENCIL_DESC depth = DefaultDepthStencilDesc();
    depth.DepthFunc = D3D11_COMPARISON_GREATER;
    m_depthStencilState = device->GetDepthStencilState(depth);
    // No culling and no depth clipping: casters behind the box's near plane still write depth 1.
    D3D11_RASTERIZER_DESC rasterizer = DefaultRasterizerDesc();
    rasterizer.CullMode = D3D11_CULL_NONE;
    rasterizer.DepthClipEnable = FALSE;
    m_rasterizerState = device->GetRasterizerState(rasterizer);
    m_blendState = device->GetBlendState(SetDefaultBlendDesc());

    m_lightAttributesBuffer =
        device->CreateConstantBuffer(L"LightAttributesScattering", DynamicConstantBufferDesc(sizeof(LightAttributes)));
}

CascadeLightSource::~CascadeLightSource() = default;

void CascadeLightSource::UpdateCascades(Camera& camera)
{
    // The slices are reversed-depth projections, like the camera's own.
    const XMMATRIX projection = camera.GetReversedProjection();
    const XMMATRIX view = camera.GetViewMatrix();
    const XMFLOAT3 cameraPosition = camera.GetWorldPosition();

    // Light basis: u is perpendicular to x and the direction, r completes it. A light along x
    // would make that cross product zero; it takes the z axis instead.
    const XMVECTOR f = XMVector3Normalize(XMLoadFloat3(&m_direction));
    XMVECTOR helper = XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f);
    if (XMVectorGetX(XMVector3LengthSq(XMVector3Cross(helper, f))) < 1e-12f)
        helper = XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f);
    const XMVECTOR u = XMVector3Normalize(XMVector3Cross(helper, f));
    const XMVECTOR r = XMVector3Normalize(XMVector3Cross(f, u));
    // Orientation rows r, u, f; its transpose (r, u, f as columns) takes world points to light space.
    const XMMATRIX orientation = XMMatrixSet(XMVectorGetX(r), XMVectorGetY(r), XMVectorGetZ(r), 0.0f,
                                             XMVectorGetX(u), XMVectorGetY(u), XMVectorGetZ(u), 0.0f,
                                             XMVectorGetX(f), XMVectorGetY(f), XMVectorGetZ(f), 0.0f,
                                             0.0f, 0.0f, 0.0f, 1.0f);
    XMStoreFloat4x4(&m_orientation, orientation);
    const XMMATRIX lightRotation = XMMatrixTranspose(orientation);

    XMFLOAT3 cameraInLight;
    XMStoreFloat3(&cameraInLight, XMVector3TransformCoord(XMLoadFloat3(&cameraPosition), lightRotation));

    const float nearPlane = camera.GetNearPlane();
    const float farPlane = camera.GetFarPlane();
    const uint32_t count = uint32_t(m_cascades.size());
    for (ShadowCascade& cascade : m_cascades)
    {
        cascade = ShadowCascade{};
        cascade.split = kFloatMax;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float previous = i == 0 ? nearPlane : m_cascades[i - 1].split;
        float split = farPlane;
        if (i + 1 < count)
        {
            const float share = float(i + 1) / float(count);
            const float uniform = nearPlane + (farPlane - nearPlane) * share;
            const float logarithmic = nearPlane * powf(farPlane / nearPlane, share);
            // A near plane of 0 has no logarithmic split: the uniform one stands in.
            split = std::isfinite(logarithmic) ? (logarithmic - uniform) * m_partitionFactor + uniform : uniform;
        }
        ShadowCascade& cascade = m_cascades[i];
        cascade.split = split;
        cascade.startDistance = int(i) == m_firstRayMarchedCascade ? 0.0f : std::min(previous, kMaxPublishedDistance);
        cascade.endDistance = std::min(split, kMaxPublishedDistance);
        FitCascade(i, previous, split, view, projection, lightRotation, cameraInLight);
    }
}

void CascadeLightSource::FitCascade(uint32_t index, float sliceNear, float sliceFar, FXMMATRIX view,
                                    CXMMATRIX projection, CXMMATRIX lightRotation, const XMFLOAT3& cameraInLight)
{
    ShadowCascade& cascade = m_cascades[index];
    // A slice of no depth (near at or beyond far) is fitted as a thin one.
    if (!(sliceFar - sliceNear > kMinimumExtent))
        sliceFar = sliceNear + kMinimumExtent;

    // The camera projection narrowed to [sliceNear, sliceFar]: near maps to 1, far to 0.
    XMMATRIX slice = projection;
    slice.r[2].v[2] = sliceNear / (sliceNear - sliceFar);
    slice.r[3].v[2] = -sliceFar * sliceNear / (sliceNear - sliceFar);
    const XMMATRIX clipToLight = XMMatrixMultiply(XMMatrixInverse(nullptr, XMMatrixMultiply(view, slice)), lightRotation);

    const bool containsCamera = int(index) == m_firstRayMarchedCascade;
    XMFLOAT3 lower = containsCamera ? cameraInLight : XMFLOAT3(kFloatMax, kFloatMax, kFloatMax);
    XMFLOAT3 upper = containsCamera ? cameraInLight : XMFLOAT3(-kFloatMax, -kFloatMax, -kFloatMax);
    for (int corner = 0; corner < 8; ++corner)
    {
        const XMVECTOR clip = XMVectorSet((corner & 1) ? kCornerExtent : -kCornerExtent,
                                          (corner & 2) ? kCornerExtent : -kCornerExtent, (corner & 4) ? 1.0f : 0.0f,
                                          1.0f);
        XMVECTOR p = XMVector4Transform(clip, clipToLight);
        p = XMVectorScale(p, 1.0f / XMVectorGetW(p));
        if (!IsFinite(p))
            continue;
        lower = XMFLOAT3(std::min(lower.x, p.v[0]), std::min(lower.y, p.v[1]), std::min(lower.z, p.v[2]));
        upper = XMFLOAT3(std::max(upper.x, p.v[0]), std::max(upper.y, p.v[1]), std::max(upper.z, p.v[2]));
    }
    // Nothing finite to fit (a singular camera): a tiny box at the camera keeps the numbers finite.
    if (lower.x > upper.x)
        lower = upper = cameraInLight;

    const float resolution = float(std::max(m_resolution, 1u));
    const float widthX = PowerOfTwoExtent(upper.x - lower.x, uint32_t(resolution));
    const float widthY = PowerOfTwoExtent(upper.y - lower.y, uint32_t(resolution));
    // Centres snapped to whole texels so the map does not shimmer as the camera moves; both use
    // the x texel size.
    const float texel = widthX / resolution;
    const float centreX = floorf(((lower.x + upper.x) * 0.5f) / texel) * texel;
    const float centreY = floorf(((lower.y + upper.y) * 0.5f) / texel) * texel;
    const float left = centreX - widthX * 0.5f;
    const float right = centreX + widthX * 0.5f;
    const float bottom = centreY - widthY * 0.5f;
    const float top = centreY + widthY * 0.5f;
    const float zNear = lower.z - kNearPullFactor * m_distance;
    const float zFar = std::max(upper.z, zNear + kMinimumExtent);

    // Reversed depth: zFar maps to 0, zNear to 1.
    const float sx = 2.0f / (right - left);
    const float sy = 2.0f / (top - bottom);
    const float sz = -1.0f / (zFar - zNear);
    const float tx = -sx * left - 1.0f;
    const float ty = -sy * bottom - 1.0f;
    const float tz = -sz * zFar;
    cascade.scale = XMFLOAT3(sx, sy, sz);
    cascade.bias = XMFLOAT3(tx, ty, tz);

    const XMMATRIX viewProjection =
        XMMatrixMultiply(XMMatrixMultiply(lightRotation, XMMatrixScaling(sx, sy, sz)), XMMatrixTranslation(tx, ty, tz));
    XMStoreFloat4x4(&cascade.viewProjection, viewProjection);
    const XMMATRIX toTexture = XMMatrixMultiply(XMMatrixScaling(0.5f, -0.5f, 1.0f), XMMatrixTranslation(0.5f, 0.5f, 0.0f));
    XMStoreFloat4x4(&cascade.shadowTextureMatrix, XMMatrixTranspose(XMMatrixMultiply(viewProjection, toTexture)));
}

void CascadeLightSource::ApplyShadowStates()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !device->GetDeviceContext())
        return;
    device->GetDeviceContext()->RSSetViewports(1, &m_shadowViewport);
    device->SetDepthStencilState(m_depthStencilState, 0);
    device->SetRasterizerState(m_rasterizerState);
    device->SetBlendState(m_blendState, nullptr, 0xffffffff);
}

LightAttributes& CascadeLightSource::FillLightAttributes(LightAttributes& destination, Camera& camera,
                                                         float intensity) const
{
    std::memset(static_cast<void*>(&destination), 0, sizeof(LightAttributes));
    destination.orientation = m_orientation;
    destination.directionToLight = m_directionToLight;

    const XMMATRIX viewProjection = XMMatrixMultiply(camera.GetViewMatrix(), camera.GetProjectionMatrix());
    XMVECTOR toLight = XMLoadFloat4(&m_directionToLight);
    toLight = XMVectorSetW(toLight, 0.0f);
    const XMFLOAT4 screen = ILight::ProjectToScreen(XMVector4Transform(toLight, viewProjection));
    destination.screenPosition = screen;
    const float width = std::max(camera.GetWidth(), 1.0f);
    const float height = std::max(camera.GetHeight(), 1.0f);
    destination.onScreen =
        (std::fabs(screen.x) <= 1.0f - 1.0f / width && std::fabs(screen.y) <= 1.0f - 1.0f / height) ? 1 : 0;

    for (size_t i = 0; i < m_cascades.size(); ++i)
        destination.shadowTextureMatrices[i] = m_cascades[i].shadowTextureMatrix;
    GetCascadeRanges(destination.cascades);

    const float scale = intensity * kColourScale;
    destination.colour = XMFLOAT4(m_colour.x * scale, m_colour.y * scale, m_colour.z * scale, m_colour.w * scale);
    return destination;
}

void CascadeLightSource::GetCascadeRanges(CascadeRange* destination) const
{
    for (size_t i = 0; i < m_cascades.size(); ++i)
    {
        const ShadowCascade& cascade = m_cascades[i];
        destination[i].scale = XMFLOAT4(cascade.scale.x, cascade.scale.y, cascade.scale.z, 0.0f);
        destination[i].bias = XMFLOAT4(cascade.bias.x, cascade.bias.y, cascade.bias.z, 0.0f);
        destination[i].range = XMFLOAT4(cascade.startDistance, cascade.endDistance, 0.0f, 0.0f);
    }
}

XMMATRIX CascadeLightSource::GetCascadeMatrix(int index) const
{
    if (m_cascades.empty())
        return XMMatrixIdentity();
    index = std::clamp(index, 0, int(m_cascades.size()) - 1);
    return XMLoadFloat4x4(&m_cascades[size_t(index)].viewProjection);
}

Camera* CascadeLightSource::GetCascadeCamera(int index) const
{
    if (m_cascadeCameras.empty())
        return nullptr;
    index = std::clamp(index, 0, int(m_cascadeCameras.size()) - 1);
    return m_cascadeCameras[size_t(index)].get();
}

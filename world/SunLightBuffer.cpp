/*
 * Owns the sun's constant buffer "GOSunLightBuffer". Attach creates it once per device and adds it
 * to "GOBuf" for the vertex and pixel stages. Fill packs a light's direction, colours, cascade
 * splits and cascade ranges into SunLightConstants, and Upload maps the buffer with write-discard
 * and fills it. Split reads one split back.
 */
#include "world/SunLightBuffer.h"

#include <algorithm>
#include <cstring>

#include "core/Application.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/BufferDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/ShaderStageBits.h"
#include "scene/CascadeLightSource.h"

using namespace DirectX;

namespace
{
// Vertex and pixel stages.

float& SplitComponent(XMFLOAT4& element, size_t component)
{
    // Components 0 to 3 pick x to w; any value above 3 also lands on w. Callers pass i % 4.
    switch (component)
    {
    case 0:
        return element.x;
    case 1:
        return element.y;
    case 2:
        return element.z;
    default:
        return element.w;
    }
}
}   // namespace

const wchar_t* const SunLightBuffer::kName = L"GOSunLightBuffer";

ID3D11Buffer** SunLightBuffer::Attach()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return nullptr;
    // Returning the existing buffer keeps repeated Attach calls from adding it to "GOBuf" more
    // than once.
    if (ID3D11Buffer** existing = device->FindConstantBuffer(kName, false))
        return existing;
    ID3D11Buffer** buffer = device->CreateConstantBuffer(kName, DynamicConstantBufferDesc(sizeof(SunLightConstants)));
    // The buffer is added to "GOBuf" only when creation produced one; whatever creation returned,
    // null included, is passed back.
    if (buffer && *buffer)
        BufferContainerManager::Instance()->Get(L"GOBuf")->AddConstantBuffer(ShaderStageBits::kVertexAndPixel, buffer);
    return buffer;
}

void SunLightBuffer::Fill(SunLightConstants& constants, const CascadeLightSource& light, const XMFLOAT3& lightColour,
                          const XMFLOAT3& ambientColour)
{
    // A write-discard map leaves the old contents undefined, so the whole struct is zeroed first.
    // Cascades past the count keep split, scale, bias and range at 0.
    std::memset(static_cast<void*>(&constants), 0, sizeof(constants));
    constants.SunDirection = light.GetDirection();
    constants.SunLightColour = lightColour;
    constants.SunAmbientColour = ambientColour;
    const std::vector<ShadowCascade>& cascades = light.GetCascades();
    const size_t count = std::min<size_t>(cascades.size(), kMaxShadowCascades);
    for (size_t i = 0; i < count; ++i)
        SplitComponent(constants.CascadeSplits[i / 4], i % 4) = cascades[i].split;
    CascadeRange ranges[kMaxShadowCascades]{};
    light.GetCascadeRanges(ranges);
    for (size_t i = 0; i < count; ++i)
    {
        constants.Cascades[i].Scale = ranges[i].scale;
        constants.Cascades[i].Bias = ranges[i].bias;
        constants.Cascades[i].Range = ranges[i].range;
    }
    constants.CascadeCount = float(count);
}

float SunLightBuffer::Split(const SunLightConstants& constants, size_t index)
{
    // Indices past the maximum read 0. The element is copied because SplitComponent takes a
    // non-const reference.
    if (index >= kMaxShadowCascades)
        return 0.0f;
    XMFLOAT4 element = constants.CascadeSplits[index / 4];
    return SplitComponent(element, index % 4);
}

void SunLightBuffer::Upload(const CascadeLightSource& light, const XMFLOAT3& lightColour, const XMFLOAT3& ambientColour)
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** buffer = device ? device->FindConstantBuffer(kName, false) : nullptr;
    // With no device, or before Attach has created the buffer, nothing is uploaded.
    if (!buffer)
        return;
    auto* data = static_cast<SunLightConstants*>(device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD));
    // If the map fails, Fill is skipped and no unmap is issued.
    if (!data)
        return;
    Fill(*data, light, lightColour, ambientColour);
    device->UnmapConstantBuffer(buffer);
}

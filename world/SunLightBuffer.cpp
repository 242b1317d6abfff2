#include "world/SunLightBuffer.h"

#include <cstring>

#include "core/Application.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "scene/CascadeLightSource.h"

using namespace DirectX;

namespace
{
// Vertex and pixel stages.
constexpr uint32_t kVertexAndPixelStages = 1 | 16;
}   // namespace

const wchar_t* const SunLightBuffer::kName = L"GOSunLightBuffer";

ID3D11Buffer** SunLightBuffer::Attach()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return nullptr;
    if (ID3D11Buffer** existing = device->FindConstantBuffer(kName, false))
        return existing;
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = sizeof(SunLightConstants);
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Buffer** buffer = device->CreateConstantBuffer(kName, desc);
    if (buffer && *buffer)
        BufferContainerManager::Instance()->Get(L"GOBuf")->AddConstantBuffer(kVertexAndPixelStages, buffer);
    return buffer;
}

void SunLightBuffer::Fill(SunLightConstants& constants, const CascadeLightSource& light, const XMFLOAT3& lightColour,
                          const XMFLOAT3& ambientColour)
{
    std::memset(static_cast<void*>(&constants), 0, sizeof(constants));
    constants.direction = light.GetDirection();
    constants.lightColour = lightColour;
    constants.ambientColour = ambientColour;
    const std::vector<ShadowCascade>& cascades = light.GetCascades();
    for (size_t i = 0; i < cascades.size() && i < kMaxShadowCascades; ++i)
        constants.splits[i] = cascades[i].split;
    light.GetCascadeRanges(constants.cascades);
    constants.cascadeCount = float(cascades.size());
}

void SunLightBuffer::Upload(const CascadeLightSource& light, const XMFLOAT3& lightColour, const XMFLOAT3& ambientColour)
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** buffer = device ? device->FindConstantBuffer(kName, false) : nullptr;
    if (!buffer)
        return;
    auto* data = static_cast<SunLightConstants*>(device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD));
    if (!data)
        return;
    Fill(*data, light, lightColour, ambientColour);
    device->UnmapConstantBuffer(buffer);
}

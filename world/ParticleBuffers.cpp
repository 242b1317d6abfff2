#include "world/ParticleBuffers.h"

#include <vector>

#include "core/Application.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "graphics/D3DClass.h"
#include "graphics/DeviceError.h"
#include "world/ParticleSystemConstants.h"

namespace
{
template <class T> void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

D3D11_BUFFER_DESC StructuredBufferDesc(uint32_t capacity, UINT bindFlags)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = UINT(capacity * sizeof(ParticleRecord));
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = sizeof(ParticleRecord);
    return desc;
}
}   // namespace

ParticleBuffers::ParticleBuffers(const std::wstring& simulationName, const std::wstring& renderName)
{
    m_simulationRecord.name = simulationName;
    m_simulationRecord.unorderedAccessView = &m_unorderedAccess;
    m_renderRecord.name = renderName;
    m_renderRecord.shaderResourceView = &m_shaderResource;
}

ParticleBuffers::~ParticleBuffers()
{
    Release();
}

void ParticleBuffers::Release()
{
    // A view still bound would keep its buffer alive inside the context until the next bind.
    if (m_unorderedAccess || m_shaderResource)
    {
        if (D3DClass* device = Application::GetD3DClass())
            device->UnbindAllShaderResources();
    }
    SafeRelease(m_unorderedAccess);
    SafeRelease(m_particles);
    SafeRelease(m_shaderResource);
    SafeRelease(m_render);
    m_simulationRecord.hasUnorderedAccessView = false;
    m_renderRecord.hasShaderResourceView = false;
    m_capacity = 0;
}

bool ParticleBuffers::Create(uint32_t capacity)
{
    Release();
    D3DClass* wrapper = Application::GetD3DClass();
    ID3D11Device* device = wrapper ? wrapper->GetDevice() : nullptr;
    if (!device)
    {
        Debug::LogError("Particle buffers need a device; the particle system does no GPU work", LogLevel::Error);
        return false;
    }

    std::vector<ParticleRecord> records(capacity);
    for (ParticleRecord& record : records)
        for (uint32_t& word : record.random)
            word = Random::NextUInt("General");

    const D3D11_BUFFER_DESC particleDesc = StructuredBufferDesc(capacity, D3D11_BIND_UNORDERED_ACCESS);
    const D3D11_SUBRESOURCE_DATA initial{records.data(), 0, 0};
    bool made = DeviceError::Check(device->CreateBuffer(&particleDesc, &initial, &m_particles),
                                   "ParticleBuffers particle buffer", LogLevel::Error);
    if (made)
    {
        D3D11_UNORDERED_ACCESS_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_UNKNOWN;
        view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        view.Buffer.FirstElement = 0;
        view.Buffer.NumElements = capacity;
        view.Buffer.Flags = 0;
        made = DeviceError::Check(device->CreateUnorderedAccessView(m_particles, &view, &m_unorderedAccess),
                                  "ParticleBuffers unordered-access view", LogLevel::Error);
    }
    const D3D11_BUFFER_DESC renderDesc = StructuredBufferDesc(capacity, D3D11_BIND_SHADER_RESOURCE);
    made = made && DeviceError::Check(device->CreateBuffer(&renderDesc, nullptr, &m_render),
                                      "ParticleBuffers render buffer", LogLevel::Error);
    if (made)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_UNKNOWN;
        view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        view.BufferEx.FirstElement = 0;
        view.BufferEx.NumElements = capacity;
        view.BufferEx.Flags = 0;
        made = DeviceError::Check(device->CreateShaderResourceView(m_render, &view, &m_shaderResource),
                                  "ParticleBuffers shader-resource view", LogLevel::Error);
    }
    if (!made)
    {
        Release();
        return false;
    }
    Debug::SetD3DObjectName(m_particles, m_simulationRecord.name);
    Debug::SetD3DObjectName(m_render, m_renderRecord.name);
    m_simulationRecord.hasUnorderedAccessView = true;
    m_renderRecord.hasShaderResourceView = true;
    m_capacity = capacity;
    return true;
}

void ParticleBuffers::CopyToRenderBuffer(ID3D11DeviceContext* context)
{
    if (context && m_particles && m_render)
        context->CopyResource(m_render, m_particles);
}

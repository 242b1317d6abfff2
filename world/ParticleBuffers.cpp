/*
 * Owns one particle system's pair of structured buffers and their views. Create first releases
 * what is there, then fills `capacity` zeroed records with random words. It makes the simulation
 * buffer from them with an unordered-access view, then the render buffer with a shader-resource
 * view; if any step fails it releases everything. The two Texture records point at the member view
 * slots, so they always see the current views without being re-pointed. Their has-view flags are
 * set by Create and cleared by Release. CopyToRenderBuffer copies the whole simulation buffer into
 * the render buffer, which works because both buffers share one size and layout.
 */
#include "world/ParticleBuffers.h"

#include <string>
#include <vector>

#include "core/Application.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "graphics/D3DClass.h"
#include "graphics/DeviceError.h"
#include "graphics/DeviceSlots.h"
#include "world/ParticleSystemConstants.h"

using DeviceSlots::SafeRelease;

namespace
{
// Both buffers come from this description and differ only in bind flags, so they match in size and
// stride as a full-resource copy needs. Only the GPU reads and writes them.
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

// A structured buffer of `capacity` particle records (with the initial records when given) and its
// one view over every record: an unordered-access view when uav is given (the simulation's), else a
// shader-resource view into srv (the drawing's). False, with the device's refusal logged under the
// name, when the buffer or its view cannot be made; what was made is left for the caller to release.
bool MakeParticleBuffer(ID3D11Device* device, uint32_t capacity, const D3D11_SUBRESOURCE_DATA* initial,
                        const char* name, ID3D11Buffer** buffer, ID3D11UnorderedAccessView** uav,
                        ID3D11ShaderResourceView** srv)
{
    // One bind flag only: unordered access when a UAV slot is passed, otherwise shader resource.
    const D3D11_BUFFER_DESC desc =
        StructuredBufferDesc(capacity, uav ? D3D11_BIND_UNORDERED_ACCESS : D3D11_BIND_SHADER_RESOURCE);
    if (!DeviceError::Check(device->CreateBuffer(&desc, initial, buffer), (std::string(name) + " buffer").c_str(),
                            LogLevel::Error))
        return false;
    if (uav)
    {
        D3D11_UNORDERED_ACCESS_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_UNKNOWN;
        view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        // FirstElement and Flags stay zero, so the view covers all `capacity` records.
        view.Buffer.NumElements = capacity;
        return DeviceError::Check(device->CreateUnorderedAccessView(*buffer, &view, uav),
                                  (std::string(name) + " unordered-access view").c_str(), LogLevel::Error);
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_UNKNOWN;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    view.BufferEx.NumElements = capacity;
    return DeviceError::Check(device->CreateShaderResourceView(*buffer, &view, srv),
                              (std::string(name) + " shader-resource view").c_str(), LogLevel::Error);
}
}   // namespace

ParticleBuffers::ParticleBuffers(const std::wstring& simulationName, const std::wstring& renderName)
{
    m_simulationRecord.name = simulationName;
    // The records hold the addresses of the member slots, not the views themselves.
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
    // Views are released before the buffers they refer to.
    SafeRelease(m_unorderedAccess);
    SafeRelease(m_particles);
    SafeRelease(m_shaderResource);
    SafeRelease(m_render);
    m_simulationRecord.hasUnorderedAccessView = false;
    m_renderRecord.hasShaderResourceView = false;
    // A capacity of 0 after Release or a failed Create tells callers there are no records.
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

    // Value-initialised records are all zero; only the random words are then filled.
    std::vector<ParticleRecord> records(capacity);
    for (ParticleRecord& record : records)
        for (uint32_t& word : record.random)
            word = Random::NextUInt("General");

    // Row and slice pitches are ignored for buffers.
    const D3D11_SUBRESOURCE_DATA initial{records.data(), 0, 0};
    // The render buffer is tried only when the simulation buffer and its view were made. It gets
    // no initial data, and takes its contents from the first copy.
    const bool made =
        MakeParticleBuffer(device, capacity, &initial, "ParticleBuffers particle", &m_particles, &m_unorderedAccess,
                           nullptr) &&
        MakeParticleBuffer(device, capacity, nullptr, "ParticleBuffers render", &m_render, nullptr, &m_shaderResource);
    if (!made)
    {
        // Release frees whatever part was made before the failure.
        Release();
        return false;
    }
    // Debug names are given only once both buffers exist.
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

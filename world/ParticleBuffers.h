#pragma once
// The two structured buffers of one particle system: the simulation buffer the compute passes write
// (unordered access) and the copy the drawing stages read (shader resource), each with its view and
// a Texture record that points at the view for the dispatch and the material. Unlike the device
// wrapper's shared objects these belong to the system and are released with it.

#include <d3d11_1.h>

#include <cstdint>
#include <string>

#include "graphics/Texture.h"

class ParticleBuffers
{
public:
    // The records carry the given names (debug names of the buffers follow them).
    ParticleBuffers(const std::wstring& simulationName, const std::wstring& renderName);
    ~ParticleBuffers();
    ParticleBuffers(const ParticleBuffers&) = delete;
    ParticleBuffers& operator=(const ParticleBuffers&) = delete;

    // Releases the earlier buffers and makes both anew with capacity slots: every record zero but
    // for its four random words, drawn from the stream "General". False (with a level-2 line) when
    // there is no device or it refuses a buffer or view; the records then point at empty slots.
    bool Create(uint32_t capacity);
    void Release();

    // Copies the whole simulation buffer into the render buffer.
    void CopyToRenderBuffer(ID3D11DeviceContext* context);

    bool IsValid() const { return m_unorderedAccess != nullptr && m_shaderResource != nullptr; }
    uint32_t GetCapacity() const { return m_capacity; }
    Texture* GetSimulationRecord() { return &m_simulationRecord; }
    Texture* GetRenderRecord() { return &m_renderRecord; }
    ID3D11Buffer* GetParticleBuffer() const { return m_particles; }
    ID3D11Buffer* GetRenderBuffer() const { return m_render; }

private:
    uint32_t m_capacity = 0;
    ID3D11Buffer* m_particles = nullptr;
    ID3D11UnorderedAccessView* m_unorderedAccess = nullptr;
    ID3D11Buffer* m_render = nullptr;
    ID3D11ShaderResourceView* m_shaderResource = nullptr;
    Texture m_simulationRecord;
    Texture m_renderRecord;
};

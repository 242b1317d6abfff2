#pragma once

#include <cstdint>
#include <vector>

#include <d3d11_1.h>

#include "graphics/SphereVertex.h"
#include "graphics/Vertex.h"

class Camera;

// The base of every drawable mesh: vertex buffers with their strides, an optional 32-bit index
// buffer, the topology and the counts. The buffers belong to D3DClass (geometries with equal data
// share them); a geometry never releases them. Every geometry is listed in LiveGeometries from
// construction to destruction, and whatever its owner did not delete is deleted at process exit.
class Geometry
{
public:
    Geometry();
    virtual ~Geometry();
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Whether the geometry is seen by the camera; every geometry is.
    virtual bool IsVisible(const Camera* camera);
    // A sphere around the vertex positions in the geometry's own space, known once the geometry
    // was initialised from vertices (not for buffers made elsewhere or vertices made by a shader).
    bool HasBounds() const { return m_boundsRadius >= 0.0f; }
    const DirectX::XMFLOAT3& GetBoundsCentre() const { return m_boundsCentre; }
    float GetBoundsRadius() const { return m_boundsRadius; }
    // The axis-aligned box of the same vertex positions (known when HasBounds is): a flat floor's
    // height is exact here, where its sphere reaches far above and below it.
    const DirectX::XMFLOAT3& GetBoundsLow() const { return m_boundsLow; }
    const DirectX::XMFLOAT3& GetBoundsHigh() const { return m_boundsHigh; }
    // Indexed draw when there is an index buffer, else a plain draw of the vertex count.
    virtual void Draw();

    // Indexed triangle list from the vertices and indices; an empty index list gives a
    // non-indexed triangle list. Initialising again replaces the earlier buffers.
    void Init(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices);
    void Init(const std::vector<SphereVertex>& vertices, const std::vector<uint32_t>& indices);
    void Init(const Vertex* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount);
    void Init(const SphereVertex* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount);
    // Non-indexed: the vertices drawn with the given topology.
    void Init(const std::vector<Vertex>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology);
    void Init(const std::vector<SphereVertex>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology);
    void Init(const Vertex* vertices, uint32_t vertexCount, D3D11_PRIMITIVE_TOPOLOGY topology);
    void Init(const SphereVertex* vertices, uint32_t vertexCount, D3D11_PRIMITIVE_TOPOLOGY topology);

    // Point-list buffers made elsewhere (particle systems, lens flares).
    void SetPointListBuffers(const std::vector<ID3D11Buffer**>& buffers, const std::vector<UINT>& strides,
                             uint32_t vertexCount);
    void SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology) { m_topology = topology; }
    void SetVertexCount(uint32_t count) { m_vertexCount = count; }

    // Binds the buffers and the topology to the input assembler.
    void Bind();
    void DrawIndexed();
    void DrawVertices();
    void DrawInstanced(UINT instanceCount, UINT startVertex, UINT startInstance);
    void DrawAuto();

    const std::vector<ID3D11Buffer**>& GetVertexBuffers() const { return m_vertexBuffers; }
    ID3D11Buffer** GetIndexBuffer() const { return m_indexBuffer; }
    D3D11_PRIMITIVE_TOPOLOGY GetTopology() const { return m_topology; }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetIndexCount() const { return m_indexCount; }
    const std::vector<UINT>& GetStrides() const { return m_strides; }

    // Every geometry constructed and not yet destroyed, in registration order (a removal moves
    // the last entry into the gap). No lock: one thread at a time creates and destroys geometry.
    static std::vector<Geometry*>& LiveGeometries();
    // Deletes every live geometry, last first; run at process exit.
    static void DeleteAll();
    // Drops every live geometry's buffer slots; the device wrapper calls it before it frees them.
    static void ForgetDeviceBuffers();

protected:
    void Register();
    void Unregister();

    std::vector<ID3D11Buffer**> m_vertexBuffers;
    ID3D11Buffer** m_indexBuffer = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY m_topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    uint32_t m_vertexCount = 0;
    std::vector<UINT> m_strides;
    uint32_t m_indexCount = 0;

private:
    void InitIndexed(const void* vertices, uint32_t vertexCount, UINT stride, const uint32_t* indices,
                     uint32_t indexCount);
    void InitVertices(const void* vertices, uint32_t vertexCount, UINT stride, D3D11_PRIMITIVE_TOPOLOGY topology);
    void NameBuffer(ID3D11Buffer** buffer) const;
    // Every vertex begins with its position.
    void MeasureBounds(const void* vertices, uint32_t vertexCount, UINT stride);

    DirectX::XMFLOAT3 m_boundsCentre{0.0f, 0.0f, 0.0f};
    float m_boundsRadius = -1.0f;
    DirectX::XMFLOAT3 m_boundsLow{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 m_boundsHigh{0.0f, 0.0f, 0.0f};
};

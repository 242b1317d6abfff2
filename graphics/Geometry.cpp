/*
 * Holds each mesh's buffer slots, counts and topology, and measures a bounding sphere and box from
 * the vertex positions when the mesh is built from vertex data. Every Init form leads to
 * InitIndexed or InitVertices. These drop the earlier buffers, ask D3DClass for new slots and name
 * them after the geometry's type. Bind passes those slots to D3DClass, and the Draw methods issue
 * calls on its context. A process-wide list tracks each geometry from constructor to destructor.
 * ForgetDeviceBuffers nulls the slots, and a static's destructor deletes whatever geometries
 * remain at exit.
 */
#include "graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "core/Application.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"

namespace
{
// The list lives on the heap so that it outlasts every other static that may still hold a
// geometry; DeleteAll frees it at exit.
std::vector<Geometry*>*& LiveList()
{
    // Made once. The function returns a reference to the pointer, so DeleteAll can null it and
    // LiveGeometries can make a new list.
    static std::vector<Geometry*>* list = new std::vector<Geometry*>();
    return list;
}

// Its destructor runs among the static destructors at exit and deletes the geometries still
// registered.
struct DeleteGeometriesAtExit
{
    ~DeleteGeometriesAtExit() { Geometry::DeleteAll(); }
} g_deleteGeometriesAtExit;
}   // namespace

Geometry::Geometry()
{
    Register();
}

Geometry::~Geometry()
{
    Unregister();
}

bool Geometry::IsVisible(const Camera*)
{
    return true;
}

void Geometry::Draw()
{
    if (m_indexBuffer)
        DrawIndexed();
    else
        DrawVertices();
}

void Geometry::Init(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices)
{
    InitIndexed(vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(Vertex), indices.data(),
                static_cast<uint32_t>(indices.size()));
}

void Geometry::Init(const std::vector<SphereVertex>& vertices, const std::vector<uint32_t>& indices)
{
    InitIndexed(vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(SphereVertex), indices.data(),
                static_cast<uint32_t>(indices.size()));
}

void Geometry::Init(const Vertex* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount)
{
    InitIndexed(vertices, vertexCount, sizeof(Vertex), indices, indexCount);
}

void Geometry::Init(const SphereVertex* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount)
{
    InitIndexed(vertices, vertexCount, sizeof(SphereVertex), indices, indexCount);
}

void Geometry::Init(const std::vector<Vertex>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    InitVertices(vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(Vertex), topology);
}

void Geometry::Init(const std::vector<SphereVertex>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    InitVertices(vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(SphereVertex), topology);
}

void Geometry::Init(const Vertex* vertices, uint32_t vertexCount, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    InitVertices(vertices, vertexCount, sizeof(Vertex), topology);
}

void Geometry::Init(const SphereVertex* vertices, uint32_t vertexCount, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    InitVertices(vertices, vertexCount, sizeof(SphereVertex), topology);
}

void Geometry::InitIndexed(const void* vertices, uint32_t vertexCount, UINT stride, const uint32_t* indices,
                           uint32_t indexCount)
{
    // With no indices, the same vertices become a non-indexed triangle list, and no index buffer
    // is made.
    if (indexCount == 0)
    {
        InitVertices(vertices, vertexCount, stride, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        return;
    }
    D3DClass* d3d = Application::GetD3DClass();
    // A second Init replaces the first one's buffers instead of binding both.
    m_vertexBuffers.clear();
    m_strides.clear();
    m_indexCount = indexCount;
    m_vertexCount = vertexCount;
    m_strides.push_back(stride);
    // Without a D3DClass the slot is null, and Bind then skips the vertex buffers.
    m_vertexBuffers.push_back(d3d ? d3d->CreateVertexBuffer(vertices, vertexCount, stride) : nullptr);
    m_indexBuffer = d3d ? d3d->CreateIndexBuffer(indices, indexCount) : nullptr;
    m_topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    NameBuffer(m_vertexBuffers.back());
    NameBuffer(m_indexBuffer);
    MeasureBounds(vertices, vertexCount, stride);
}

void Geometry::InitVertices(const void* vertices, uint32_t vertexCount, UINT stride, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    D3DClass* d3d = Application::GetD3DClass();
    m_vertexBuffers.clear();
    m_strides.clear();
    m_indexCount = 0;
    m_vertexCount = vertexCount;
    m_strides.push_back(stride);
    m_vertexBuffers.push_back(d3d ? d3d->CreateVertexBuffer(vertices, vertexCount, stride) : nullptr);
    m_topology = topology;
    NameBuffer(m_vertexBuffers.back());
    MeasureBounds(vertices, vertexCount, stride);
}

void Geometry::SetPointListBuffers(const std::vector<ID3D11Buffer**>& buffers, const std::vector<UINT>& strides,
                                   uint32_t vertexCount)
{
    m_indexBuffer = nullptr;
    m_topology = D3D11_PRIMITIVE_TOPOLOGY_POINTLIST;
    m_vertexBuffers = buffers;
    m_vertexCount = vertexCount;
    m_indexCount = 0;
    m_strides = strides;
    // Buffers made elsewhere give no positions here, so HasBounds is false.
    m_boundsRadius = -1.0f;
    if (!m_vertexBuffers.empty())
        NameBuffer(m_vertexBuffers.back());
}

void Geometry::MeasureBounds(const void* vertices, uint32_t vertexCount, UINT stride)
{
    m_boundsRadius = -1.0f;
    // A stride shorter than a float3 cannot hold a full position, so the radius stays -1.
    if (!vertices || vertexCount == 0 || stride < sizeof(DirectX::XMFLOAT3))
        return;
    auto position = [&](uint32_t i)
    {
        DirectX::XMFLOAT3 p;
        // Copies the 12 bytes at vertex i's offset, i * stride, without needing them aligned for
        // XMFLOAT3.
        std::memcpy(&p, static_cast<const uint8_t*>(vertices) + size_t(i) * stride, sizeof(p));
        return p;
    };
    // The box's centre, and the farthest vertex from it.
    DirectX::XMFLOAT3 low = position(0), high = low;
    for (uint32_t i = 1; i < vertexCount; ++i)
    {
        const DirectX::XMFLOAT3 p = position(i);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Example: vertices (0,0,0), (2,0,0) and (0,2,0) give the box (0,0,0)-(2,2,0) and centre
    // (1,1,0). Each vertex lies at squared distance 2, so the radius is about 1.414.
    const DirectX::XMFLOAT3 centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    float farthest = 0.0f;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const DirectX::XMFLOAT3 p = position(i);
        const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        farthest = std::max(farthest, dx * dx + dy * dy + dz * dz);
    }
    // Coordinates near ±1e20 square past the float range to infinity; the radius then stays -1 and
    // no bounds are stored.
    if (!std::isfinite(farthest))
        return;
    m_boundsCentre = centre;
    m_boundsRadius = std::sqrt(farthest);
    m_boundsLow = low;
    m_boundsHigh = high;
}

void Geometry::NameBuffer(ID3D11Buffer** buffer) const
{
    // A shared buffer keeps the name it got first.
    if (buffer && *buffer)
        Debug::SetD3DObjectName(*buffer, std::string(typeid(*this).name()));
}

void Geometry::Bind()
{
    D3DClass* d3d = Application::GetD3DClass();
    if (!d3d)
        return;
    // Every bound entry must hold a buffer: a geometry whose buffer could not be made binds none.
    bool buffersSet = !m_vertexBuffers.empty() && m_strides.size() >= m_vertexBuffers.size();
    for (ID3D11Buffer** buffer : m_vertexBuffers)
        buffersSet = buffersSet && buffer && *buffer;
    if (buffersSet)
        d3d->SetVertexBuffers(m_vertexBuffers, m_strides.data());
    d3d->SetIndexBuffer(m_indexBuffer);
    d3d->SetPrimitiveTopology(m_topology);
}

void Geometry::DrawIndexed()
{
    if (D3DClass* d3d = Application::GetD3DClass())
        if (ID3D11DeviceContext1* context = d3d->GetDeviceContext())
            context->DrawIndexed(m_indexCount, 0, 0);
}

void Geometry::DrawVertices()
{
    if (D3DClass* d3d = Application::GetD3DClass())
        if (ID3D11DeviceContext1* context = d3d->GetDeviceContext())
            context->Draw(m_vertexCount, 0);
}

void Geometry::DrawInstanced(UINT instanceCount, UINT startVertex, UINT startInstance)
{
    if (D3DClass* d3d = Application::GetD3DClass())
        if (ID3D11DeviceContext1* context = d3d->GetDeviceContext())
            context->DrawInstanced(m_vertexCount, instanceCount, startVertex, startInstance);
}

void Geometry::DrawAuto()
{
    if (D3DClass* d3d = Application::GetD3DClass())
        if (ID3D11DeviceContext1* context = d3d->GetDeviceContext())
            context->DrawAuto();
}

std::vector<Geometry*>& Geometry::LiveGeometries()
{
    std::vector<Geometry*>*& list = LiveList();
    // Made again after DeleteAll, so a geometry constructed later can still register.
    if (!list)
        list = new std::vector<Geometry*>();
    return *list;
}

void Geometry::Register()
{
    LiveGeometries().push_back(this);
}

void Geometry::Unregister()
{
    std::vector<Geometry*>* list = LiveList();
    // Once DeleteAll has freed the list, there is nothing to remove.
    if (!list)
        return;
    for (size_t i = 0; i < list->size(); ++i)
    {
        if ((*list)[i] == this)
        {
            (*list)[i] = list->back();
            list->pop_back();
            return;
        }
    }
}

void Geometry::DeleteAll()
{
    std::vector<Geometry*>*& list = LiveList();
    if (!list)
        return;
    while (!list->empty())
    {
        Geometry* geometry = list->back();
        // Popped before delete, so the destructor's Unregister does not find it and the loop never
        // meets it twice.
        list->pop_back();
        delete geometry;
    }
    delete list;
    // Nulled so that later Unregister calls return early and LiveGeometries makes a fresh list.
    list = nullptr;
}

void Geometry::ForgetDeviceBuffers()
{
    std::vector<Geometry*>* list = LiveList();
    if (!list)
        return;
    for (Geometry* geometry : *list)
    {
        if (!geometry)
            continue;
        // With the slots nulled, Bind skips the vertex buffers instead of reading buffers the
        // device has freed.
        for (ID3D11Buffer**& buffer : geometry->m_vertexBuffers)
            buffer = nullptr;
        geometry->m_indexBuffer = nullptr;
    }
}

/*
 * Implements the drawable scene node. Each constructor chooses the render-pass names, makes sure
 * the shared per-object constant buffers exist, and queues the node on the new-renderables list;
 * the destructor takes it out of every render pass's draw list. Before a draw, SetShaderConstants
 * either runs an installed override or uploads the world matrix, its inverse and the colour into
 * the object buffer, and the material's shading into the material buffer. Both uploads reach their
 * buffers through one cached slot record, and the material write is skipped while the shading
 * stays the same.
 */
#include "scene/Renderable.h"

#include "core/Application.h"
#include "core/Debug.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/BufferDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/Geometry.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace DirectX;

namespace
{
// The device registers the three shared buffers under these names, and the container that binds
// them under the last one. The matrix buffer's name also marks that all three already exist.
const wchar_t* const kObjectMatrixBufferName = L"GOMatrixBuffer";
const wchar_t* const kObjectBufferName = L"GOObjectBuffer";
const wchar_t* const kMaterialBufferName = L"GOMaterialBuffer";
const wchar_t* const kSharedContainerName = L"GOBuf";

// The per-draw upload looks its two buffers up once per device instead of by name on every draw
// (a name lookup builds a wide string each time). It also remembers what the material buffer holds:
// most consecutive draws share their shading, and every discard-map costs the driver a buffer
// rename, so the buffer is written only when the shading changes.
struct UploadSlots
{
    const D3DClass* owner = nullptr;
    uint64_t deviceGeneration = 0;
    ID3D11Buffer** object = nullptr;
    ID3D11Buffer** material = nullptr;
    // This stays false until a map of the material buffer succeeds under the current slots, so the
    // first draw after a lookup always writes that buffer. writtenShading counts only while this
    // flag is true.
    bool materialWritten = false;
    XMFLOAT3 writtenShading{};
};

UploadSlots& SlotsFor(D3DClass* d3d)
{
    // There is one record for the process. It is rebuilt when the device pointer or its generation
    // changes, or when either lookup came back null, so a missing buffer is searched for again on
    // every call. A rebuild clears materialWritten, because a new buffer holds nothing written by
    // this code.
    static UploadSlots slots;
    if (slots.owner != d3d || slots.deviceGeneration != d3d->GetDeviceGeneration() || !slots.object ||
        !slots.material)
    {
        slots.owner = d3d;
        slots.deviceGeneration = d3d->GetDeviceGeneration();
        slots.object = d3d->FindConstantBuffer(kObjectBufferName);
        slots.material = d3d->FindConstantBuffer(kMaterialBufferName);
        slots.materialWritten = false;
    }
    return slots;
}

// The comparison is exact, so any change in shading, however small, counts as new. A NaN component
// never compares equal, so such shading is rewritten on every draw.
bool SameShading(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}   // namespace

Renderable::Renderable() : Transformation()
{
    CreateSharedBuffers();
    GetNewRenderables().push_back(this);
}

Renderable::Renderable(Material* material, Geometry* geometry, BufferContainer* container,
                       const std::vector<std::wstring>& renderPassNames)
    : Transformation(), container(container), geometry(geometry), material(material)
{
    TakeRenderPassNames(renderPassNames);
    CreateSharedBuffers();
    GetNewRenderables().push_back(this);
}

Renderable::Renderable(const Transformation& transformation, Material* material, Geometry* geometry,
                       BufferContainer* container, const std::vector<std::wstring>& renderPassNames)
    : Transformation(transformation), container(container), geometry(geometry), material(material)
{
    TakeRenderPassNames(renderPassNames);
    CreateSharedBuffers();
    GetNewRenderables().push_back(this);
}

Renderable::~Renderable()
{
    // No draw list, automatic or filled by hand, may keep a pointer to a deleted renderable.
    RenderPass::ForgetRenderable(this);
}

// This runs before the constructor pushes the node onto the new-renderables list, and it takes no
// lock. Example: a material that lists one pass replaces a given list of three, while a material
// with an empty list keeps the given three.
void Renderable::TakeRenderPassNames(const std::vector<std::wstring>& given)
{
    if (material)
    {
        std::vector<std::wstring> fromMaterial = material->GetRenderPasses();
        if (!fromMaterial.empty())
        {
            renderPassNames = std::move(fromMaterial);
            return;
        }
    }
    renderPassNames = given;
}

void Renderable::Destroy()
{
    // Detaching first turns the node into a root that keeps its world placement. Its children stay
    // attached.
    DetachFromParent();
    destroyed.exchange(true);
}

bool Renderable::QueryGeometry(const Camera* camera, uint32_t flags)
{
    if (!geometry)
        return true;
    return geometry->IsVisible(camera);
}

void Renderable::SetShaderConstants()
{
    if (shaderConstantsOverride)
        shaderConstantsOverride(*this, material);
    else
        UploadObjectConstants(material);
}

void Renderable::SetWireframe(bool on)
{
    wireframe = on;
}

void Renderable::AddRenderPassName(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(passNamesMutex);
    renderPassNames.push_back(name);
}

void Renderable::SetRenderPassNames(const std::vector<std::wstring>& names)
{
    std::lock_guard<std::mutex> lock(passNamesMutex);
    renderPassNames = names;
}

void Renderable::ClearRenderPassNames()
{
    std::lock_guard<std::mutex> lock(passNamesMutex);
    renderPassNames.clear();
}

std::vector<std::wstring> Renderable::GetRenderPassNames() const
{
    std::lock_guard<std::mutex> lock(passNamesMutex);
    return renderPassNames;
}

void Renderable::SetMaterialColor(const XMFLOAT4& color)
{
    if (material)
        material->SetColor(color);
}

XMFLOAT4 Renderable::GetMaterialColor() const
{
    return material ? material->GetColor() : XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f);
}

void Renderable::SetShaderConstantsOverride(ShaderConstantsOverride replacement)
{
    shaderConstantsOverride = std::move(replacement);
}

bool Renderable::GetWorldBounds(XMFLOAT3& centre, float& radius)
{
    if (!geometry || !geometry->HasBounds() || shaderConstantsOverride)
        return false;
    const XMMATRIX world = GetWorldMatrix();
    XMStoreFloat3(&centre, XMVector3Transform(XMLoadFloat3(&geometry->GetBoundsCentre()), world));
    // The longest axis of the world matrix scales the radius.
    const float scale = std::max({XMVectorGetX(XMVector3LengthSq(world.r[0])), XMVectorGetX(XMVector3LengthSq(world.r[1])),
                                  XMVectorGetX(XMVector3LengthSq(world.r[2]))});
    // Using the longest axis keeps the sphere enclosing under non-uniform scale. Example: rows of
    // lengths 2, 3 and 1 have squared lengths 4, 9 and 1, so a local radius of 0.5 becomes 0.5 *
    // sqrt(9) = 1.5.
    radius = geometry->GetBoundsRadius() * std::sqrt(scale);
    // A non-finite matrix entry makes the centre or the radius non-finite, and the call then
    // reports no bounds.
    return std::isfinite(radius) && std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
}

bool Renderable::GetWorldBox(XMFLOAT3& low, XMFLOAT3& high)
{
    if (!geometry || !geometry->HasBounds() || shaderConstantsOverride)
        return false;
    const XMMATRIX world = GetWorldMatrix();
    const XMFLOAT3& ownLow = geometry->GetBoundsLow();
    const XMFLOAT3& ownHigh = geometry->GetBoundsHigh();
    const XMVECTOR centre = XMVectorSet((ownLow.x + ownHigh.x) * 0.5f, (ownLow.y + ownHigh.y) * 0.5f,
                                       (ownLow.z + ownHigh.z) * 0.5f, 1.0f);
    const float half[3] = {(ownHigh.x - ownLow.x) * 0.5f, (ownHigh.y - ownLow.y) * 0.5f, (ownHigh.z - ownLow.z) * 0.5f};
    // Each world axis reaches as far as the rows' absolute components times the half extents.
    XMVECTOR extent = XMVectorZero();
    // Example: half extents (2, 1, 0) under a quarter turn about y, whose rows are (0,0,-1),
    // (0,1,0) and (1,0,0), give 2*(0,0,1) + 1*(0,1,0) + 0*(1,0,0) = (0,1,2).
    for (int row = 0; row < 3; ++row)
        extent = XMVectorMultiplyAdd(XMVectorAbs(world.r[row]), XMVectorReplicate(half[row]), extent);
    const XMVECTOR worldCentre = XMVector3Transform(centre, world);
    XMStoreFloat3(&low, XMVectorSubtract(worldCentre, extent));
    XMStoreFloat3(&high, XMVectorAdd(worldCentre, extent));
    return std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(low.z) && std::isfinite(high.x) &&
           std::isfinite(high.y) && std::isfinite(high.z);
}

void Renderable::UploadObjectConstants(const Material* withMaterial)
{
    D3DClass* d3d = Application::GetD3DClass();
    if (!d3d)
        return;

    // The colour is white without a material, so ObjectColor never carries the previous draw's
    // colour.
    XMFLOAT4 color(1.0f, 1.0f, 1.0f, 1.0f);
    if (withMaterial)
    {
        // Without a material the buffer keeps what its last writer left.
        UploadSlots& slots = SlotsFor(d3d);
        const XMFLOAT3 shading = withMaterial->GetShadingParameters();
        // A failed map leaves materialWritten and writtenShading unchanged, so the write is tried
        // again on the next draw.
        if (!slots.materialWritten || !SameShading(slots.writtenShading, shading))
        {
            if (auto* data = static_cast<MaterialConstantsBuffer*>(
                    d3d->MapConstantBuffer(slots.material, D3D11_MAP_WRITE_DISCARD)))
            {
                data->Shading = shading;
                d3d->UnmapConstantBuffer(slots.material);
                slots.materialWritten = true;
                slots.writtenShading = shading;
            }
        }
        color = withMaterial->GetColor();
    }

    ObjectConstantsBuffer constants;
    XMStoreFloat4x4(&constants.World, XMMatrixTranspose(GetWorldMatrix()));
    XMStoreFloat4x4(&constants.InverseWorldRows, GetInverseWorldMatrix());
    constants.ObjectColor = color;

    // Rewritten before every draw: an update of a default-usage buffer costs the driver less than a
    // discard-map of a dynamic one, which renames the buffer each time.
    ID3D11Buffer** objectBuffer = SlotsFor(d3d).object;
    // The second SlotsFor call finds the record current and returns it without a lookup. A null
    // slot or buffer, or a missing context, skips the object write.
    if (objectBuffer && *objectBuffer && d3d->GetDeviceContext())
        d3d->GetDeviceContext()->UpdateSubresource(*objectBuffer, 0, nullptr, &constants, 0, 0);
}

void Renderable::CreateSharedBuffers()
{
    D3DClass* d3d = Application::GetD3DClass();
    // The matrix buffer alone stands for all three. Once it is found, nothing is created or added
    // to the container again, however many renderables are constructed.
    if (!d3d || d3d->FindConstantBuffer(kObjectMatrixBufferName, false))
        return;

    ID3D11Buffer** matrixBuffer =
        d3d->CreateConstantBuffer(kObjectMatrixBufferName, DynamicConstantBufferDesc(sizeof(MatrixBuffer)));
    ID3D11Buffer** objectBuffer =
        d3d->CreateConstantBuffer(kObjectBufferName, UpdatedConstantBufferDesc(sizeof(ObjectConstantsBuffer)));
    ID3D11Buffer** materialBuffer =
        d3d->CreateConstantBuffer(kMaterialBufferName, DynamicConstantBufferDesc(sizeof(MaterialConstantsBuffer)));

    BufferContainer* shared = BufferContainerManager::Instance()->Get(kSharedContainerName);
    shared->AddConstantBuffer(kSharedBufferStages, matrixBuffer);
    shared->AddConstantBuffer(kSharedBufferStages, objectBuffer);
    shared->AddConstantBuffer(kSharedBufferStages, materialBuffer);
}

std::vector<Renderable*>& Renderable::GetRegistry()
{
    // These are function-local statics, so each is created on its first call, before any
    // constructor uses it, whatever the order of static initialisation.
    static std::vector<Renderable*> registry;
    return registry;
}

std::vector<Renderable*>& Renderable::GetNewRenderables()
{
    static std::vector<Renderable*> created;
    return created;
}

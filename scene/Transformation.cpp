/*
 * Keeps a scene node's local position, quaternion rotation and scale, and derives its world
 * matrix, inverse, world rotation and world scale from them and from the parent's world values,
 * each only when read. Writers change local values and mark the caches stale down the subtree.
 * Readers recompute on demand and refresh a stale parent first. Subtree flags let a repeated mark
 * stop at a subtree that is already marked, and every refresh clears them again upward. Direct
 * world-matrix writers store a finished matrix instead, and the hierarchy calls keep parent
 * pointers and child lists in step.
 */
#include "scene/Transformation.h"

#include "scene/PlacementVersion.h"

#include <utility>

using namespace DirectX;

namespace
{
XMMATRIX IdentityMatrix()
{
    return XMMatrixIdentity();
}

XMFLOAT4X4 StoreMatrix(FXMMATRIX m)
{
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, m);
    return stored;
}

// Rows of the rotation matrix scaled per axis, with the position as fourth row.
XMMATRIX PlacementMatrix(FXMMATRIX rotation, const XMFLOAT3& position, const XMFLOAT3& scale)
{
    XMMATRIX m;
    m.r[0] = XMVectorScale(rotation.r[0], scale.x);
    m.r[1] = XMVectorScale(rotation.r[1], scale.y);
    m.r[2] = XMVectorScale(rotation.r[2], scale.z);
    // The rows' w components are cleared after scaling. The result equals scaling * rotation *
    // translation in row-vector order, the same product UpdateWorldMatrix forms from the local
    // values.
    m.r[0].v[3] = 0.0f;
    m.r[1].v[3] = 0.0f;
    m.r[2].v[3] = 0.0f;
    m.r[3] = XMVectorSet(position.x, position.y, position.z, 1.0f);
    return m;
}
}   // namespace

Transformation::Transformation()
{
    InitialiseCaches();
}

Transformation::Transformation(float uniformScale) : localScale(uniformScale, uniformScale, uniformScale)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position) : localPosition(position)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, const XMFLOAT3& scale)
    : localPosition(position), localScale(scale)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, float uniformScale)
    : localPosition(position), localScale(uniformScale, uniformScale, uniformScale)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, const XMFLOAT4& rotation)
    : localPosition(position), localRotation(rotation)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, FXMVECTOR rotation) : localPosition(position)
{
    XMStoreFloat4(&localRotation, rotation);
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, const XMFLOAT4& rotation, const XMFLOAT3& scale)
    : localPosition(position), localRotation(rotation), localScale(scale)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, FXMVECTOR rotation, const XMFLOAT3& scale)
    : localPosition(position), localScale(scale)
{
    XMStoreFloat4(&localRotation, rotation);
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, const XMFLOAT4& rotation, float uniformScale)
    : localPosition(position), localRotation(rotation), localScale(uniformScale, uniformScale, uniformScale)
{
    InitialiseCaches();
}

Transformation::Transformation(const XMFLOAT3& position, FXMVECTOR rotation, float uniformScale)
    : localPosition(position), localScale(uniformScale, uniformScale, uniformScale)
{
    XMStoreFloat4(&localRotation, rotation);
    InitialiseCaches();
}

Transformation::Transformation(const Transformation& other)
    : localPosition(other.localPosition), localRotation(other.localRotation), localScale(other.localScale),
      worldRotation(other.worldRotation), worldScale(other.worldScale), worldRotationStale(other.worldRotationStale),
      worldScaleStale(other.worldScaleStale), worldMatrix(other.worldMatrix),
      inverseWorldMatrix(other.inverseWorldMatrix), billboardBasis(other.billboardBasis),
      worldMatrixStale(other.worldMatrixStale), inverseStale(other.inverseStale)
{
}

Transformation& Transformation::operator=(const Transformation& other)
{
    if (this == &other)
        return *this;
    // Only the local values and the billboard basis are copied. Parent, children and the cached
    // matrices stay this node's own.
    localPosition = other.localPosition;
    localRotation = other.localRotation;
    localScale = other.localScale;
    billboardBasis = other.billboardBasis;
    // The caches of the other node were derived under its parent, not ours.
    MarkMatricesDirty();
    MarkWorldRotationDirty();
    MarkWorldScaleDirty();
    return *this;
}

Transformation::~Transformation()
{
    DetachFromParent();
    // Each child is taken off the list before it detaches, so the list shrinks every round, and
    // the child's own UnlistChild then finds nothing. Detaching reads the child's world values
    // through this node, which is still intact, so each child becomes a root that stays where it
    // was.
    while (!children.empty())
    {
        Transformation* child = children.front();
        children.front() = children.back();
        children.pop_back();
        child->DetachFromParent();
    }
}

void Transformation::Destroy()
{
    DetachFromParent();
}

void Transformation::InitialiseCaches()
{
    billboardBasis = StoreMatrix(IdentityMatrix());
    UpdateWorldMatrix();
}

// ---- Readers ----

XMFLOAT3 Transformation::GetWorldPosition()
{
    if (worldMatrixStale)
        UpdateWorldMatrix();
    return XMFLOAT3(worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]);
}

const XMFLOAT4& Transformation::GetWorldRotation()
{
    if (worldRotationStale)
        UpdateWorldRotation();
    // This returns a reference into the cache, and a later refresh overwrites the value it refers
    // to.
    return worldRotation;
}

const XMFLOAT3& Transformation::GetWorldScale()
{
    if (worldScaleStale)
        UpdateWorldScale();
    return worldScale;
}

XMMATRIX Transformation::GetWorldMatrix()
{
    if (worldMatrixStale)
        UpdateWorldMatrix();
    return XMLoadFloat4x4(&worldMatrix);
}

XMMATRIX Transformation::GetInverseWorldMatrix()
{
    // The inverse has its own flag. A recomputed or directly written world matrix leaves it stale
    // until this first call after the change.
    if (inverseStale)
    {
        XMMATRIX world = GetWorldMatrix();
        XMStoreFloat4x4(&inverseWorldMatrix, XMMatrixInverse(nullptr, world));
        inverseStale = false;
        MatricesRefreshed();
    }
    return XMLoadFloat4x4(&inverseWorldMatrix);
}

XMMATRIX Transformation::GetParentWorldMatrix()
{
    return parent ? parent->GetWorldMatrix() : IdentityMatrix();
}

XMMATRIX Transformation::GetParentInverseWorldMatrix()
{
    return parent ? parent->GetInverseWorldMatrix() : IdentityMatrix();
}

bool Transformation::HasChild(const Transformation* node) const
{
    for (const Transformation* child : children)
        if (child == node)
            return true;
    return false;
}

// ---- Local writers ----

void Transformation::SetPosition(float x, float y, float z)
{
    SetPosition(XMFLOAT3(x, y, z));
}

void Transformation::SetPosition(const XMFLOAT3& position)
{
    localPosition = position;
    MarkMatricesDirty();
}

void Transformation::SetPosition(FXMVECTOR position)
{
    XMStoreFloat3(&localPosition, position);
    MarkMatricesDirty();
}

void Transformation::Translate(const XMFLOAT3& direction, float amount)
{
    Translate(XMLoadFloat3(&direction), amount);
}

void Transformation::Translate(FXMVECTOR direction, float amount)
{
    // The offset is added in the parent's space and is not turned by the node's own rotation.
    // Example: direction (0,0,1) with amount 2 moves a node at (1,0,0) to (1,0,2).
    XMStoreFloat3(&localPosition, XMVectorAdd(XMLoadFloat3(&localPosition), XMVectorScale(direction, amount)));
    MarkMatricesDirty();
}

void Transformation::Translate(const XMFLOAT3& offset)
{
    Translate(XMLoadFloat3(&offset));
}

void Transformation::Translate(FXMVECTOR offset)
{
    XMStoreFloat3(&localPosition, XMVectorAdd(XMLoadFloat3(&localPosition), offset));
    MarkMatricesDirty();
}

void Transformation::SetRotation(float x, float y, float z, float w)
{
    SetRotation(XMFLOAT4(x, y, z, w));
}

void Transformation::SetRotation(const XMFLOAT4& rotation)
{
    localRotation = rotation;
    MarkMatricesDirty();
    MarkWorldRotationDirty();
}

void Transformation::SetRotation(FXMVECTOR rotation)
{
    XMFLOAT4 stored;
    XMStoreFloat4(&stored, rotation);
    SetRotation(stored);
}

void Transformation::Rotate(FXMVECTOR rotation)
{
    // The given rotation applies after the current one. Normalising keeps repeated small turns at
    // unit length.
    XMVECTOR combined = XMQuaternionMultiply(XMLoadFloat4(&localRotation), rotation);
    XMStoreFloat4(&localRotation, XMQuaternionNormalize(combined));
    MarkMatricesDirty();
    MarkWorldRotationDirty();
}

void Transformation::Rotate(const XMFLOAT4& rotation)
{
    Rotate(XMLoadFloat4(&rotation));
}

void Transformation::SetScale(const XMFLOAT3& scale)
{
    localScale = scale;
    MarkMatricesDirty();
    MarkWorldScaleDirty();
}

void Transformation::SetScale(float x, float y, float z)
{
    SetScale(XMFLOAT3(x, y, z));
}

void Transformation::SetScale(FXMVECTOR scale)
{
    XMFLOAT3 stored;
    XMStoreFloat3(&stored, scale);
    SetScale(stored);
}

void Transformation::SetScale(float uniformScale)
{
    SetScale(XMFLOAT3(uniformScale, uniformScale, uniformScale));
}

void Transformation::ScaleBy(float factor)
{
    ScaleBy(XMFLOAT3(factor, factor, factor));
}

void Transformation::ScaleBy(const XMFLOAT3& factors)
{
    SetScale(XMFLOAT3(localScale.x * factors.x, localScale.y * factors.y, localScale.z * factors.z));
}

// ---- World writers ----

void Transformation::SetWorldPosition(const XMFLOAT3& position)
{
    SetWorldPosition(XMLoadFloat3(&position));
}

void Transformation::SetWorldPosition(FXMVECTOR position)
{
    // Example: under an unrotated parent at (10,0,0) with scale 2, world (14,0,0) becomes local
    // (2,0,0).
    if (parent)
        XMStoreFloat3(&localPosition, XMVector3TransformCoord(position, parent->GetInverseWorldMatrix()));
    else
        XMStoreFloat3(&localPosition, position);
    MarkMatricesDirty();
}

void Transformation::SetWorldRotation(FXMVECTOR rotation)
{
    if (parent)
    {
        // World rotation is local times the parent's world rotation, so local is world times the
        // parent's inverse. The conjugate serves as that inverse for a unit quaternion.
        XMVECTOR parentInverse = XMQuaternionConjugate(XMLoadFloat4(&parent->GetWorldRotation()));
        XMStoreFloat4(&localRotation, XMQuaternionNormalize(XMQuaternionMultiply(rotation, parentInverse)));
    }
    else
    {
        XMStoreFloat4(&localRotation, rotation);
    }
    MarkMatricesDirty();
    MarkWorldRotationDirty();
}

void Transformation::SetWorldRotation(const XMFLOAT4& rotation)
{
    SetWorldRotation(XMLoadFloat4(&rotation));
}

void Transformation::SetWorldScale(FXMVECTOR scale)
{
    XMFLOAT3 s;
    XMStoreFloat3(&s, scale);
    SetWorldScale(s);
}

void Transformation::SetWorldScale(float x, float y, float z)
{
    SetWorldScale(XMFLOAT3(x, y, z));
}

void Transformation::SetWorldScale(const XMFLOAT3& scale)
{
    if (parent)
    {
        const XMFLOAT3& parentScale = parent->GetWorldScale();
        // World scale is the per-axis product with the parent's, and the division undoes it.
        // Example: a target of (4,4,4) under a parent world scale of (2,2,4) gives a local scale
        // of (2,2,1).
        localScale = XMFLOAT3(scale.x / parentScale.x, scale.y / parentScale.y, scale.z / parentScale.z);
    }
    else
    {
        localScale = scale;
    }
    MarkMatricesDirty();
    MarkWorldScaleDirty();
}

void Transformation::SetWorldScale(float uniformScale)
{
    SetWorldScale(XMFLOAT3(uniformScale, uniformScale, uniformScale));
}

// ---- Hierarchy ----

bool Transformation::IsAncestorOrSelf(const Transformation* node) const
{
    for (const Transformation* walk = this; walk; walk = walk->parent)
        if (walk == node)
            return true;
    return false;
}

void Transformation::AddChild(Transformation* node)
{
    // The call refuses a null node, a node already under this one, and this node or any of its
    // ancestors, because putting one of those below this node would close a cycle.
    if (!node || node->parent == this || IsAncestorOrSelf(node))
        return;
    // Detaching stores the node's old world placement in its locals, which are then read under
    // this parent. Example: a node at world (5,0,0) placed under an unrotated, unscaled parent at
    // (10,0,0) ends up at world (15,0,0).
    node->DetachFromParent();
    node->parent = this;
    node->MarkMatricesDirty();
    node->MarkWorldScaleDirty();
    node->MarkWorldRotationDirty();
    children.push_back(node);
}

void Transformation::AddChildKeepWorld(Transformation* node)
{
    if (!node || node->parent == this || IsAncestorOrSelf(node))
        return;
    // The world values are read before the move and written back as world values under this
    // parent. Example: world (15,0,0) under an unrotated, unscaled parent at (10,0,0) becomes
    // local (5,0,0).
    const XMFLOAT3 scale = node->GetWorldScale();
    const XMFLOAT4 rotation = node->GetWorldRotation();
    const XMFLOAT3 position = node->GetWorldPosition();
    node->DetachFromParent();
    node->parent = this;
    children.push_back(node);
    node->SetWorldScale(scale);
    node->SetWorldRotation(rotation);
    node->SetWorldPosition(position);
}

void Transformation::UnlistChild(Transformation* node)
{
    // Swap-and-pop removes the first match without keeping the order, and does nothing for a node
    // that is not listed.
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i] == node)
        {
            children[i] = children.back();
            children.pop_back();
            return;
        }
    }
}

void Transformation::RemoveChild(Transformation* node)
{
    // The node is unlisted first, and the detach that follows finds nothing left to unlist. The
    // node becomes a root that keeps its world placement.
    if (!node || !HasChild(node))
        return;
    UnlistChild(node);
    if (node->parent == this)
        node->DetachFromParent();
}

void Transformation::DetachFromParent()
{
    if (!parent)
        return;

    // All three world values are read while the parent is still set, and each becomes a local
    // value. The mark after each write keeps the caches from holding values derived from the
    // replaced locals.
    localRotation = GetWorldRotation();
    MarkMatricesDirty();
    MarkWorldRotationDirty();

    localScale = GetWorldScale();
    MarkMatricesDirty();
    MarkWorldScaleDirty();

    // The fourth row of S * R * T * parent does not depend on S and R, so the world position is
    // still the one under the parent although rotation and scale were just rewritten.
    localPosition = GetWorldPosition();
    MarkMatricesDirty();

    // The mark after the position read has already left the matrices stale, so the next read
    // recomputes them without the parent. The last mark still advances the count.
    Transformation* former = parent;
    parent = nullptr;
    former->UnlistChild(this);
    MarkMatricesDirty();
}

void Transformation::SetParent(Transformation* newParent)
{
    // A null parent changes nothing, and the node stays where it is in the hierarchy.
    if (newParent)
        newParent->AddChild(this);
}

void Transformation::DestroySubtree()
{
    // Every Destroy detaches its node, so each round shortens the child list.
    while (!children.empty())
        children.front()->DestroySubtree();
    Destroy();
}

// ---- Direct world-matrix writers ----

void Transformation::WriteWorldMatrix(FXMMATRIX world, bool ownCachesStale)
{
    // The matrix is stored as given, not recomputed from the locals. The inverse is left for its
    // own refresh. With ownCachesStale, only this node's world scale and rotation flags are set,
    // and its subtree flags are left alone.
    PlacementVersion::Advance();
    XMStoreFloat4x4(&worldMatrix, world);
    worldMatrixStale = false;
    inverseStale = true;
    MatricesRefreshed();
    if (ownCachesStale)
    {
        worldScaleStale = true;
        worldRotationStale = true;
    }
    // Marking each child runs the marks through its whole subtree. Descendants then compose with
    // the written matrix, which UpdateWorldMatrix reads directly because it is no longer stale.
    MarkDescendantsAfterDirectWrite();
}

void Transformation::MarkDescendantsAfterDirectWrite()
{
    for (Transformation* child : children)
    {
        child->MarkMatricesDirty();
        child->MarkWorldScaleDirty();
        child->MarkWorldRotationDirty();
    }
}

void Transformation::SetPlacement(const XMFLOAT3& position, const XMFLOAT4& rotation, const XMFLOAT3& scale)
{
    localPosition = position;
    localRotation = rotation;
    localScale = scale;
    // The locals receive the values the matrix is built from, so a later recomputation reproduces
    // this matrix only for a node without a parent. The written matrix takes no parent into
    // account.
    WriteWorldMatrix(PlacementMatrix(XMMatrixRotationQuaternion(XMLoadFloat4(&rotation)), position, scale), true);
}

void Transformation::SetFromRotationMatrix(const XMFLOAT3& position, const XMFLOAT3 rows[3], const XMFLOAT3& scale)
{
    // The three rows are taken as a rotation, and the identity start supplies the fourth row
    // (0,0,0,1) for the quaternion conversion.
    XMMATRIX rotation = XMMatrixIdentity();
    for (int i = 0; i < 3; ++i)
        rotation.r[i] = XMVectorSet(rows[i].x, rows[i].y, rows[i].z, 0.0f);
    localPosition = position;
    XMStoreFloat4(&localRotation, XMQuaternionRotationMatrix(rotation));
    localScale = scale;
    WriteWorldMatrix(PlacementMatrix(rotation, position, scale), true);
}

void Transformation::SetPlacementFromAngles(const XMFLOAT3& point, const XMFLOAT2& angles, float size, float roll)
{
    const float azimuth = angles.x;
    const float elevation = angles.y;
    XMVECTOR n = XMVector3Normalize(XMLoadFloat3(&point));
    XMMATRIX rollRotation = XMMatrixRotationNormal(n, roll);
    XMMATRIX azimuthRotation = XMMatrixRotationY(azimuth);
    // The elevation axis is horizontal and follows the azimuth. Example: azimuth 0 gives (-1,0,0),
    // and a quarter turn gives (0,0,1). In row-vector order the azimuth turn applies first, then
    // the elevation, then the roll about the point's direction.
    XMVECTOR elevationAxis = XMVector3Normalize(XMVectorSet(-XMScalarCos(azimuth), 0.0f, XMScalarSin(azimuth), 0.0f));
    XMMATRIX elevationRotation = XMMatrixRotationNormal(elevationAxis, elevation);
    XMMATRIX m = XMMatrixMultiply(XMMatrixMultiply(azimuthRotation, elevationRotation), rollRotation);

    localPosition = point;
    XMStoreFloat4(&localRotation, XMQuaternionRotationMatrix(m));
    localScale = XMFLOAT3(size, size, 1.0f);
    WriteWorldMatrix(PlacementMatrix(m, point, localScale), true);
}

void Transformation::SetBillboardMatrix(const XMFLOAT3& position, const XMFLOAT2& size)
{
    // The quad, scaled in x and y, is turned by the stored basis and moved to the position. The
    // locals and the world scale and rotation caches keep their old values, so any later
    // recomputation from the locals replaces this matrix.
    XMMATRIX world =
        XMMatrixMultiply(XMMatrixMultiply(XMMatrixScaling(size.x, size.y, 1.0f), XMLoadFloat4x4(&billboardBasis)),
                         XMMatrixTranslation(position.x, position.y, position.z));
    WriteWorldMatrix(world, false);
}

void Transformation::SetBillboardBasis(FXMMATRIX basis)
{
    // The basis is only stored: nothing is marked and the count does not advance, so it takes
    // effect at the next SetBillboardMatrix.
    XMStoreFloat4x4(&billboardBasis, basis);
}

// ---- Recomputation ----

void Transformation::UpdateWorldMatrix()
{
    // The readers only ask when the cache is stale. Called on a fresh cache, the recomputation from
    // the local values can replace a matrix written directly, which moves the node.
    if (!worldMatrixStale)
        PlacementVersion::Advance();
    // A stale parent is refreshed first, up the whole chain. Example: local scale 2 at position
    // (1,0,0) under a parent translated by (10,0,0) gives world position (11,0,0).
    if (parent && parent->worldMatrixStale)
        parent->UpdateWorldMatrix();
    XMMATRIX local = XMMatrixMultiply(XMMatrixMultiply(XMMatrixScaling(localScale.x, localScale.y, localScale.z),
                                                       XMMatrixRotationQuaternion(XMLoadFloat4(&localRotation))),
                                      XMMatrixTranslation(localPosition.x, localPosition.y, localPosition.z));
    XMMATRIX world = parent ? XMMatrixMultiply(local, XMLoadFloat4x4(&parent->worldMatrix)) : local;
    XMStoreFloat4x4(&worldMatrix, world);
    worldMatrixStale = false;
    MatricesRefreshed();
}

void Transformation::UpdateWorldRotation()
{
    if (!worldRotationStale)
        PlacementVersion::Advance();
    if (parent)
    {
        XMVECTOR parentRotation = XMLoadFloat4(&parent->GetWorldRotation());
        XMStoreFloat4(&worldRotation,
                      XMQuaternionNormalize(XMQuaternionMultiply(XMLoadFloat4(&localRotation), parentRotation)));
    }
    else
    {
        worldRotation = localRotation;
    }
    worldRotationStale = false;
    RotationRefreshed();
}

void Transformation::UpdateWorldScale()
{
    if (!worldScaleStale)
        PlacementVersion::Advance();
    if (parent)
    {
        // Example: local (2,1,1) under a parent world scale of (3,3,3) gives (6,3,3).
        const XMFLOAT3& parentScale = parent->GetWorldScale();
        worldScale = XMFLOAT3(localScale.x * parentScale.x, localScale.y * parentScale.y, localScale.z * parentScale.z);
    }
    else
    {
        worldScale = localScale;
    }
    worldScaleStale = false;
    ScaleRefreshed();
}

void Transformation::MarkMatricesDirty()
{
    // Every local writer, every change of parent and every recomputation request comes through here.
    PlacementVersion::Advance();
    // A rigid body's position and rotation writes, and every write under a node moved just before,
    // would otherwise walk the same stale subtree again.
    if (subtreeMatricesStale)
        return;
    // The subtree flag is set only after the children are walked, so a set flag means every
    // descendant is marked. Example: two SetPosition calls in a row walk the subtree once, and the
    // second only advances the count.
    worldMatrixStale = true;
    inverseStale = true;
    for (Transformation* child : children)
        child->MarkMatricesDirty();
    subtreeMatricesStale = true;
}

void Transformation::MarkWorldRotationDirty()
{
    PlacementVersion::Advance();
    if (subtreeRotationStale)
        return;
    worldRotationStale = true;
    for (Transformation* child : children)
        child->MarkWorldRotationDirty();
    subtreeRotationStale = true;
}

void Transformation::MarkWorldScaleDirty()
{
    PlacementVersion::Advance();
    if (subtreeScaleStale)
        return;
    worldScaleStale = true;
    for (Transformation* child : children)
        child->MarkWorldScaleDirty();
    subtreeScaleStale = true;
}

// A set flag on a node implies set flags on all its descendants, so an ancestor with the flag
// clear has every ancestor above it clear too and the walk ends there.
void Transformation::ClearUpwards(bool Transformation::*subtreeStale)
{
    // A refresh clears the flag on the refreshed node and on each ancestor still flagged, because
    // none of their subtrees is wholly stale any more. The member pointer chooses which of the
    // three flags is cleared.
    for (Transformation* node = this; node && node->*subtreeStale; node = node->parent)
        node->*subtreeStale = false;
}

void Transformation::MatricesRefreshed()
{
    ClearUpwards(&Transformation::subtreeMatricesStale);
}

void Transformation::RotationRefreshed()
{
    ClearUpwards(&Transformation::subtreeRotationStale);
}

void Transformation::ScaleRefreshed()
{
    ClearUpwards(&Transformation::subtreeScaleStale);
}

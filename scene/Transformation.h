#pragma once
// The scene-graph node: local position, rotation quaternion and per-axis scale relative to the
// parent, and lazily refreshed world caches (rotation, scale, matrix, inverse matrix), each with its
// own stale flag. A local change marks the caches of the node and its whole subtree stale; a cache
// is recomputed when it is read. Nodes never own their parent or their children.
//
// Row-vector convention: a point p becomes p * M, the translation is the fourth row, and A * B
// applies A first. "q1 then q2" is XMQuaternionMultiply(q1, q2).
#include "platform/math/XMath.h"
#include <vector>

class Transformation
{
public:
    Transformation();
    explicit Transformation(float uniformScale);
    explicit Transformation(const DirectX::XMFLOAT3& position);
    Transformation(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT3& scale);
    Transformation(const DirectX::XMFLOAT3& position, float uniformScale);
    Transformation(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT4& rotation);
    Transformation(const DirectX::XMFLOAT3& position, DirectX::FXMVECTOR rotation);
    Transformation(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT4& rotation,
                   const DirectX::XMFLOAT3& scale);
    Transformation(const DirectX::XMFLOAT3& position, DirectX::FXMVECTOR rotation, const DirectX::XMFLOAT3& scale);
    Transformation(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT4& rotation, float uniformScale);
    Transformation(const DirectX::XMFLOAT3& position, DirectX::FXMVECTOR rotation, float uniformScale);

    // A copy takes the placement, the caches and the stale flags; it starts as a root without
    // children and leaves the links of the original untouched.
    Transformation(const Transformation& other);
    // Takes the other node's placement and keeps this node's own links; the subtree is marked stale.
    Transformation& operator=(const Transformation& other);

    // Detaches from the parent; every child becomes a root keeping its world placement.
    virtual ~Transformation();
    // Detaches the node from its parent (renderables defer their deletion on top of that).
    virtual void Destroy();

    // Local values.
    const DirectX::XMFLOAT3& GetPosition() const { return localPosition; }
    const DirectX::XMFLOAT4& GetRotation() const { return localRotation; }
    const DirectX::XMFLOAT3& GetScale() const { return localScale; }

    // World values, each refreshed when stale.
    DirectX::XMFLOAT3 GetWorldPosition();
    const DirectX::XMFLOAT4& GetWorldRotation();
    const DirectX::XMFLOAT3& GetWorldScale();
    DirectX::XMMATRIX GetWorldMatrix();
    DirectX::XMMATRIX GetInverseWorldMatrix();
    // The parent's world (inverse world) matrix; identity for a root.
    DirectX::XMMATRIX GetParentWorldMatrix();
    DirectX::XMMATRIX GetParentInverseWorldMatrix();

    Transformation* GetParent() const { return parent; }
    bool HasChild(const Transformation* node) const;
    const std::vector<Transformation*>& GetChildNodes() const { return children; }

    bool IsWorldMatrixStale() const { return worldMatrixStale; }
    bool IsInverseStale() const { return inverseStale; }
    bool IsWorldRotationStale() const { return worldRotationStale; }
    bool IsWorldScaleStale() const { return worldScaleStale; }

    // Local writers.
    void SetPosition(float x, float y, float z);
    void SetPosition(const DirectX::XMFLOAT3& position);
    void SetPosition(DirectX::FXMVECTOR position);
    void Translate(const DirectX::XMFLOAT3& direction, float amount);
    void Translate(DirectX::FXMVECTOR direction, float amount);
    void Translate(const DirectX::XMFLOAT3& offset);
    void Translate(DirectX::FXMVECTOR offset);
    // Stored as given (not normalised).
    void SetRotation(float x, float y, float z, float w);
    void SetRotation(const DirectX::XMFLOAT4& rotation);
    void SetRotation(DirectX::FXMVECTOR rotation);
    // Local rotation = normalise(old local rotation then rotation).
    void Rotate(DirectX::FXMVECTOR rotation);
    void Rotate(const DirectX::XMFLOAT4& rotation);
    void SetScale(const DirectX::XMFLOAT3& scale);
    void SetScale(float x, float y, float z);
    void SetScale(DirectX::FXMVECTOR scale);
    void SetScale(float uniformScale);
    void ScaleBy(float factor);
    void ScaleBy(const DirectX::XMFLOAT3& factors);

    // World writers: the local value that gives the requested world value under the current parent.
    void SetWorldPosition(const DirectX::XMFLOAT3& position);
    void SetWorldPosition(DirectX::FXMVECTOR position);
    void SetWorldRotation(DirectX::FXMVECTOR rotation);
    void SetWorldRotation(const DirectX::XMFLOAT4& rotation);
    void SetWorldScale(DirectX::FXMVECTOR scale);
    void SetWorldScale(float x, float y, float z);
    void SetWorldScale(const DirectX::XMFLOAT3& scale);
    void SetWorldScale(float uniformScale);

    // Hierarchy. AddChild keeps the node's local values (its world placement follows this node);
    // AddChildKeepWorld keeps its world placement. Adding a node that is already a child, removing
    // one that is not, or adding a node above this one (which would close a loop) changes nothing.
    void AddChild(Transformation* node);
    void AddChildKeepWorld(Transformation* node);
    // Removes the node from the child list (the last child takes its place) and detaches it.
    void RemoveChild(Transformation* node);
    // Makes the node a root keeping its world position, rotation and per-axis scale.
    void DetachFromParent();
    void SetParent(Transformation* newParent);
    // Destroys the children's subtrees first, then this node.
    void DestroySubtree();

    // Direct world-matrix writers: the matrix is written from the arguments and stays so until the
    // next local change of this node or an ancestor.
    void SetPlacement(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT4& rotation,
                      const DirectX::XMFLOAT3& scale);
    // rows: the three rows of a rotation matrix.
    void SetFromRotationMatrix(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT3 rows[3],
                               const DirectX::XMFLOAT3& scale);
    // Places a sky quad at point, turned by azimuth angles.x and elevation angles.y (radians) and by
    // roll about the direction of point, sized (size, size, 1).
    void SetPlacementFromAngles(const DirectX::XMFLOAT3& point, const DirectX::XMFLOAT2& angles, float size,
                                float roll);
    // scaling(w, h, 1) * billboard basis * translation(position).
    void SetBillboardMatrix(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT2& size);
    void SetBillboardBasis(DirectX::FXMMATRIX basis);

    // Recomputation (the readers call these when a cache is stale).
    void UpdateWorldMatrix();
    void UpdateWorldRotation();
    void UpdateWorldScale();

    // Stale marks for the node and its whole subtree. A subtree known to be stale already is not
    // walked again (the placement count still advances).
    void MarkMatricesDirty();
    void MarkWorldRotationDirty();
    void MarkWorldScaleDirty();

private:
    void InitialiseCaches();
    void UnlistChild(Transformation* node);
    bool IsAncestorOrSelf(const Transformation* node) const;
    void WriteWorldMatrix(DirectX::FXMMATRIX world, bool ownCachesStale);
    void MarkDescendantsAfterDirectWrite();
    // A cache of this node turned fresh: neither it nor an ancestor heads a wholly stale subtree.
    void MatricesRefreshed();
    void RotationRefreshed();
    void ScaleRefreshed();
    // Clears the flag on this node and up the ancestors while it is set.
    void ClearUpwards(bool Transformation::*subtreeStale);

    DirectX::XMFLOAT3 localPosition{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT4 localRotation{0.0f, 0.0f, 0.0f, 1.0f};
    DirectX::XMFLOAT3 localScale{1.0f, 1.0f, 1.0f};
    DirectX::XMFLOAT4 worldRotation{0.0f, 0.0f, 0.0f, 1.0f};
    DirectX::XMFLOAT3 worldScale{1.0f, 1.0f, 1.0f};
    bool worldRotationStale = true;
    bool worldScaleStale = true;
    DirectX::XMFLOAT4X4 worldMatrix;
    DirectX::XMFLOAT4X4 inverseWorldMatrix;
    DirectX::XMFLOAT4X4 billboardBasis;
    bool worldMatrixStale = true;
    bool inverseStale = true;
    // Set when this node and every node below it have the cache stale, so that marking the subtree
    // again can stop here; cleared along the way up whenever a cache in the subtree turns fresh.
    // Marking a parent stale marks the children, so a set flag implies the children's flags are set.
    bool subtreeMatricesStale = false;
    bool subtreeRotationStale = false;
    bool subtreeScaleStale = false;
    Transformation* parent = nullptr;
    std::vector<Transformation*> children;
};

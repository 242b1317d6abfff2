/*
 * Fills a record from a collider's shape tag. A sphere becomes a zero-length segment at its centre
 * and a capsule comes from its core. A box becomes its centre, scaled axes, unit directions and
 * half extents, all computed from the world rotation and scale. Each case casts on the tag, so the
 * tag must match the collider's class.
 */
#include "physics/ShapeRecord.h"

#include "physics/CapsuleCollider.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"

#include <cmath>

using namespace DirectX;

ShapeRecord ShapeRecord::Of(ICollideable* collider)
{
    ShapeRecord record;
    Measure(collider, record);
    return record;
}

void ShapeRecord::Measure(ICollideable* collider, ShapeRecord& record)
{
    record.shape = collider->GetShape();
    record.sweeping = collider->IsSweeping();
    switch (record.shape)
    {
    case ColliderShape::Sphere:
    {
        auto* sphere = static_cast<SphereCollider*>(collider);
        const XMFLOAT3 centre = sphere->GetWorldPosition();
        record.p = XMLoadFloat3(&centre);
        // Setting p = q lets segment tests treat the sphere as a capsule of zero length.
        record.q = record.p;
        record.centre = record.p;
        record.radius = sphere->GetRadius();
        break;
    }
    case ColliderShape::Capsule:
    {
        auto* capsule = static_cast<CapsuleCollider*>(collider);
        capsule->GetCore(record.p, record.q, record.radius);
        const XMFLOAT3 centre = capsule->GetWorldPosition();
        record.centre = XMLoadFloat3(&centre);
        break;
    }
    case ColliderShape::Box:
    {
        auto* box = static_cast<OBBCollider*>(collider);
        const XMFLOAT3 centre = box->GetWorldPosition();
        record.centre = XMLoadFloat3(&centre);
        // The box's axes are the images of the world scale's axes under the rotation v -> q v q*.
        // For any quaternion its matrix below has columns of length |q|^2, so one division gives the
        // directions, where normalising each axis would take three roots and nine divisions.
        const XMFLOAT4& q = box->GetWorldRotation();
        const XMFLOAT3& s = box->GetWorldScale();
        const float ww = q.w * q.w, xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        const XMVECTOR columns[3] = {XMVectorSet(ww + xx - yy - zz, 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f),
                                     XMVectorSet(2.0f * (xy - wz), ww - xx + yy - zz, 2.0f * (yz + wx), 0.0f),
                                     XMVectorSet(2.0f * (xz + wy), 2.0f * (yz - wx), ww - xx - yy + zz, 0.0f)};
        // Example: a unit quaternion turning 90 degrees about z gives the first column (0, 1, 0),
        // so s.x = 2 yields axis (0, 2, 0), extent 2 and unit (0, 1, 0).
        const float lengthSq = ww + xx + yy + zz;
        const float scale[3] = {s.x, s.y, s.z};
        const float perLength = lengthSq > 0.0f ? 1.0f / lengthSq : 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            record.axes[i] = XMVectorScale(columns[i], scale[i]);
            record.extents[i] = std::fabs(scale[i]) * lengthSq;
            // A negative scale flips the unit so it points along the axis; a zero scale or a zero
            // quaternion leaves the unit zero.
            const float direction = scale[i] > 0.0f ? perLength : scale[i] < 0.0f ? -perLength : 0.0f;
            record.units[i] = XMVectorScale(columns[i], direction);
        }
        break;
    }
    default:
        // Other shapes change only shape and sweeping.
        break;
    }
}

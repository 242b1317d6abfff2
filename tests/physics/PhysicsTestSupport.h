/*
 * TestObject is a bare scene node that owns components, so tests can put colliders and rigid
 * bodies on it without a game object. Add builds each component with the object as its first
 * constructor argument and appends it to the inherited components list. OnCollision lets the base
 * owner handle a collision first, then logs it in calls and returns the test's answer. Near3,
 * Near4, SameRotation and NearMatrix return gtest assertion results, so a failed EXPECT_TRUE
 * prints the actual and expected values instead of a bare false.
 */
#pragma once
// Helpers of the physics tests: an owner that is a scene node with components, as a game object is,
// without the rendering side, and small comparisons of the math types.
#include "physics/CollisionInfo.h"
#include "physics/ICollideable.h"
#include "scene/Component.h"
#include "scene/Transformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

class GameObject;

class TestObject : public Transformation, public ComponentOwner<GameObject>
{
public:
    // One logged OnCollision call, appended in call order, so a test can count contacts with
    // calls.size() and inspect each one.
    struct Call
    {
        ICollideable* own;
        ICollideable* other;
        CollisionInfo info;
        // The owner's world position, read inside the callback; later moves of the owner do not
        // change it.
        DirectX::XMFLOAT3 positionAtCall;
    };

    using Transformation::Transformation;

    // Creates a component owned by this object and appends it, as AddComponent does for game objects.
    template <class C, class... Args> C* Add(Args&&... args)
    {
        // Every component type added this way needs a constructor whose first parameter takes this
        // owner.
        C* component = new C(this, std::forward<Args>(args)...);
        components.push_back(component);
        return component;
    }

    bool OnCollision(ICollideable* own, ICollideable* other, const CollisionInfo& info) override
    {
        // The base handler runs first, so recording adds to what the owner does rather than
        // replacing it.
        ComponentOwner<GameObject>::OnCollision(own, other, info);
        calls.push_back(Call{own, other, info, GetWorldPosition()});
        // The return value is whatever the test put in answer, false unless it is set.
        return answer;
    }

    std::vector<Call> calls;
    bool answer = false;
};

// Each axis is checked on its own against the same absolute tolerance, a box rather than a
// distance: (1, 0, 0) against (0.6, 0.6, 0) with tolerance 0.5 passes, although the points are
// about 0.72 apart.
inline ::testing::AssertionResult Near3(const DirectX::XMFLOAT3& actual, const DirectX::XMFLOAT3& expected,
                                        float tolerance)
{
    const float dx = actual.x - expected.x, dy = actual.y - expected.y, dz = actual.z - expected.z;
    if (std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance && std::fabs(dz) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not within " << tolerance << " of (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

// Fails on the first of the four differences that exceeds the tolerance, and prints both values
// whole.
inline ::testing::AssertionResult Near4(const DirectX::XMFLOAT4& actual, const DirectX::XMFLOAT4& expected,
                                        float tolerance)
{
    const float d[4] = {actual.x - expected.x, actual.y - expected.y, actual.z - expected.z, actual.w - expected.w};
    for (float v : d)
        if (std::fabs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") is not within "
                   << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
                   << expected.w << ")";
    return ::testing::AssertionSuccess();
}

// Rotations q and -q are the same.
inline ::testing::AssertionResult SameRotation(const DirectX::XMFLOAT4& actual, const DirectX::XMFLOAT4& expected,
                                               float tolerance)
{
    if (Near4(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    // The fallback compares against every component of expected negated, so (0, 0, 0, 1) matches
    // (0, 0, 0, -1); a failure reports only this second comparison.
    return Near4(actual, DirectX::XMFLOAT4(-expected.x, -expected.y, -expected.z, -expected.w), tolerance);
}

// Walks rows, then columns, and reports only the first entry out of tolerance.
inline ::testing::AssertionResult NearMatrix(DirectX::FXMMATRIX actual, DirectX::FXMMATRIX expected, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(actual.r[r].v[c] - expected.r[r].v[c]) > tolerance)
                return ::testing::AssertionFailure() << "entry (" << r << ", " << c << ") is " << actual.r[r].v[c]
                                                     << ", expected " << expected.r[r].v[c];
    return ::testing::AssertionSuccess();
}

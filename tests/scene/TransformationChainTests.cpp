// World matrices of node chains against hand-computed matrices (row vectors: p' = p * M, the
// translation in the fourth row, child world = child local * parent world), and the stale flags
// that local changes leave in the subtree.
#include "scene/Transformation.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
constexpr float kChainHalfPi = 1.5707963f;

struct NodeSetup
{
    XMFLOAT3 position;
    XMFLOAT4 rotation;
    XMFLOAT3 scale;
};

struct ChainCase
{
    const char* name;
    std::vector<NodeSetup> chain;   // root first; the last entry is the node checked
    float expected[4][4];
};

class TransformationChain : public ::testing::TestWithParam<ChainCase>
{
};

TEST_P(TransformationChain, LeafWorldMatrixMatchesHandComputedProduct)
{
    const ChainCase& c = GetParam();
    std::vector<Transformation> nodes(c.chain.size());
    for (size_t i = 0; i < c.chain.size(); ++i)
    {
        nodes[i].SetPosition(c.chain[i].position);
        nodes[i].SetRotation(c.chain[i].rotation);
        nodes[i].SetScale(c.chain[i].scale);
        if (i > 0)
            nodes[i - 1].AddChild(&nodes[i]);
    }
    Transformation& leaf = nodes.back();
    EXPECT_TRUE(MatrixNear(leaf.GetWorldMatrix(), c.expected, 1e-5f)) << c.name;
    const XMFLOAT3 worldPosition = leaf.GetWorldPosition();
    EXPECT_TRUE(Float3Near(worldPosition, XMFLOAT3(c.expected[3][0], c.expected[3][1], c.expected[3][2]), 1e-5f));
    // The inverse undoes the world matrix.
    EXPECT_TRUE(MatrixNear(leaf.GetWorldMatrix() * leaf.GetInverseWorldMatrix(), XMMatrixIdentity(), 1e-5f));
}

const XMFLOAT4 kIdentity(0, 0, 0, 1);

INSTANTIATE_TEST_SUITE_P(
    HandComputed, TransformationChain,
    ::testing::Values(
        // Parent: scale 2, 90 degrees about y (x goes to -z), at (10, 0, 0); child one unit along x.
        ChainCase{"scaled rotated parent",
                  {{XMFLOAT3(10, 0, 0), AxisAngle(0, 1, 0, kChainHalfPi), XMFLOAT3(2, 2, 2)},
                   {XMFLOAT3(1, 0, 0), kIdentity, XMFLOAT3(1, 1, 1)}},
                  {{0, 0, -2, 0}, {0, 2, 0, 0}, {2, 0, 0, 0}, {10, 0, -2, 1}}},
        // Parent: scale (1, 2, 3) at (0, 5, 0); child: scale (2, 1, 1), 90 degrees about z (x goes to y), at (1, 1, 1).
        ChainCase{"non-uniform parent scale",
                  {{XMFLOAT3(0, 5, 0), kIdentity, XMFLOAT3(1, 2, 3)},
                   {XMFLOAT3(1, 1, 1), AxisAngle(0, 0, 1, kChainHalfPi), XMFLOAT3(2, 1, 1)}},
                  {{0, 4, 0, 0}, {-1, 0, 0, 0}, {0, 0, 3, 0}, {1, 7, 3, 1}}},
        // Root turned 90 degrees about x (y goes to z, z to -y); then (0, 0, 2); then (0, 1, 0).
        ChainCase{"three levels under a rotated root",
                  {{XMFLOAT3(0, 0, 0), AxisAngle(1, 0, 0, kChainHalfPi), XMFLOAT3(1, 1, 1)},
                   {XMFLOAT3(0, 0, 2), kIdentity, XMFLOAT3(1, 1, 1)},
                   {XMFLOAT3(0, 1, 0), kIdentity, XMFLOAT3(1, 1, 1)}},
                  {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, -2, 1, 1}}},
        // Scale, then rotation, then translation of the node itself: (s R) in the upper rows, t below.
        ChainCase{"single node order scale rotate translate",
                  {{XMFLOAT3(3, 4, 5), AxisAngle(0, 1, 0, kChainHalfPi), XMFLOAT3(1, 2, 3)}},
                  {{0, 0, -1, 0}, {0, 2, 0, 0}, {3, 0, 0, 0}, {3, 4, 5, 1}}}),
    [](const ::testing::TestParamInfo<ChainCase>& info)
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

struct StaleCase
{
    const char* name;
    void (*change)(Transformation& parent);
    bool matrix;
    bool inverse;
    bool rotation;
    bool scale;
};

class StaleFlags : public ::testing::TestWithParam<StaleCase>
{
};

TEST_P(StaleFlags, LocalChangeOfParentMarksGrandchildCaches)
{
    const StaleCase& c = GetParam();
    Transformation parent(XMFLOAT3(1, 2, 3));
    Transformation child(XMFLOAT3(0, 1, 0));
    Transformation grandchild(XMFLOAT3(0, 0, 1));
    parent.AddChild(&child);
    child.AddChild(&grandchild);

    // Reading every cache leaves all of them fresh.
    grandchild.GetWorldMatrix();
    grandchild.GetInverseWorldMatrix();
    grandchild.GetWorldRotation();
    grandchild.GetWorldScale();
    ASSERT_FALSE(grandchild.IsWorldMatrixStale());
    ASSERT_FALSE(grandchild.IsInverseStale());
    ASSERT_FALSE(grandchild.IsWorldRotationStale());
    ASSERT_FALSE(grandchild.IsWorldScaleStale());

    c.change(parent);
    EXPECT_EQ(grandchild.IsWorldMatrixStale(), c.matrix);
    EXPECT_EQ(grandchild.IsInverseStale(), c.inverse);
    EXPECT_EQ(grandchild.IsWorldRotationStale(), c.rotation);
    EXPECT_EQ(grandchild.IsWorldScaleStale(), c.scale);
    EXPECT_EQ(child.IsWorldMatrixStale(), c.matrix);

    // The next read derives the matrix again from the changed parent.
    const XMMATRIX expected = XMMatrixTranslation(0, 0, 1) * XMMatrixTranslation(0, 1, 0) * parent.GetWorldMatrix();
    EXPECT_TRUE(MatrixNear(grandchild.GetWorldMatrix(), expected, 1e-5f));
    EXPECT_FALSE(grandchild.IsWorldMatrixStale());
}

INSTANTIATE_TEST_SUITE_P(
    LocalWriters, StaleFlags,
    ::testing::Values(
        StaleCase{"SetPosition", [](Transformation& p) { p.SetPosition(5, 0, 0); }, true, true, false, false},
        StaleCase{"Translate", [](Transformation& p) { p.Translate(XMFLOAT3(0, 0, 2)); }, true, true, false, false},
        StaleCase{"SetRotation", [](Transformation& p) { p.SetRotation(AxisAngle(0, 1, 0, 0.5f)); }, true, true, true,
                  false},
        StaleCase{"Rotate", [](Transformation& p) { p.Rotate(AxisAngle(1, 0, 0, 0.25f)); }, true, true, true, false},
        StaleCase{"SetScale", [](Transformation& p) { p.SetScale(2.0f); }, true, true, false, true},
        StaleCase{"ScaleBy", [](Transformation& p) { p.ScaleBy(XMFLOAT3(1, 3, 1)); }, true, true, false, true}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST(TransformationChainRotation, WorldRotationIsLocalThenParent)
{
    Transformation parent;
    Transformation child;
    parent.SetRotation(AxisAngle(0, 1, 0, kChainHalfPi));
    child.SetRotation(AxisAngle(1, 0, 0, kChainHalfPi));
    parent.AddChild(&child);

    // Child's +z: first 90 degrees about x (z goes to -y), then about y (y unchanged): -y.
    const XMVECTOR forward = XMVector3Rotate(XMVectorSet(0, 0, 1, 0), XMLoadFloat4(&child.GetWorldRotation()));
    XMFLOAT3 f;
    XMStoreFloat3(&f, forward);
    EXPECT_TRUE(Float3Near(f, XMFLOAT3(0, -1, 0), 1e-5f));
    // Child's +y: about x goes to +z, then about y (z goes to x): +x.
    XMFLOAT3 u;
    XMStoreFloat3(&u, XMVector3Rotate(XMVectorSet(0, 1, 0, 0), XMLoadFloat4(&child.GetWorldRotation())));
    EXPECT_TRUE(Float3Near(u, XMFLOAT3(1, 0, 0), 1e-5f));
}
}   // namespace

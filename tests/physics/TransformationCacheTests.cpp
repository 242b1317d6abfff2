// The lazily kept world caches of scene nodes against values computed afresh: however local writes,
// world writes, reads and moves between parents interleave, every cache read gives exactly what a
// new tree with the same local values and links gives.
#include "scene/Transformation.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace DirectX;

namespace
{
constexpr int kNodes = 7;
constexpr int kSteps = 600;

bool SameBits(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

bool SameMatrix(FXMMATRIX a, CXMMATRIX b)
{
    XMFLOAT4X4 left;
    XMFLOAT4X4 right;
    XMStoreFloat4x4(&left, a);
    XMStoreFloat4x4(&right, b);
    return SameBits(&left, &right, sizeof(left));
}

// The tree as a list of nodes and each node's parent index (-1 for a root).
struct Forest
{
    std::vector<std::unique_ptr<Transformation>> nodes;
    std::array<int, kNodes> parents{};

    int ParentIndex(const Transformation* parent) const
    {
        for (int i = 0; i < kNodes; ++i)
            if (nodes[i].get() == parent)
                return i;
        return -1;
    }
};

// A tree built from nothing but the local values and links of the given one: every cache is
// computed on its first read.
Forest Afresh(const Forest& kept)
{
    Forest fresh;
    for (int i = 0; i < kNodes; ++i)
    {
        const Transformation& source = *kept.nodes[i];
        fresh.nodes.push_back(
            std::make_unique<Transformation>(source.GetPosition(), source.GetRotation(), source.GetScale()));
    }
    for (int i = 0; i < kNodes; ++i)
    {
        const int parent = kept.ParentIndex(kept.nodes[i]->GetParent());
        fresh.parents[i] = parent;
        if (parent >= 0)
            fresh.nodes[parent]->AddChild(fresh.nodes[i].get());
    }
    return fresh;
}

XMVECTOR CacheRandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    return XMQuaternionNormalize(
        XMVectorSet(component(random), component(random), component(random), component(random) + 1.5f));
}

XMVECTOR RandomVector(std::mt19937& random, float low, float high)
{
    std::uniform_real_distribution<float> value(low, high);
    return XMVectorSet(value(random), value(random), value(random), 0.0f);
}

// One write, read or move on a random node.
void RandomOperation(Forest& forest, std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, kNodes - 1);
    std::uniform_int_distribution<int> kind(0, 11);
    Transformation& node = *forest.nodes[pick(random)];
    switch (kind(random))
    {
    case 0:
        node.SetPosition(RandomVector(random, -3.0f, 3.0f));
        break;
    case 1:
        node.SetRotation(CacheRandomRotation(random));
        break;
    case 2:
        node.SetScale(RandomVector(random, 0.5f, 2.0f));
        break;
    case 3:
        node.Translate(RandomVector(random, -1.0f, 1.0f));
        break;
    case 4:
        node.Rotate(CacheRandomRotation(random));
        break;
    case 5:
        node.SetWorldPosition(RandomVector(random, -3.0f, 3.0f));
        break;
    case 6:
        node.SetWorldRotation(CacheRandomRotation(random));
        break;
    case 7:
        node.SetWorldScale(RandomVector(random, 0.5f, 2.0f));
        break;
    case 8:
        // Reads refresh the node and its ancestors only, which leaves mixed stale and fresh caches.
        node.GetWorldPosition();
        node.GetInverseWorldMatrix();
        break;
    case 9:
        node.GetWorldRotation();
        node.GetWorldScale();
        break;
    case 10:
        forest.nodes[pick(random)]->AddChild(&node);
        break;
    default:
        forest.nodes[pick(random)]->AddChildKeepWorld(&node);
        break;
    }
}
}   // namespace

TEST(TransformationCaches, EveryReadMatchesATreeBuiltAfreshFromTheLocalValues)
{
    std::mt19937 random(20261215u);
    Forest kept;
    for (int i = 0; i < kNodes; ++i)
        kept.nodes.push_back(std::make_unique<Transformation>(XMFLOAT3(float(i), 0.5f, -float(i))));
    // A chain of four with a branch of three off its second node.
    kept.nodes[0]->AddChild(kept.nodes[1].get());
    kept.nodes[1]->AddChild(kept.nodes[2].get());
    kept.nodes[2]->AddChild(kept.nodes[3].get());
    kept.nodes[1]->AddChild(kept.nodes[4].get());
    kept.nodes[4]->AddChild(kept.nodes[5].get());
    kept.nodes[5]->AddChild(kept.nodes[6].get());

    for (int step = 0; step < kSteps; ++step)
    {
        RandomOperation(kept, random);
        // Only every few steps, so that reads do not refresh every cache after each operation.
        if (step % 7 != 6)
            continue;
        Forest fresh = Afresh(kept);
        for (int i = 0; i < kNodes; ++i)
        {
            Transformation& a = *kept.nodes[i];
            Transformation& b = *fresh.nodes[i];
            ASSERT_TRUE(SameMatrix(a.GetWorldMatrix(), b.GetWorldMatrix())) << "step " << step << ", node " << i;
            ASSERT_TRUE(SameMatrix(a.GetInverseWorldMatrix(), b.GetInverseWorldMatrix()))
                << "step " << step << ", node " << i;
            ASSERT_TRUE(SameBits(&a.GetWorldRotation(), &b.GetWorldRotation(), sizeof(XMFLOAT4)))
                << "step " << step << ", node " << i;
            ASSERT_TRUE(SameBits(&a.GetWorldScale(), &b.GetWorldScale(), sizeof(XMFLOAT3)))
                << "step " << step << ", node " << i;
        }
    }
}

TEST(TransformationCaches, AMatrixWrittenUnderAStaleParentGivesWayWhenTheParentMovesAgain)
{
    Transformation parent(XMFLOAT3(1.0f, 0.0f, 0.0f));
    Transformation child(XMFLOAT3(0.0f, 1.0f, 0.0f));
    Transformation grandchild(XMFLOAT3(0.0f, 0.0f, 1.0f));
    parent.AddChild(&child);
    child.AddChild(&grandchild);
    parent.Translate(XMFLOAT3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(child.IsWorldMatrixStale());

    // Written directly while the parent is stale: the written matrix holds for now.
    child.SetPlacement(XMFLOAT3(5.0f, 5.0f, 5.0f), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), XMFLOAT3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Near3(child.GetWorldPosition(), XMFLOAT3(5.0f, 5.0f, 5.0f), 0.0f));

    // The parent moves on to (3, 0, 0): the child is placed from its local values under it again,
    // at (5, 5, 5) + (3, 0, 0), and so is the grandchild below it.
    parent.Translate(XMFLOAT3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(child.IsWorldMatrixStale());
    EXPECT_TRUE(child.IsInverseStale());
    EXPECT_TRUE(Near3(child.GetWorldPosition(), XMFLOAT3(8.0f, 5.0f, 5.0f), 0.0f));
    EXPECT_TRUE(Near3(grandchild.GetWorldPosition(), XMFLOAT3(8.0f, 5.0f, 6.0f), 0.0f));
    XMFLOAT3 origin;
    XMStoreFloat3(&origin, XMVector3TransformCoord(XMVectorSet(8.0f, 5.0f, 6.0f, 1.0f),
                                                    grandchild.GetInverseWorldMatrix()));
    EXPECT_TRUE(Near3(origin, XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f));
}

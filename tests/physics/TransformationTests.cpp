/*
 * Exercises a node hierarchy in which each Transformation keeps a local position, rotation and
 * scale and derives from its ancestors a world matrix, world position, rotation and scale, and an
 * inverse. The tests follow the staleness flags: local changes set them on a subtree, and reads
 * clear them from the top down. They cover the two ways of reparenting: AddChild turns the former
 * world placement into local values, while AddChildKeepWorld keeps the world placement. They also
 * cover detaching, destruction, copying, and writers that set a world matrix directly. Most tests
 * start from Chain, whose constructor links three nodes, and compare results against values worked
 * out by hand.
 */
#include "scene/Transformation.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DirectX;

namespace
{
// This value is both the sine and the cosine of an eighth turn, so putting it in one axis
// component and in w gives a unit quaternion for a quarter turn about that axis.
const float kHalfSqrt2 = std::sqrt(0.5f);
// Quarter turns: about y takes +x to -z, about x takes +y to +z (left-handed, row vectors).
const XMFLOAT4 kQuarterY(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
const XMFLOAT4 kQuarterX(kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2);

// Builds a matrix from four row vectors; under DirectXMath's row-vector convention the fourth row
// carries the translation, as every expected matrix below shows.
XMMATRIX Rows(XMFLOAT4 r0, XMFLOAT4 r1, XMFLOAT4 r2, XMFLOAT4 r3)
{
    XMMATRIX m;
    m.r[0] = XMLoadFloat4(&r0);
    m.r[1] = XMLoadFloat4(&r1);
    m.r[2] = XMLoadFloat4(&r2);
    m.r[3] = XMLoadFloat4(&r3);
    return m;
}

// parent: at (1, 2, 3), quarter turn about y, scale 2; child: at (1, 0, 0), quarter turn about x;
// grandchild: at (0, 1, 0).
struct Chain
{
    // The float overload sets a uniform scale of 2 on all three axes, which the grandchild's world
    // scale check relies on.
    Transformation parent{XMFLOAT3(1.0f, 2.0f, 3.0f), kQuarterY, 2.0f};
    Transformation child{XMFLOAT3(1.0f, 0.0f, 0.0f), kQuarterX};
    Transformation grandchild{XMFLOAT3(0.0f, 1.0f, 0.0f)};
    Chain()
    {
        // Each node is still a root when it is linked, so its world placement equals its local
        // one, and AddChild (which adopts the former world placement as local values) leaves the
        // listed values as they are.
        parent.AddChild(&child);
        child.AddChild(&grandchild);
    }
};
}   // namespace

TEST(Transformation, WorldMatricesOfAChainMatchHandComputedValues)
{
    Chain chain;
    // Child axes: x -> (2, 0, 0) -> (0, 0, -2); y -> (0, 0, 1) -> (0, 0, 2) -> (2, 0, 0);
    // z -> (0, -1, 0) -> (0, -2, 0); origin (1, 0, 0) -> (2, 0, 0) -> (0, 0, -2) + (1, 2, 3).
    EXPECT_TRUE(NearMatrix(
        chain.child.GetWorldMatrix(),
        Rows(XMFLOAT4(0, 0, -2, 0), XMFLOAT4(2, 0, 0, 0), XMFLOAT4(0, -2, 0, 0), XMFLOAT4(1, 2, 1, 1)), 1e-5f));
    // The grandchild's local (0, 1, 0) picks the child's world y row (2, 0, 0), and adding the
    // translation row (1, 2, 1) gives (3, 2, 1).
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldPosition(), XMFLOAT3(3.0f, 2.0f, 1.0f), 1e-5f));
    // Only the parent scales, so 2 times 1 times 1 is exact and the tolerance can be zero.
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldScale(), XMFLOAT3(2.0f, 2.0f, 2.0f), 0.0f));
    // Quarter turn about x, then about y.
    XMFLOAT4 expected;
    // Neither the grandchild nor anything added below the child rotates, so the world rotation is
    // the child's local turn composed with the parent's; XMQuaternionMultiply applies its first
    // argument first.
    XMStoreFloat4(&expected, XMQuaternionMultiply(XMLoadFloat4(&kQuarterX), XMLoadFloat4(&kQuarterY)));
    EXPECT_TRUE(SameRotation(chain.grandchild.GetWorldRotation(), expected, 1e-6f));
    // The product with the inverse must come out as identity even through the chain's rotations
    // and scale, which checks the inverse's values and not just that it exists.
    EXPECT_TRUE(
        NearMatrix(XMMatrixMultiply(chain.grandchild.GetWorldMatrix(), chain.grandchild.GetInverseWorldMatrix()),
                   XMMatrixIdentity(), 1e-5f));
}

TEST(Transformation, LocalChangesMarkTheSubtreeAndReadsRefreshUpwards)
{
    Chain chain;
    // These three reads refresh the cached matrix, inverse and rotation all along the chain, so
    // the checks after the move start from a clean state.
    chain.grandchild.GetWorldMatrix();
    chain.grandchild.GetInverseWorldMatrix();
    chain.grandchild.GetWorldRotation();
    // Reading only the grandchild's rotation also left the parent's fresh, because reads refresh
    // ancestors first.
    ASSERT_FALSE(chain.parent.IsWorldRotationStale());
    ASSERT_FALSE(chain.grandchild.IsWorldMatrixStale());
    ASSERT_FALSE(chain.grandchild.IsInverseStale());

    // A position change marks world matrices and inverses stale across the whole subtree but
    // leaves every rotation fresh.
    chain.parent.SetPosition(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(chain.parent.IsWorldMatrixStale());
    EXPECT_TRUE(chain.child.IsWorldMatrixStale());
    EXPECT_TRUE(chain.grandchild.IsWorldMatrixStale());
    EXPECT_TRUE(chain.grandchild.IsInverseStale());
    EXPECT_FALSE(chain.grandchild.IsWorldRotationStale()) << "a position change leaves rotations fresh";

    // Reading the grandchild refreshes the stale ancestors first.
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldPosition(), XMFLOAT3(2.0f, 0.0f, -2.0f), 1e-5f));
    // With the parent moved to the origin, the grandchild's world position loses (1, 2, 3), so (3,
    // 2, 1) becomes (2, 0, -2); that single read left every ancestor fresh.
    EXPECT_FALSE(chain.parent.IsWorldMatrixStale());
    EXPECT_FALSE(chain.child.IsWorldMatrixStale());
    EXPECT_FALSE(chain.grandchild.IsWorldMatrixStale());
    EXPECT_TRUE(chain.grandchild.IsInverseStale()) << "the inverse is computed only when read";

    // Setting the child's rotation marks the rotations below it stale but never those of its
    // ancestors.
    chain.child.SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(chain.grandchild.IsWorldRotationStale());
    EXPECT_FALSE(chain.parent.IsWorldRotationStale());
    // Scale multiplies down the chain: the child's 3 times the parent's 2 gives the grandchild 6,
    // exact in floats.
    chain.child.SetScale(3.0f);
    EXPECT_TRUE(chain.grandchild.IsWorldScaleStale());
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldScale(), XMFLOAT3(6.0f, 6.0f, 6.0f), 0.0f));
}

// With two XMFLOAT3 arguments the second is the scale, as the diagonal (1, 2, 3) and the
// translation row (4, 5, 6) show; the world matrix is built at construction, while the inverse
// waits for its first read.
TEST(Transformation, ConstructorsComputeTheWorldMatrixAtOnce)
{
    Transformation node(XMFLOAT3(4.0f, 5.0f, 6.0f), XMFLOAT3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(node.IsWorldMatrixStale());
    EXPECT_TRUE(node.IsInverseStale());
    EXPECT_TRUE(NearMatrix(node.GetWorldMatrix(),
                           Rows(XMFLOAT4(1, 0, 0, 0), XMFLOAT4(0, 2, 0, 0), XMFLOAT4(0, 0, 3, 0), XMFLOAT4(4, 5, 6, 1)),
                           0.0f));
    // The XMVECTOR and XMFLOAT4 rotation overloads must give bit-identical matrices, hence the
    // zero tolerance.
    Transformation fromVector(XMFLOAT3(0, 0, 0), XMLoadFloat4(&kQuarterY), 1.0f);
    Transformation fromRecord(XMFLOAT3(0, 0, 0), kQuarterY, 1.0f);
    EXPECT_TRUE(NearMatrix(fromVector.GetWorldMatrix(), fromRecord.GetWorldMatrix(), 0.0f));
}

TEST(Transformation, AddingAnExistingChildOrRemovingAStrangerChangesNothing)
{
    Chain chain;
    Transformation stranger(XMFLOAT3(7.0f, 0.0f, 0.0f));
    // Re-adding an existing child must neither duplicate the entry nor re-adopt its world
    // placement; had it done so, the local position would have become the child's world
    // translation (1, 2, 1).
    chain.parent.AddChild(&chain.child);
    EXPECT_EQ(chain.parent.GetChildNodes().size(), 1u);
    EXPECT_TRUE(Near3(chain.child.GetPosition(), XMFLOAT3(1.0f, 0.0f, 0.0f), 0.0f));
    // RemoveChild ignores a node that is not a direct child, whether it is unrelated or a
    // grandchild, and leaves that node's links and values alone.
    chain.parent.RemoveChild(&stranger);
    chain.parent.RemoveChild(&chain.grandchild);
    EXPECT_EQ(chain.parent.GetChildNodes().size(), 1u);
    EXPECT_EQ(chain.grandchild.GetParent(), &chain.child);
    EXPECT_TRUE(Near3(stranger.GetPosition(), XMFLOAT3(7.0f, 0.0f, 0.0f), 0.0f));
}

TEST(Transformation, AddChildTakesTheFormerWorldPlacementAsLocalValues)
{
    Chain chain;
    Transformation other(XMFLOAT3(10.0f, 0.0f, 0.0f));
    // AddChild unlinks the node from its former parent before linking it here, so the old parent
    // no longer lists it.
    other.AddChild(&chain.grandchild);
    EXPECT_EQ(chain.grandchild.GetParent(), &other);
    EXPECT_FALSE(chain.child.HasChild(&chain.grandchild));
    // Former world placement (3, 2, 1), scale 2 is now local, under a parent at (10, 0, 0).
    EXPECT_TRUE(Near3(chain.grandchild.GetPosition(), XMFLOAT3(3.0f, 2.0f, 1.0f), 1e-5f));
    EXPECT_TRUE(Near3(chain.grandchild.GetScale(), XMFLOAT3(2.0f, 2.0f, 2.0f), 0.0f));
    // other has no rotation and unit scale, so the world position is simply (3, 2, 1) plus (10, 0,
    // 0).
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldPosition(), XMFLOAT3(13.0f, 2.0f, 1.0f), 1e-5f));
}

TEST(Transformation, AddChildKeepWorldKeepsThePlacementUnderATransformedParent)
{
    Transformation parent(XMFLOAT3(-3.0f, 1.0f, 2.0f), kQuarterX, XMFLOAT3(2.0f, 2.0f, 2.0f));
    // The parent now carries two rotations and a scale of 2, so keeping the world placement needs
    // a full inversion rather than an offset.
    parent.Rotate(kQuarterY);
    Transformation node(XMFLOAT3(1.0f, 2.0f, 3.0f), kQuarterY, XMFLOAT3(0.5f, 0.5f, 0.5f));
    const XMFLOAT3 position = node.GetWorldPosition();
    const XMFLOAT4 rotation = node.GetWorldRotation();
    const XMFLOAT3 scale = node.GetWorldScale();

    parent.AddChildKeepWorld(&node);
    EXPECT_EQ(node.GetParent(), &parent);
    EXPECT_TRUE(Near3(node.GetWorldPosition(), position, 1e-5f));
    EXPECT_TRUE(SameRotation(node.GetWorldRotation(), rotation, 1e-5f));
    EXPECT_TRUE(Near3(node.GetWorldScale(), scale, 1e-6f));
    // Keeping the world scale 0.5 under the parent's 2 leaves a local scale of 0.5 / 2 = 0.25.
    EXPECT_TRUE(Near3(node.GetScale(), XMFLOAT3(0.25f, 0.25f, 0.25f), 1e-6f));
}

TEST(Transformation, DetachingKeepsTheWorldPlacement)
{
    Chain chain;
    const XMFLOAT3 position = chain.grandchild.GetWorldPosition();
    const XMFLOAT4 rotation = chain.grandchild.GetWorldRotation();
    // Removing a child leaves it as a root whose local values are its former world placement, so
    // its world position, its rotation and the scale 2 it inherited are unchanged.
    chain.child.RemoveChild(&chain.grandchild);
    EXPECT_EQ(chain.grandchild.GetParent(), nullptr);
    EXPECT_TRUE(chain.child.GetChildNodes().empty());
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldPosition(), position, 1e-5f));
    EXPECT_TRUE(SameRotation(chain.grandchild.GetWorldRotation(), rotation, 1e-6f));
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldScale(), XMFLOAT3(2.0f, 2.0f, 2.0f), 1e-6f));

    // DetachFromParent does the same from the child's side: the child's local position becomes its
    // former world translation (1, 2, 1) from the first test.
    chain.child.DetachFromParent();
    EXPECT_TRUE(chain.parent.GetChildNodes().empty());
    EXPECT_TRUE(Near3(chain.child.GetPosition(), XMFLOAT3(1.0f, 2.0f, 1.0f), 1e-5f));
}

TEST(Transformation, RemovalSwapsTheLastChildIntoTheGap)
{
    Transformation parent;
    Transformation a, b, c;
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.AddChild(&c);
    // Removal moves the last child into the freed slot instead of shifting the rest, so [a, b, c]
    // minus a becomes [c, b]; child order is not stable across removals.
    parent.RemoveChild(&a);
    ASSERT_EQ(parent.GetChildNodes().size(), 2u);
    EXPECT_EQ(parent.GetChildNodes()[0], &c);
    EXPECT_EQ(parent.GetChildNodes()[1], &b);
}

TEST(Transformation, DestroyingAParentLeavesItsChildrenAsRootsInPlace)
{
    Transformation child(XMFLOAT3(1.0f, 0.0f, 0.0f));
    {
        Transformation parent(XMFLOAT3(0.0f, 5.0f, 0.0f), kQuarterY, 3.0f);
        // When this scope ends, the parent's destructor unlinks the child, which keeps its world
        // placement: (1, 0, 0) scaled by 3 is (3, 0, 0), the quarter turn about y takes it to (0,
        // 0, -3), and adding the parent's (0, 5, 0) gives (0, 5, -3).
        parent.AddChild(&child);
    }
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(Near3(child.GetWorldPosition(), XMFLOAT3(0.0f, 5.0f, -3.0f), 1e-5f));
    EXPECT_TRUE(Near3(child.GetWorldScale(), XMFLOAT3(3.0f, 3.0f, 3.0f), 1e-6f));
}

TEST(Transformation, DestroySubtreeDetachesEveryNode)
{
    Chain chain;
    Transformation second;
    chain.parent.AddChild(&second);
    // DestroySubtree unlinks nodes at every depth, not only the direct children, and each keeps
    // its world placement, as the grandchild's (3, 2, 1) shows.
    chain.parent.DestroySubtree();
    EXPECT_TRUE(chain.parent.GetChildNodes().empty());
    EXPECT_TRUE(chain.child.GetChildNodes().empty());
    EXPECT_EQ(chain.grandchild.GetParent(), nullptr);
    EXPECT_EQ(second.GetParent(), nullptr);
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldPosition(), XMFLOAT3(3.0f, 2.0f, 1.0f), 1e-5f));
}

TEST(Transformation, AParentCannotBecomeItsOwnDescendant)
{
    Chain chain;
    // Each of these three links would make a node its own ancestor: the root under its grandchild,
    // a node under itself, and the child under its own child. All three are ignored, whether made
    // through AddChild or AddChildKeepWorld, so the chain and the grandchild's placement stay as
    // built.
    chain.grandchild.AddChild(&chain.parent);
    chain.parent.AddChild(&chain.parent);
    chain.grandchild.AddChildKeepWorld(&chain.child);
    EXPECT_EQ(chain.parent.GetParent(), nullptr);
    EXPECT_EQ(chain.child.GetParent(), &chain.parent);
    EXPECT_TRUE(Near3(chain.grandchild.GetWorldPosition(), XMFLOAT3(3.0f, 2.0f, 1.0f), 1e-5f));
}

TEST(Transformation, RotationWritersNormaliseOnlyWhereTheyShould)
{
    Transformation parent;
    Transformation node;
    parent.AddChild(&node);
    // SetRotation stores the quaternion as given, even one of length 2, while the world rotation
    // read back is normalised to (0, 0, 0, 1).
    node.SetRotation(0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_TRUE(Near4(node.GetRotation(), XMFLOAT4(0.0f, 0.0f, 0.0f, 2.0f), 0.0f));
    EXPECT_TRUE(Near4(node.GetWorldRotation(), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), 1e-7f));
    // Rotate normalises the stored result, so even an identity turn brings the length-2 value back
    // to unit length.
    node.Rotate(XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Near4(node.GetRotation(), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), 1e-7f));

    // Two quarter turns about y make a half turn, (0, 1, 0, 0).
    node.Rotate(kQuarterY);
    node.Rotate(kQuarterY);
    EXPECT_TRUE(SameRotation(node.GetRotation(), XMFLOAT4(0.0f, 1.0f, 0.0f, 0.0f), 1e-6f));
}

TEST(Transformation, WorldWritersInvertTheParent)
{
    Transformation parent(XMFLOAT3(1.0f, 2.0f, 3.0f), kQuarterY, XMFLOAT3(2.0f, 4.0f, 1.0f));
    Transformation node;
    parent.AddChild(&node);
    // World writers work through the parent's inverse, so reading the world value back returns
    // what was written despite the parent's offset, turn and non-uniform scale.
    node.SetWorldPosition(XMFLOAT3(5.0f, -1.0f, 2.0f));
    EXPECT_TRUE(Near3(node.GetWorldPosition(), XMFLOAT3(5.0f, -1.0f, 2.0f), 1e-5f));
    node.SetWorldRotation(kQuarterX);
    EXPECT_TRUE(SameRotation(node.GetWorldRotation(), kQuarterX, 1e-6f));
    // A world scale of 1 under the parent's (2, 4, 1) needs a local scale of (1/2, 1/4, 1/1),
    // divided axis by axis.
    node.SetWorldScale(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Near3(node.GetScale(), XMFLOAT3(0.5f, 0.25f, 1.0f), 1e-7f));
    EXPECT_TRUE(Near3(node.GetWorldScale(), XMFLOAT3(1.0f, 1.0f, 1.0f), 1e-7f));
}

TEST(Transformation, DirectlyWrittenMatricesLastUntilTheNextLocalChange)
{
    Transformation node(XMFLOAT3(1.0f, 1.0f, 1.0f));
    Transformation child(XMFLOAT3(0.0f, 1.0f, 0.0f));
    node.AddChild(&child);
    // These basis rows are those of a quarter turn about y: (0, 0, -1), (0, 1, 0) and (1, 0, 0).
    node.SetBillboardBasis(XMMatrixRotationY(XM_PIDIV2));
    // SetBillboardMatrix scales the basis's first row by the size's x (2) and its second row by
    // the size's y (3), keeps the third row, and puts the position in the translation row, which
    // yields the expected matrix.
    node.SetBillboardMatrix(XMFLOAT3(5.0f, 6.0f, 7.0f), XMFLOAT2(2.0f, 3.0f));
    const XMMATRIX expected =
        Rows(XMFLOAT4(0, 0, -2, 0), XMFLOAT4(0, 3, 0, 0), XMFLOAT4(1, 0, 0, 0), XMFLOAT4(5, 6, 7, 1));
    EXPECT_TRUE(NearMatrix(node.GetWorldMatrix(), expected, 1e-6f));
    EXPECT_TRUE(NearMatrix(node.GetWorldMatrix(), expected, 1e-6f)) << "reads keep the written matrix";
    // A directly written matrix marks the children stale; the child's (0, 1, 0) then picks row (0,
    // 3, 0) and adds (5, 6, 7), reaching (5, 9, 7).
    EXPECT_TRUE(child.IsWorldMatrixStale());
    EXPECT_TRUE(Near3(child.GetWorldPosition(), XMFLOAT3(5.0f, 9.0f, 7.0f), 1e-5f));
    EXPECT_TRUE(Near3(node.GetPosition(), XMFLOAT3(1.0f, 1.0f, 1.0f), 0.0f)) << "local values untouched";

    // Any local change drops the written matrix and rebuilds from the local values: position (2,
    // 0, 0) with no turn and unit scale gives a pure translation.
    node.SetPosition(2.0f, 0.0f, 0.0f);
    EXPECT_TRUE(NearMatrix(node.GetWorldMatrix(), XMMatrixTranslation(2.0f, 0.0f, 0.0f), 0.0f));
}

TEST(Transformation, SetPlacementWritesScaledRotationRowsIgnoringTheParent)
{
    Transformation parent(XMFLOAT3(100.0f, 0.0f, 0.0f));
    Transformation node;
    parent.AddChild(&node);
    // SetPlacement writes the world matrix straight from its arguments, so the parent at (100, 0,
    // 0) plays no part: each quarter-turn row is scaled by its own axis of (2, 3, 4), and the
    // position fills the translation row.
    node.SetPlacement(XMFLOAT3(1.0f, 2.0f, 3.0f), kQuarterY, XMFLOAT3(2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(NearMatrix(
        node.GetWorldMatrix(),
        Rows(XMFLOAT4(0, 0, -2, 0), XMFLOAT4(0, 3, 0, 0), XMFLOAT4(4, 0, 0, 0), XMFLOAT4(1, 2, 3, 1)), 1e-6f));
    // After the world matrix is written directly, the cached world rotation is left stale.
    EXPECT_TRUE(node.IsWorldRotationStale());

    // These rows are the quarter turn about y, so the recovered local rotation must equal
    // kQuarterY.
    const XMFLOAT3 rows[3] = {XMFLOAT3(0, 0, -1), XMFLOAT3(0, 1, 0), XMFLOAT3(1, 0, 0)};
    node.SetFromRotationMatrix(XMFLOAT3(0, 0, 0), rows, XMFLOAT3(1, 1, 1));
    EXPECT_TRUE(SameRotation(node.GetRotation(), kQuarterY, 1e-6f));
}

TEST(Transformation, SkyQuadPlacementTurnsByAzimuthAndElevation)
{
    Transformation node;
    // An azimuth of a quarter turn with zero elevation matches a quarter turn about y; the size 2
    // scales x and y and leaves z at 1, as the scale check below shows.
    node.SetPlacementFromAngles(XMFLOAT3(0.0f, 0.0f, 10.0f), XMFLOAT2(XM_PIDIV2, 0.0f), 2.0f, 0.0f);
    EXPECT_TRUE(NearMatrix(
        node.GetWorldMatrix(),
        Rows(XMFLOAT4(0, 0, -2, 0), XMFLOAT4(0, 2, 0, 0), XMFLOAT4(1, 0, 0, 0), XMFLOAT4(0, 0, 10, 1)), 1e-6f));
    EXPECT_TRUE(Near3(node.GetScale(), XMFLOAT3(2.0f, 2.0f, 1.0f), 0.0f));
    EXPECT_TRUE(SameRotation(node.GetRotation(), kQuarterY, 1e-6f));

    // Elevation a quarter turn with azimuth 0 turns about -x: +z goes up to +y.
    node.SetPlacementFromAngles(XMFLOAT3(0.0f, 0.0f, 10.0f), XMFLOAT2(0.0f, XM_PIDIV2), 1.0f, 0.0f);
    XMFLOAT3 forward;
    XMStoreFloat3(&forward, XMVector3TransformNormal(XMVectorSet(0, 0, 1, 0), node.GetWorldMatrix()));
    EXPECT_TRUE(Near3(forward, XMFLOAT3(0.0f, 1.0f, 0.0f), 1e-6f));
}

TEST(Transformation, ACopyTakesThePlacementButNoLinks)
{
    Chain chain;
    // Copy construction takes only the placement: the copy has no parent and no children, and the
    // source keeps its own links.
    Transformation copy(chain.child);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_TRUE(copy.GetChildNodes().empty());
    EXPECT_EQ(chain.grandchild.GetParent(), &chain.child);
    EXPECT_TRUE(chain.parent.HasChild(&chain.child));
    EXPECT_TRUE(Near3(copy.GetPosition(), chain.child.GetPosition(), 0.0f));

    Transformation assigned;
    assigned.AddChild(&chain.grandchild);
    // Assignment copies the placement but keeps the target's own children; assigned is a root, so
    // its world position equals the copied local (1, 2, 3) exactly.
    assigned = chain.parent;
    EXPECT_TRUE(assigned.HasChild(&chain.grandchild)) << "assignment keeps the target's own links";
    EXPECT_TRUE(Near3(assigned.GetWorldPosition(), XMFLOAT3(1.0f, 2.0f, 3.0f), 0.0f));
}

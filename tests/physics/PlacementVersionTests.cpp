// The placement version: every way of moving, turning or resizing a scene node advances it, and
// reading world values (which refreshes stale caches) does not.
#include "physics/SphereCollider.h"
#include "scene/PlacementVersion.h"
#include "scene/Transformation.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
// A unit quaternion (0, sin 45°, 0, cos 45°), that is, a quarter turn about y; the rotation
// writers and the parent in the second test use it.
const XMFLOAT4 kVersionQuarterY(0.0f, 0.70710678f, 0.0f, 0.70710678f);

// One way of changing a placement: write receives the node under test and the second node, which
// starts as its parent.
struct Writer
{
    std::string name;
    std::function<void(Transformation& node, Transformation& other)> write;
};

// Reads every world value of the node, so that no cache is left stale.
void ReadAll(Transformation& node)
{
    // The results are thrown away; only the refreshing of each cache matters.
    node.GetWorldPosition();
    node.GetWorldRotation();
    node.GetWorldScale();
    node.GetWorldMatrix();
    node.GetInverseWorldMatrix();
}
}   // namespace

TEST(PlacementVersionTest, EveryWriterAdvancesIt)
{
    // The rows of the identity rotation, captured by reference in the SetFromRotationMatrix
    // writer, so they must outlive the loop.
    const XMFLOAT3 rows[3] = {XMFLOAT3(1.0f, 0.0f, 0.0f), XMFLOAT3(0.0f, 1.0f, 0.0f), XMFLOAT3(0.0f, 0.0f, 1.0f)};
    // The writers run in this order on the same two nodes, and each starts from the state the ones
    // before it left. DetachFromParent needs the node still under parent, and RemoveChild needs
    // the AddChild before it. Each advance is measured separately.
    const std::vector<Writer> writers = {
        {"SetPosition", [](Transformation& n, Transformation&) { n.SetPosition(1.0f, 2.0f, 3.0f); }},
        {"Translate", [](Transformation& n, Transformation&) { n.Translate(XMFLOAT3(0.5f, 0.0f, 0.0f)); }},
        {"SetRotation", [](Transformation& n, Transformation&) { n.SetRotation(kVersionQuarterY); }},
        {"Rotate", [](Transformation& n, Transformation&) { n.Rotate(kVersionQuarterY); }},
        {"SetScale", [](Transformation& n, Transformation&) { n.SetScale(2.0f); }},
        {"ScaleBy", [](Transformation& n, Transformation&) { n.ScaleBy(0.5f); }},
        {"SetWorldPosition",
         [](Transformation& n, Transformation&) { n.SetWorldPosition(XMFLOAT3(4.0f, 0.0f, 0.0f)); }},
        {"SetWorldRotation", [](Transformation& n, Transformation&) { n.SetWorldRotation(kVersionQuarterY); }},
        {"SetWorldScale", [](Transformation& n, Transformation&) { n.SetWorldScale(3.0f); }},
        // The node starts under the other one.
        {"DetachFromParent", [](Transformation& n, Transformation&) { n.DetachFromParent(); }},
        {"AddChild", [](Transformation& n, Transformation& o) { o.AddChild(&n); }},
        {"RemoveChild", [](Transformation& n, Transformation& o) { o.RemoveChild(&n); }},
        {"AddChildKeepWorld", [](Transformation& n, Transformation& o) { o.AddChildKeepWorld(&n); }},
        {"assignment", [](Transformation& n, Transformation& o) { n = o; }},
        {"SetPlacement", [](Transformation& n, Transformation&)
         { n.SetPlacement(XMFLOAT3(1.0f, 1.0f, 1.0f), kVersionQuarterY, XMFLOAT3(1.0f, 2.0f, 1.0f)); }},
        {"SetFromRotationMatrix", [&rows](Transformation& n, Transformation&)
         { n.SetFromRotationMatrix(XMFLOAT3(0.0f, 1.0f, 0.0f), rows, XMFLOAT3(1.0f, 1.0f, 1.0f)); }},
        {"SetPlacementFromAngles", [](Transformation& n, Transformation&)
         { n.SetPlacementFromAngles(XMFLOAT3(0.0f, 0.0f, 5.0f), XMFLOAT2(0.3f, 0.2f), 2.0f, 0.1f); }},
        {"SetBillboardMatrix", [](Transformation& n, Transformation&)
         { n.SetBillboardMatrix(XMFLOAT3(2.0f, 0.0f, 0.0f), XMFLOAT2(1.0f, 1.0f)); }},
        // Recomputing a fresh matrix from the local values replaces one written directly.
        {"UpdateWorldMatrix on a fresh cache", [](Transformation& n, Transformation&) { n.UpdateWorldMatrix(); }},
        {"the parent moved", [](Transformation&, Transformation& o) { o.Translate(XMFLOAT3(0.0f, 1.0f, 0.0f)); }},
    };
    Transformation parent(XMFLOAT3(0.0f, 1.0f, 0.0f));
    Transformation node(XMFLOAT3(1.0f, 0.0f, 0.0f));
    parent.AddChild(&node);
    for (const Writer& writer : writers)
    {
        SCOPED_TRACE(writer.name);
        // "the parent moved" needs the node under it; the writers before it leave it so.
        if (writer.name == "the parent moved" && node.GetParent() != &parent)
            parent.AddChild(&node);
        // Refreshing every cache first means the UpdateWorldMatrix writer really meets a fresh
        // cache, and no writer starts from a stale one.
        ReadAll(parent);
        ReadAll(node);
        // The counter is read through a static call and checked only for having grown, so a writer
        // may advance it any number of times.
        const uint64_t before = PlacementVersion::Current();
        writer.write(node, parent);
        EXPECT_GT(PlacementVersion::Current(), before);
    }
}

TEST(PlacementVersionTest, ReadingWorldValuesLeavesItAlone)
{
    // The parent sits at (0, 1, 0), turned a quarter about y, with scale 2, so every world value
    // of the node depends on it.
    Transformation parent(XMFLOAT3(0.0f, 1.0f, 0.0f), kVersionQuarterY, 2.0f);
    Transformation node(XMFLOAT3(1.0f, 0.0f, 0.0f));
    parent.AddChild(&node);
    // Moving the parent leaves the node's cached world matrix and rotation out of date, which the
    // next two asserts require before any reading.
    parent.Translate(XMFLOAT3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(node.IsWorldMatrixStale());
    ASSERT_TRUE(node.IsWorldRotationStale());
    const uint64_t before = PlacementVersion::Current();
    ReadAll(node);
    ReadAll(parent);
    // Traced: (1, 0, 0) scaled by 2 is (2, 0, 0); the quarter turn takes it to (0, 0, -2); adding
    // the parent's moved position (1, 1, 0) gives (1, 1, -2).
    EXPECT_EQ(PlacementVersion::Current(), before);
    // The node under the parent: (1, 0, 0) scaled by 2, turned a quarter about y, then moved to (1, 1, 0).
    EXPECT_TRUE(Near3(node.GetWorldPosition(), XMFLOAT3(1.0f, 1.0f, -2.0f), 1e-5f));
}

TEST(PlacementVersionTest, SweptCollidersAdvanceItWhenTheirPathChanges)
{
    TestObject owner(XMFLOAT3(0.0f, 0.0f, 0.0f));
    // Radius 0.5 with the second argument false; the first FixedUpdate shows that this collider
    // records no path.
    SphereCollider* sphere = owner.Add<SphereCollider>(0.5f, false);
    uint64_t before = PlacementVersion::Current();
    sphere->FixedUpdate();
    EXPECT_EQ(PlacementVersion::Current(), before) << "no path without the sweep flag";
    // Switching the sweep on counts as a change of path by itself, before any step.
    sphere->ToggleSweep();
    EXPECT_GT(PlacementVersion::Current(), before);
    before = PlacementVersion::Current();
    // The owner has not moved, yet with the sweep on a fixed step still advances the version.
    sphere->FixedUpdate();
    EXPECT_GT(PlacementVersion::Current(), before) << "the recorded positions moved on";
}

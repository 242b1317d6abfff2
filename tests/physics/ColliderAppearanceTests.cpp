// The debug appearance of the solid colliders: a red wireframe under the collider's node that takes
// the collider's placement and size, hidden unless appearances are switched on, refreshed by the
// appearance key and destroyed with its collider.
#include "core/Application.h"
#include "core/InputManager.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/SphereGeometry.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "scene/Renderable.h"
#include "tests/physics/PhysicsTestEnvironment.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

using namespace DirectX;

namespace
{
// One parameter per solid collider type: how to add it to a TestObject, how to resize it, the
// geometry type its appearance must use, and the exact scale expected on the collider's node
// before and after the resize.
struct ShapeCase
{
    std::string name;
    // Returns the collider it adds to the given owner; every test reads the appearance through
    // this pointer.
    std::function<ICollideable*(TestObject&)> make;
    // Resizes the collider through its size setter.
    std::function<void(ICollideable*)> resize;
    // Compared with typeid of the appearance's geometry, so it names the exact type expected.
    // typeid yields an object that lives for the whole program, so copies of the case keep a valid
    // reference.
    const std::type_info& geometry;
    // The collider node's scale right after make. For the capsule built with (0.7, 0.5), the
    // expected y of 0.85 equals half of 0.7 plus 0.5.
    XMFLOAT3 localScale;
    // Node scale after resize. For the capsule resized with (2.0, 0.25), the expected y of 1.25
    // equals half of 2.0 plus 0.25.
    XMFLOAT3 resizedScale;
};

// gtest calls this to print a parameter in failure messages, so a case is shown by its name and
// not by the bytes of a struct holding std::function members.
void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The capsule's appearance is expected to use CubeGeometry, like the box.
std::vector<ShapeCase> Shapes()
{
    return {
        {"Sphere", [](TestObject& o) { return o.Add<SphereCollider>(0.5f, true); },
         [](ICollideable* c) { static_cast<SphereCollider*>(c)->SetRadius(0.8f); }, typeid(SphereGeometry),
         XMFLOAT3(0.5f, 0.5f, 0.5f), XMFLOAT3(0.8f, 0.8f, 0.8f)},
        {"Box", [](TestObject& o) { return o.Add<OBBCollider>(XMFLOAT3(0.5f, 0.25f, 1.0f), true); },
         [](ICollideable* c) { static_cast<OBBCollider*>(c)->SetHalfExtents(XMFLOAT3(2.0f, 1.0f, 0.5f)); },
         typeid(CubeGeometry), XMFLOAT3(0.5f, 0.25f, 1.0f), XMFLOAT3(2.0f, 1.0f, 0.5f)},
        {"Capsule", [](TestObject& o) { return o.Add<CapsuleCollider>(0.7f, 0.5f); },
         [](ICollideable* c) { static_cast<CapsuleCollider*>(c)->SetSize(2.0f, 0.25f); }, typeid(CubeGeometry),
         XMFLOAT3(0.5f, 0.85f, 0.5f), XMFLOAT3(0.25f, 1.25f, 0.25f)},
    };
}

// TearDown resets the static ShowColliderAppearances flag, because several cases switch it on and
// it would otherwise carry into later tests.
class ColliderAppearance : public ::testing::TestWithParam<ShapeCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(PhysicsApplicationReady()); }
    void TearDown() override { ICollideable::ShowColliderAppearances = false; }
};

// XMVector3TransformCoord treats the point as having w = 1, so the matrix's translation applies as
// well as its rotation and scale.
XMFLOAT3 TransformPoint(FXMMATRIX m, const XMFLOAT3& p)
{
    XMFLOAT3 result;
    XMStoreFloat3(&result, XMVector3TransformCoord(XMLoadFloat3(&p), m));
    return result;
}

// The appearance's geometry spans -1 to 1: its corners must land where the collider's node puts them.
void ExpectSamePlacement(Renderable* appearance, ICollideable* collider)
{
    const XMMATRIX shown = appearance->GetWorldMatrix();
    const XMMATRIX node = collider->GetWorldMatrix();
    EXPECT_TRUE(NearMatrix(shown, node, 1e-5f));
    // The origin checks translation alone. The three corners also check rotation and scale along
    // each axis.
    for (const XMFLOAT3& corner : {XMFLOAT3(1, 1, 1), XMFLOAT3(-1, 1, -1), XMFLOAT3(1, -1, 1), XMFLOAT3(0, 0, 0)})
        EXPECT_TRUE(Near3(TransformPoint(shown, corner), TransformPoint(node, corner), 1e-5f));
}
}   // namespace

TEST_P(ColliderAppearance, IsAHiddenRedWireframeOfTheSharedMaterialUnderTheColliderNode)
{
    const ShapeCase& c = GetParam();
    TestObject owner(XMFLOAT3(1.0f, 2.0f, 3.0f));
    ICollideable* collider = c.make(owner);
    Renderable* appearance = collider->GetAppearance();
    ASSERT_NE(appearance, nullptr);

    // The appearance's parent is the collider itself, seen as a Transformation node, so the
    // collider's node places it.
    EXPECT_EQ(appearance->GetParent(), static_cast<Transformation*>(collider));
    ASSERT_NE(appearance->GetGeometry(), nullptr);
    EXPECT_EQ(typeid(*appearance->GetGeometry()), c.geometry);
    // The material is looked up by name, and the next check requires that the appearance holds
    // this same shared instance.
    Material* material = MaterialManager::Instance()->Get(L"ColliderAppereance");
    EXPECT_EQ(appearance->GetMaterial(), material);
    // A tolerance of 0 demands an exactly opaque pure red.
    EXPECT_TRUE(Near4(material->GetColor(), XMFLOAT4(1.0f, 0.0f, 0.0f, 1.0f), 0.0f));
    EXPECT_EQ(material->GetTextures(Material::PixelStage),
              MaterialManager::Instance()->Get(L"WhiteBaseMaterial")->GetTextures(Material::PixelStage));
    EXPECT_TRUE(appearance->IsWireframe());
    EXPECT_FALSE(appearance->IsVisible());
    EXPECT_EQ(appearance->GetBufferContainer(), BufferContainerManager::Instance()->Get(L"GOBuf"));
    EXPECT_EQ(appearance->GetRenderPassNames(), std::vector<std::wstring>{L"DefaultRenderPass"});
    EXPECT_TRUE(Near3(appearance->GetScale(), XMFLOAT3(1.0f, 1.0f, 1.0f), 0.0f)) << "the node carries the size";
    // The exact local scale is checked on the collider node, not on the appearance.
    EXPECT_TRUE(Near3(collider->GetScale(), c.localScale, 0.0f));
}

TEST_P(ColliderAppearance, FollowsTheColliderNodeWhereverTheOwnerGoes)
{
    const ShapeCase& c = GetParam();
    // (0, sin 0.3, 0, cos 0.3) is a unit quaternion turning 0.6 radians about y.
    TestObject owner(XMFLOAT3(-4.0f, 0.5f, 7.0f), XMFLOAT4(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)));
    ICollideable* collider = c.make(owner);
    Renderable* appearance = collider->GetAppearance();
    ASSERT_NE(appearance, nullptr);
    ExpectSamePlacement(appearance, collider);

    // Moved, turned and scaled through the owner: the appearance is where the collider is, at its
    // world size.
    owner.SetPosition(10.0f, -2.0f, 0.25f);
    // The axis (0.6, 0.8, 0) has unit length, so this is a unit quaternion turning 0.8 radians
    // about that axis.
    owner.SetRotation(XMFLOAT4(std::sin(0.4f) * 0.6f, std::sin(0.4f) * 0.8f, 0.0f, std::cos(0.4f)));
    owner.SetScale(2.0f, 1.0f, 3.0f);
    ExpectSamePlacement(appearance, collider);
    const XMFLOAT3& worldScale = appearance->GetWorldScale();
    EXPECT_TRUE(Near3(worldScale, collider->GetWorldScale(), 1e-5f));
    // World x scale is the owner's 2 times the node's local x. For the box that gives 2 × 0.5 =
    // 1.0. For z it is 3 × local z.
    EXPECT_NEAR(worldScale.x, 2.0f * c.localScale.x, 1e-5f);
    EXPECT_NEAR(worldScale.z, 3.0f * c.localScale.z, 1e-5f);
    // The collider node adds no translation of its own, so the centre is the owner's new position.
    const XMFLOAT3 centre = appearance->GetWorldPosition();
    EXPECT_TRUE(Near3(centre, XMFLOAT3(10.0f, -2.0f, 0.25f), 1e-5f));

    // A size setter builds a new appearance at the new size; the old one goes.
    c.resize(collider);
    Renderable* resized = collider->GetAppearance();
    ASSERT_NE(resized, nullptr);
    EXPECT_NE(resized, appearance);
    EXPECT_TRUE(appearance->IsDestroyed());
    EXPECT_EQ(appearance->GetParent(), nullptr);
    EXPECT_TRUE(Near3(collider->GetScale(), c.resizedScale, 0.0f));
    ExpectSamePlacement(resized, collider);
    // The owner's y scale is 1, so the new appearance's world y scale is just the resized local y.
    EXPECT_NEAR(resized->GetWorldScale().y, c.resizedScale.y, 1e-5f);
}

TEST_P(ColliderAppearance, TheKeyShowsItOnlyWhileAppearancesAreSwitchedOn)
{
    const ShapeCase& c = GetParam();
    InputManager* input = Application::GetInputManager();
    ASSERT_NE(input, nullptr);
    // The owner is held in a unique_ptr so that reset can destroy it, and with it the collider,
    // partway through the test.
    auto owner = std::make_unique<TestObject>(XMFLOAT3(0.0f, 0.0f, 0.0f));
    ICollideable* collider = c.make(*owner);
    Renderable* appearance = collider->GetAppearance();

    input->OnKeyDown(kShowHideKeyForTests);
    input->OnKeyUp(kShowHideKeyForTests);
    EXPECT_FALSE(appearance->IsVisible()) << "the key never shows an appearance while they are switched off";

    ICollideable::ShowColliderAppearances = true;
    EXPECT_FALSE(appearance->IsVisible()) << "the flag is read at the key press";
    input->OnKeyDown(kShowHideKeyForTests);
    input->OnKeyUp(kShowHideKeyForTests);
    // Together with the presses before it, this shows that after a press the appearance's
    // visibility matches the flag as read at that press.
    EXPECT_TRUE(appearance->IsVisible());

    ICollideable::ShowColliderAppearances = false;
    input->OnKeyDown(kShowHideKeyForTests);
    input->OnKeyUp(kShowHideKeyForTests);
    // With the flag off, the key hides an appearance that was shown.
    EXPECT_FALSE(appearance->IsVisible());

    // The collider destroys its appearance and unbinds the key: a press afterwards reaches nothing.
    owner.reset();
    EXPECT_TRUE(appearance->IsDestroyed());
    EXPECT_EQ(appearance->GetParent(), nullptr);
    // With the flag on, a press would show a live appearance. It stays hidden here, which shows
    // the key no longer reaches it.
    ICollideable::ShowColliderAppearances = true;
    input->OnKeyDown(kShowHideKeyForTests);
    input->OnKeyUp(kShowHideKeyForTests);
    EXPECT_FALSE(appearance->IsVisible());
}

// The name generator uses each case's name, so tests appear as
// Shapes/ColliderAppearance.<Test>/Sphere and so on. The names must stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(Shapes, ColliderAppearance, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// This test does not use the fixture, so it resets ShowColliderAppearances by hand after switching
// it on.
TEST(ColliderAppearanceOfTheSlab, TheSlabBuildsNone)
{
    TestObject owner(XMFLOAT3(0.0f, 0.0f, 0.0f));
    BinaryCollider* slab = owner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(slab->GetAppearance(), nullptr);
    ICollideable::ShowColliderAppearances = true;
    slab->RefreshAppearance();
    ICollideable::ShowColliderAppearances = false;
    EXPECT_EQ(slab->GetAppearance(), nullptr);
}

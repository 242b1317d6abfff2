// The floor as the scene's terrain: where it stands, how it registers with the game-object manager,
// how far its slab reaches, and a ball dropped onto it through the application's own main loop.
#include "core/Application.h"
#include "core/Random.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/QuadGeometry.h"
#include "physics/BinaryCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/Renderable.h"
#include "tests/physics/PhysicsTestEnvironment.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "world/TerrainFloor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace DirectX;

namespace
{
const XMFLOAT4 kFloorColor(0.1f, 0.1f, 0.1f, 1.0f);

// Floors built by a test are deleted by it, as the frame worker would at the end of a frame.
void DeleteFloor(TerrainFloor* floor)
{
    for (std::vector<Renderable*>* list : {&Renderable::GetNewRenderables(), &Renderable::GetRegistry()})
        list->erase(std::remove(list->begin(), list->end(), floor), list->end());
    delete floor;
}

class TerrainFloorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = LoadEmptyScene();
        ASSERT_NE(manager, nullptr) << "the application and its empty scene came up";
        material = MaterialManager::Instance()->Get(L"TerrainTestMaterial");
        Random::SeedWith("General", 1234);
    }

    void TearDown() override { EXPECT_EQ(manager ? manager->GetTerrain() : nullptr, nullptr); }

    GameObjectManager* manager = nullptr;
    Material* material = nullptr;
};

XMFLOAT3 FloorTransformPoint(FXMMATRIX m, float x, float y, float z)
{
    XMFLOAT3 p;
    XMStoreFloat3(&p, XMVector3TransformCoord(XMVectorSet(x, y, z, 1.0f), m));
    return p;
}
}   // namespace

TEST_F(TerrainFloorTest, TheFloorIsAnUpwardQuadOf2000UnitsWithItsSlabAtTheHeight)
{
    TerrainFloor* floor = new TerrainFloor(2.5f, material, kFloorColor);

    EXPECT_EQ(manager->GetTerrain(), floor);
    EXPECT_TRUE(floor->HasTag(L"floor"));
    EXPECT_TRUE(Near4(material->GetColor(), kFloorColor, 0.0f)) << "the shared material takes the colour";
    EXPECT_NE(dynamic_cast<QuadGeometry*>(floor->GetGeometry()), nullptr);
    EXPECT_EQ(floor->GetBufferContainer(), BufferContainerManager::Instance()->Get(L"GOBuf"));
    EXPECT_EQ(floor->GetRenderPassNames(), std::vector<std::wstring>{L"DefaultRenderPass"});

    // The quad's corners at -1 and 1 in its x-y plane land on the floor's square; its -z normal
    // turns up.
    const XMMATRIX world = floor->GetWorldMatrix();
    EXPECT_TRUE(Near3(FloorTransformPoint(world, -1.0f, -1.0f, 0.0f), XMFLOAT3(-1000.0f, 2.5f, -1000.0f), 0.05f));
    EXPECT_TRUE(Near3(FloorTransformPoint(world, 1.0f, 1.0f, 0.0f), XMFLOAT3(1000.0f, 2.5f, 1000.0f), 0.05f));
    XMFLOAT3 normal;
    XMStoreFloat3(&normal, XMVector3Normalize(XMVector3TransformNormal(XMVectorSet(0.0f, 0.0f, -1.0f, 0.0f), world)));
    EXPECT_TRUE(Near3(normal, XMFLOAT3(0.0f, 1.0f, 0.0f), 1e-6f));

    auto* slab = dynamic_cast<BinaryCollider*>(floor->GetCollider());
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(floor->GetComponent<BinaryCollider>(), slab) << "a component of the floor";
    EXPECT_TRUE(Near3(slab->GetNormal(), XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f));
    EXPECT_EQ(slab->GetHeight(), 2.5f);
    EXPECT_EQ(slab->GetStrategy(), CR_Static);
    EXPECT_FALSE(slab->IsRegistered());
    EXPECT_EQ(CollisionSystem::GetTerrainCollider(manager), slab);

    // The height is the same everywhere, far outside the quad too.
    for (const XMFLOAT2& at :
         {XMFLOAT2(0.0f, 0.0f), XMFLOAT2(-999.0f, 999.0f), XMFLOAT2(5000.0f, -7000.0f), XMFLOAT2(1e7f, 1e7f)})
        EXPECT_EQ(floor->GetHeight(at.x, at.y), 2.5f);

    DeleteFloor(floor);
    EXPECT_EQ(manager->GetTerrain(), nullptr);
    EXPECT_EQ(CollisionSystem::GetTerrainCollider(manager), nullptr);
}

TEST_F(TerrainFloorTest, TheLastFloorBuiltIsTheTerrainUntilItIsDeleted)
{
    TerrainFloor* first = new TerrainFloor(0.0f, material, kFloorColor);
    TerrainFloor* second = new TerrainFloor(-3.0f, material, kFloorColor);
    EXPECT_EQ(manager->GetTerrain(), second);
    EXPECT_EQ(CollisionSystem::GetTerrainCollider(manager), second->GetCollider());

    DeleteFloor(first);
    EXPECT_EQ(manager->GetTerrain(), second) << "the replaced floor leaves the slot alone";

    TerrainFloor* third = new TerrainFloor(1.0f, material, kFloorColor);
    EXPECT_EQ(manager->GetTerrain(), third);
    DeleteFloor(third);
    EXPECT_EQ(manager->GetTerrain(), nullptr) << "the current floor clears the slot";
    EXPECT_EQ(CollisionSystem::GetTerrainCollider(nullptr), nullptr);
    DeleteFloor(second);
    EXPECT_EQ(manager->GetTerrain(), nullptr);
}

TEST_F(TerrainFloorTest, TheStepMeetsTheFloorOnlyWhileItIsTheTerrain)
{
    TerrainFloor* floor = new TerrainFloor(0.0f, material, kFloorColor);
    TestObject ball(XMFLOAT3(4.0f, 0.4f, -6.0f));
    ball.Add<SphereCollider>(0.5f, true);
    CollisionSystem::MergePending();

    CollisionSystem::Step(CollisionSystem::GetTerrainCollider(manager));
    ASSERT_EQ(ball.calls.size(), 1u);
    EXPECT_EQ(ball.calls[0].other, floor->GetCollider());
    EXPECT_NEAR(ball.calls[0].info.depth, 0.1f, 1e-3f);
    EXPECT_TRUE(Near3(ball.calls[0].info.normal, XMFLOAT3(0.0f, 1.0f, 0.0f), 1e-3f));

    DeleteFloor(floor);
    ball.calls.clear();
    CollisionSystem::Step(CollisionSystem::GetTerrainCollider(manager));
    EXPECT_TRUE(ball.calls.empty()) << "without a terrain the step has no floor to test";
}

TEST_F(TerrainFloorTest, BeyondAThousandUnitsTheFloorHasNoGroundThoughItAnswersItsHeight)
{
    TerrainFloor* floor = new TerrainFloor(0.0f, material, kFloorColor);
    ICollideable* slab = floor->GetCollider();
    struct Spot
    {
        XMFLOAT3 position;
        bool meets;
    };
    // A ball of radius 0.5 sunk 0.1 into the floor plane, inside and outside the slab's extent.
    const Spot spots[] = {
        {{0.0f, 0.4f, 0.0f}, true},      {{999.0f, 0.4f, 0.0f}, true},      {{0.0f, 0.4f, -999.0f}, true},
        {{1000.6f, 0.4f, 0.0f}, false},  {{-1000.6f, 0.4f, 0.0f}, false},   {{0.0f, 0.4f, 1000.6f}, false},
        {{0.0f, 0.4f, -1000.6f}, false}, {{1500.0f, 0.4f, 1500.0f}, false},
    };
    for (const Spot& spot : spots)
    {
        SCOPED_TRACE("ball at x " + std::to_string(spot.position.x) + ", z " + std::to_string(spot.position.z));
        TestObject owner(spot.position);
        ICollideable* ball = owner.Add<SphereCollider>(0.5f, false);
        CollisionInfo info;
        EXPECT_EQ(CollisionSystem::Intersect(ball, slab, info), spot.meets);
        EXPECT_EQ(CollisionSystem::IntersectBySupport(ball, slab, info), spot.meets) << "the general path agrees";
        EXPECT_EQ(floor->GetHeight(spot.position.x, spot.position.z), 0.0f);
    }
    DeleteFloor(floor);
}

namespace
{
// Counts the fixed steps of its owner and ends the main loop after the given number.
class StopAfterFixedSteps : public Component<GameObject>
{
public:
    StopAfterFixedSteps(ComponentOwner<GameObject>* owner, int steps, float* lowest)
        : Component<GameObject>(owner), steps(steps), lowest(lowest)
    {
    }
    void FixedUpdate() override
    {
        ++taken;
        *lowest = std::min(*lowest, GetOwner()->GetWorldPosition().y);
    }
    void Update() override
    {
        if (taken >= steps)
            Application::Instance()->Quit();
    }

private:
    int steps;
    int taken = 0;
    float* lowest;
};
}   // namespace

// The application's fixed steps test the scene's terrain: a ball dropped over the floor comes to
// rest on it at its radius, in the main loop as the game runs it.
TEST_F(TerrainFloorTest, ABallDroppedInTheMainLoopComesToRestOnTheFloorAtItsRadius)
{
    manager->AddObject<TerrainFloor>(0.0f, material, kFloorColor);
    GameObject* ball = manager->AddObject<GameObject>(Transformation(XMFLOAT3(3.0f, 1.5f, -4.0f)));
    SphereCollider* sphere = ball->AddComponent<SphereCollider>(0.5f, true);
    RigidBody* body = ball->AddComponent<RigidBody>(sphere, 1.0f);
    body->gravity = true;
    sphere->SetCollisionResolvingStrategy();
    float lowest = 10.0f;
    ball->AddComponent<StopAfterFixedSteps>(600, &lowest);

    Application::Instance()->Run();

    const XMFLOAT3 position = ball->GetWorldPosition();
    EXPECT_NEAR(position.y, 0.5f, 0.02f);
    EXPECT_GT(lowest, 0.3f) << "it never sank through";
    EXPECT_NEAR(position.x, 3.0f, 1e-3f);
    EXPECT_NEAR(position.z, -4.0f, 1e-3f);
    const XMFLOAT3& v = body->GetVelocity();
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f);

    // What the frame worker does with destroyed objects: the floor leaves the terrain slot as it goes.
    std::vector<GameObject*>& objects = manager->GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    for (GameObject* object : objects)
    {
        for (std::vector<Renderable*>* list : {&Renderable::GetNewRenderables(), &Renderable::GetRegistry()})
            list->erase(std::remove(list->begin(), list->end(), object), list->end());
        delete object;
    }
    objects.clear();
}

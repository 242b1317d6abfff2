// The manager's seven operations: camera first, then every object in list order, each object
// forwarding to its components in order; pending objects wait; Reset skips the camera.
#include "scene/Camera.h"
#include "scene/CameraComponent.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"

#include "SceneTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DirectX;

namespace
{
using ManagerCallLog = std::vector<std::string>;

// Appends "<name>.<Operation>" to a shared log for each of the seven callbacks, so the order of
// entries across several components shows the order in which the manager forwarded a call. The log
// is only pointed to and must outlive the component.
class RecordingComponent : public Component<GameObject>
{
public:
    RecordingComponent(ComponentOwner<GameObject>* owner, ManagerCallLog* log, std::string name)
        : Component<GameObject>(owner), log(log), name(std::move(name))
    {
    }
    void Start() override { log->push_back(name + ".Start"); }
    void PreRender() override { log->push_back(name + ".PreRender"); }
    void PostRender() override { log->push_back(name + ".PostRender"); }
    void Update() override { log->push_back(name + ".Update"); }
    void FixedUpdate() override { log->push_back(name + ".FixedUpdate"); }
    void End() override { log->push_back(name + ".End"); }
    void Reset() override { log->push_back(name + ".Reset"); }

private:
    ManagerCallLog* log;
    std::string name;
};

// Logs the same seven callbacks with the fixed prefix "camera", so the camera's entries can be
// told apart from those of the objects' components in one shared log.
class RecordingCameraComponent : public CameraComponent
{
public:
    RecordingCameraComponent(ComponentOwner<Camera>* owner, ManagerCallLog* log) : CameraComponent(owner), log(log) {}
    void Start() override { log->push_back("camera.Start"); }
    void PreRender() override { log->push_back("camera.PreRender"); }
    void PostRender() override { log->push_back("camera.PostRender"); }
    void Update() override { log->push_back("camera.Update"); }
    void FixedUpdate() override { log->push_back("camera.FixedUpdate"); }
    void End() override { log->push_back("camera.End"); }
    void Reset() override { log->push_back("camera.Reset"); }

private:
    ManagerCallLog* log;
};

// One parameter per operation: name is both the suffix expected in the log and the generated test
// name, and reachesCamera is false only for Reset.
struct OperationCase
{
    const char* name;
    // Invoked as (manager.*operation)(), so the manager is called through the IGameFunctions
    // member it overrides.
    void (IGameFunctions::*operation)();
    bool reachesCamera;
};

class ManagerForwarding : public ::testing::TestWithParam<OperationCase>
{
protected:
    // A fatal failure here makes googletest skip the test body, so no case runs without the scene
    // application.
    void SetUp() override { ASSERT_TRUE(StartSceneTestApplication(64, 48)); }
};

TEST_P(ManagerForwarding, CameraFirstThenObjectsAndTheirComponentsInOrder)
{
    const OperationCase& c = GetParam();
    ManagerCallLog log;
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    camera.AddComponent<RecordingCameraComponent>(&log);
    // The manager gets no camera until SetMainCamera, which then serves every later operation in
    // the test.
    GameObjectManager manager(nullptr);
    manager.SetMainCamera(&camera);

    GameObject* first = manager.AddObject<GameObject>();
    GameObject* second = manager.AddObject<GameObject>();
    first->AddComponent<RecordingComponent>(&log, "first.a");
    first->AddComponent<RecordingComponent>(&log, "first.b");
    second->AddComponent<RecordingComponent>(&log, "second.a");
    // Objects join the list at the end of the frame; until then the manager passes nothing to them.
    (manager.*c.operation)();
    // Snapshot of what the first call logged while both objects were still pending; it is checked
    // against a camera-only list after the joined call has been checked.
    const ManagerCallLog beforeJoining = log;
    log.clear();
    JoinPendingObjects(manager);

    (manager.*c.operation)();
    // For Update the expected log is {"camera.Update", "first.a.Update", "first.b.Update",
    // "second.a.Update"}; for Reset the camera entry is left out.
    const std::string op = std::string(".") + c.name;
    ManagerCallLog expected;
    if (c.reachesCamera)
        expected.push_back("camera" + op);
    ManagerCallLog objectsOnly{"first.a" + op, "first.b" + op, "second.a" + op};
    expected.insert(expected.end(), objectsOnly.begin(), objectsOnly.end());
    EXPECT_EQ(log, expected);

    ManagerCallLog cameraOnly;
    if (c.reachesCamera)
        cameraOnly.push_back("camera" + op);
    // Proves the pending objects received nothing even though the camera had already been called.
    EXPECT_EQ(beforeJoining, cameraOnly);
}

// The name generator returns each case's name, so the instances are reported as, for example,
// SevenOperations/ManagerForwarding.CameraFirstThenObjectsAndTheirComponentsInOrder/Update.
INSTANTIATE_TEST_SUITE_P(SevenOperations, ManagerForwarding,
                         ::testing::Values(OperationCase{"Start", &IGameFunctions::Start, true},
                                           OperationCase{"PreRender", &IGameFunctions::PreRender, true},
                                           OperationCase{"PostRender", &IGameFunctions::PostRender, true},
                                           OperationCase{"Update", &IGameFunctions::Update, true},
                                           OperationCase{"FixedUpdate", &IGameFunctions::FixedUpdate, true},
                                           OperationCase{"End", &IGameFunctions::End, true},
                                           OperationCase{"Reset", &IGameFunctions::Reset, false}),
                         [](const ::testing::TestParamInfo<OperationCase>& info)
                         { return std::string(info.param.name); });

TEST(GameObjectManager, StartSetsCurrentCameraAndStartedFlag)
{
    ASSERT_TRUE(StartSceneTestApplication(64, 48));
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    GameObjectManager manager(nullptr);
    manager.SetMainCamera(&camera);
    // Setting the main camera alone does not make it current; only Start does.
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
    EXPECT_FALSE(manager.IsStarted());
    manager.Start();
    EXPECT_EQ(manager.GetCurrentCamera(), &camera);
    EXPECT_TRUE(manager.IsStarted());
}

// A component that creates an object during Update: the new object waits in the pending list.
class Spawner : public Component<GameObject>
{
public:
    Spawner(ComponentOwner<GameObject>* owner, GameObjectManager* manager, ManagerCallLog* log)
        : Component<GameObject>(owner), manager(manager), log(log)
    {
    }
    void Update() override
    {
        GameObject* spawned = manager->AddObject<GameObject>();
        spawned->AddComponent<RecordingComponent>(log, "spawned");
    }

private:
    GameObjectManager* manager;
    ManagerCallLog* log;
};

// The Spawner adds an object during Update. The log stays empty because that object is still
// pending during the same pass, and the object list keeps only the creator.
TEST(GameObjectManager, ObjectCreatedDuringUpdateGetsNoCallOfThatPass)
{
    ASSERT_TRUE(StartSceneTestApplication(64, 48));
    ManagerCallLog log;
    GameObjectManager manager(nullptr);
    GameObject* creator = manager.AddObject<GameObject>();
    creator->AddComponent<Spawner>(&manager, &log);
    JoinPendingObjects(manager);

    manager.Update();
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(manager.GetPendingObjects().size(), 1u);
    EXPECT_EQ(manager.GetObjects().size(), 1u);
}

// ClearTerrain empties the slot only when it is given the terrain that fills it; a different
// terrain leaves the slot as it is.
TEST(GameObjectManager, TerrainSlotIsClearedOnlyByTheTerrainThatHoldsIt)
{
    GameObjectManager manager(nullptr);
    ITerrain* floor = reinterpret_cast<ITerrain*>(0x10);
    ITerrain* other = reinterpret_cast<ITerrain*>(0x20);
    manager.SetTerrain(floor);
    manager.ClearTerrain(other);
    EXPECT_EQ(manager.GetTerrain(), floor);
    manager.ClearTerrain(floor);
    EXPECT_EQ(manager.GetTerrain(), nullptr);
}

// With no main camera set, the operations still reach the objects, and nothing is logged for a
// camera.
TEST(GameObjectManager, OperationsWithoutCameraReachTheObjects)
{
    ASSERT_TRUE(StartSceneTestApplication(64, 48));
    ManagerCallLog log;
    GameObjectManager manager(nullptr);
    GameObject* object = manager.AddObject<GameObject>();
    object->AddComponent<RecordingComponent>(&log, "object");
    JoinPendingObjects(manager);
    manager.Start();
    manager.PreRender();
    EXPECT_EQ(log, (ManagerCallLog{"object.Start", "object.PreRender"}));
}
}   // namespace

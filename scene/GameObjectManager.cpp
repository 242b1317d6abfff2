/*
 * Hands each lifecycle call first to the main camera's components and then to the objects in list
 * order. Start also makes the main camera current and afterwards marks the manager started. Update
 * and FixedUpdate stop before the camera while paused. Reset reaches the objects alone.
 */
#include "scene/GameObjectManager.h"

#include "core/BaseScene.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"

// A null scene leaves the main camera null, and every camera step below then does nothing.
GameObjectManager::GameObjectManager(BaseScene* scene) : scene(scene), mainCamera(scene ? scene->GetCamera() : nullptr)
{
}

GameObjectManager::~GameObjectManager() = default;

void GameObjectManager::LoadScene()
{
    if (scene)
        scene->LoadScene(this);
}

void GameObjectManager::ClearTerrain(ITerrain* oldTerrain)
{
    // Comparing first stops a late removal of an old terrain from clearing a newer one set after
    // it.
    if (terrain == oldTerrain)
        terrain = nullptr;
}

void GameObjectManager::NotifyCameraPreRender()
{
    if (mainCamera)
        mainCamera->NotifyPreRender();
}

void GameObjectManager::NotifyCameraPostRender(D3DClass* device)
{
    if (mainCamera)
        mainCamera->NotifyPostRender(device);
}

// Objects reach their components through their ComponentOwner part. A pass walks the list as it
// stands when the pass starts; objects created during it wait in the pending list.
void GameObjectManager::ForwardToObjects(void (IGameFunctions::*operation)())
{
    // Indexing, not iterators, stays valid if the vector reallocates while an operation runs.
    const size_t extent = objects.size();
    for (size_t i = 0; i < extent; ++i)
        (static_cast<ComponentOwner<GameObject>*>(objects[i])->*operation)();
}

void GameObjectManager::Start()
{
    // Set before any Start runs, so the camera and objects starting below already see the current
    // camera.
    currentCamera = mainCamera;
    if (mainCamera)
        static_cast<ComponentOwner<Camera>*>(mainCamera)->Start();
    ForwardToObjects(&IGameFunctions::Start);
    // Only true once every object's Start has returned.
    started = true;
}

void GameObjectManager::PreRender()
{
    if (mainCamera)
        static_cast<ComponentOwner<Camera>*>(mainCamera)->PreRender();
    ForwardToObjects(&IGameFunctions::PreRender);
}

void GameObjectManager::PostRender()
{
    if (mainCamera)
        static_cast<ComponentOwner<Camera>*>(mainCamera)->PostRender();
    ForwardToObjects(&IGameFunctions::PostRender);
}

void GameObjectManager::Update()
{
    // Returning before the camera freezes its components together with the objects.
    if (paused)
        return;
    if (mainCamera)
        static_cast<ComponentOwner<Camera>*>(mainCamera)->Update();
    ForwardToObjects(&IGameFunctions::Update);
}

void GameObjectManager::FixedUpdate()
{
    if (paused)
        return;
    if (mainCamera)
        static_cast<ComponentOwner<Camera>*>(mainCamera)->FixedUpdate();
    ForwardToObjects(&IGameFunctions::FixedUpdate);
}

void GameObjectManager::End()
{
    if (mainCamera)
        static_cast<ComponentOwner<Camera>*>(mainCamera)->End();
    ForwardToObjects(&IGameFunctions::End);
}

void GameObjectManager::Reset()
{
    ForwardToObjects(&IGameFunctions::Reset);
}

#pragma once
// Holds the scene's game objects and carries the lifecycle to them: each of the seven operations
// goes first to the main camera (its components) and then to every object in list order. New
// objects wait in a pending list until the end of the frame; destroyed ones leave the list at the
// end of the frame (both done by the frame worker). Also keeps the lights, the terrain and the
// cameras other parts read. Owns none of them.
#include "scene/IGameFunctions.h"

#include <utility>
#include <vector>

class BaseScene;
class Camera;
class D3DClass;
class GameObject;
class ILight;
class ITerrain;

class GameObjectManager final : public IGameFunctions
{
public:
    // The scene's camera becomes the main camera.
    explicit GameObjectManager(BaseScene* scene);
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;
    // Frees the lists only.
    ~GameObjectManager();

    // Builds the scene into this manager (the application runs it on the scene-load task).
    void LoadScene();

    // Creates a T into the pending list; it gets Start and joins the scene at the end of the frame.
    template <class T, class... Args> T* AddObject(Args&&... args)
    {
        T* object = new T(std::forward<Args>(args)...);
        pendingObjects.push_back(object);
        return object;
    }

    void AddLight(ILight* light) { lights.push_back(light); }
    void SetTerrain(ITerrain* newTerrain) { terrain = newTerrain; }
    // Clears the slot only when it holds this terrain.
    void ClearTerrain(ITerrain* oldTerrain);
    ITerrain* GetTerrain() const { return terrain; }

    Camera* GetMainCamera() const { return mainCamera; }
    void SetMainCamera(Camera* camera) { mainCamera = camera; }
    Camera* GetCurrentCamera() const { return currentCamera; }
    void SetCurrentCamera(Camera* camera) { currentCamera = camera; }
    bool IsPaused() const { return paused; }
    void Unpause() { paused = false; }
    bool IsStarted() const { return started; }
    BaseScene* GetScene() const { return scene; }

    // The frame worker swaps and appends these at the end of each frame.
    std::vector<GameObject*>& GetObjects() { return objects; }
    std::vector<GameObject*>& GetPendingObjects() { return pendingObjects; }
    std::vector<ILight*>& GetLights() { return lights; }
    void AddAuxiliary(void* entry) { auxiliary.push_back(entry); }
    std::vector<void*>& GetAuxiliaryList() { return auxiliary; }

    // The main camera's once-per-frame component notifications.
    void NotifyCameraPreRender();
    void NotifyCameraPostRender(D3DClass* device);

    // Start: current camera := main camera; camera, objects; then started.
    void Start() override;
    void PreRender() override;
    void PostRender() override;
    // Update and FixedUpdate reach nothing while paused.
    void Update() override;
    void FixedUpdate() override;
    void End() override;
    // Objects only; the camera is not reset.
    void Reset() override;

private:
    void ForwardToObjects(void (IGameFunctions::*operation)());

    bool paused = false;
    bool started = false;
    BaseScene* scene = nullptr;
    Camera* mainCamera = nullptr;
    Camera* currentCamera = nullptr;
    std::vector<GameObject*> objects;
    std::vector<GameObject*> pendingObjects;
    std::vector<ILight*> lights;
    std::vector<void*> auxiliary;
    ITerrain* terrain = nullptr;
};

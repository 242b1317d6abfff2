#pragma once
// The base of every scene: owns the scene camera, builds its world into the game-object manager on
// the loader thread (LoadScene), names the splash texture and hears round restarts.
#include "core/ILoadScene.h"

class Camera;
class Texture;

class BaseScene : public ILoadScene
{
public:
    explicit BaseScene(Camera* camera);
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;
    // Deletes the camera.
    virtual ~BaseScene();
    virtual void Reset() {}
    // "defaultBlack.dds" unless a scene names another.
    virtual Texture* GetSplashTexture();

    // The manager takes the scene camera, then the scene's own Load runs.
    void LoadScene(GameObjectManager* manager);
    Camera* GetCamera() const { return camera; }

private:
    Camera* camera = nullptr;
};

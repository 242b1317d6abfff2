#pragma once
// The base of every scene: owns the scene camera, builds its world into the game-object manager on
// the scene-load thread (LoadScene, which registers the base materials first), names the splash
// texture and hears when a round starts or restarts.

#include "core/ILoadScene.h"

#include <string>

class Camera;
class Material;
class Texture;

class BaseScene : public ILoadScene
{
public:
    // Takes ownership of the camera.
    explicit BaseScene(Camera* camera);
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;
    // Deletes the camera.
    virtual ~BaseScene();

    // When the loaded scene starts and last in every restart. Nothing by default.
    virtual void Reset() {}
    // The splash frame's texture: "defaultBlack.dds" unless a scene names another.
    virtual Texture* GetSplashTexture();

    // The load body (scene-load thread): the manager takes the scene camera, the base materials
    // "TexturedBaseMaterial", "WhiteBaseMaterial" and "DebugMaterial" are registered, then Load runs.
    void LoadScene(GameObjectManager* manager);

    // A new lit material over the texture, registered under the name; returns the new material
    // (the manager keeps a copy of its own).
    static Material* AddPhongMaterial(const std::wstring& name, Texture* texture);

    Camera* GetCamera() const { return camera; }

private:
    Camera* camera = nullptr;
};

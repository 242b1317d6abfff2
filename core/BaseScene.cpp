/*
 * Base scene behaviour: the destructor deletes the owned camera, and LoadScene hands that camera
 * to the game-object manager, registers three lit base materials, then calls the scene's own Load.
 */
#include "core/BaseScene.h"

#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"

BaseScene::BaseScene(Camera* camera) : camera(camera) {}

BaseScene::~BaseScene()
{
    delete camera;
    camera = nullptr;
}

Texture* BaseScene::GetSplashTexture()
{
    return TextureManager::Instance()->Get(L"defaultBlack.dds");
}

Material* BaseScene::AddPhongMaterial(const std::wstring& name, Texture* texture)
{
    // The pointer returned is the object built here, which Add is given by reference.
    PhongShading* material = new PhongShading(texture);
    MaterialManager::Instance()->Add(name, *material);
    return material;
}

void BaseScene::LoadScene(GameObjectManager* manager)
{
    // A null manager returns before the camera is handed over or any material is made.
    if (!manager)
        return;
    manager->SetMainCamera(camera);

    TextureManager* textures = TextureManager::Instance();
    AddPhongMaterial(L"TexturedBaseMaterial", textures->Get(L"tex1.dds"));
    AddPhongMaterial(L"WhiteBaseMaterial", textures->Get(L"defaultWhite.dds"));
    // The manager keeps its own copy: colour the stored one.
    AddPhongMaterial(L"DebugMaterial", textures->Get(L"defaultWhite.dds"));
    MaterialManager::Instance()->Get(L"DebugMaterial")->SetColor(1.0f, 0.0f, 0.0f, 1.0f);

    Load(manager);
}

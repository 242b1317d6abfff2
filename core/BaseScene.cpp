#include "core/BaseScene.h"

#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"

BaseScene::BaseScene(Camera* camera) : camera(camera) {}

BaseScene::~BaseScene()
{
    delete camera;
    camera = nullptr;
}

Texture* BaseScene::GetSplashTexture() { return TextureManager::Instance()->Get(L"defaultBlack.dds"); }

void BaseScene::LoadScene(GameObjectManager* manager)
{
    if (!manager)
        return;
    manager->SetMainCamera(camera);
    Load(manager);
}

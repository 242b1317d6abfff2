/*
 * Hands each terrain to the scene's game-object manager as soon as a constructor finishes, and
 * passes it to ClearTerrain when it is destroyed. The manager is looked up through the application
 * on every call, so a terrain built before a scene exists, or destroyed after teardown, just skips
 * the step.
 */
#include "world/ITerrain.h"

#include "core/Application.h"
#include "scene/GameObjectManager.h"

namespace
{
// The application's manager; null before a scene is loaded and after teardown.
GameObjectManager* SceneManager()
{
    if (!Application::Instance())
        return nullptr;
    return Application::GetGameObjectManager();
}
}   // namespace

ITerrain::ITerrain() : GameObject()
{
    BecomeSceneTerrain();
}

ITerrain::ITerrain(const Transformation& transformation, Material* material, Geometry* geometry,
                   BufferContainer* container, const std::vector<std::wstring>& renderPassNames)
    : GameObject(transformation, material, geometry, container, renderPassNames)
{
    BecomeSceneTerrain();
}

ITerrain::~ITerrain()
{
    if (GameObjectManager* manager = SceneManager())
        manager->ClearTerrain(this);
}

void ITerrain::BecomeSceneTerrain()
{
    if (GameObjectManager* manager = SceneManager())
        manager->SetTerrain(this);
}

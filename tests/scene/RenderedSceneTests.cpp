// A small scene drawn for real: a cube turned by an ObjectRotator, seen through a FirstPersonCamera,
// drawn by a render pass into the camera's eye target. The covered pixels must be those inside the
// cube's projected outline (computed from the camera's matrices), and they move between frames.
#include "platform/math/XMath.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/ObjectRotator.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"

#include "ProjectedOutline.h"
#include "SceneTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace DirectX;

namespace
{
constexpr int kSize = 96;
constexpr double kFrameSeconds = 0.25;
constexpr float kTurnRadiansPerSecond = 2.0f;

// The cube's outline in pixels, from its world matrix and the camera's view-projection.
std::vector<XMFLOAT2> ProjectedOutline(GameObject& cube, Camera& camera)
{
    return CubeOutline(cube.GetWorldMatrix() * camera.GetViewProjection(), kSize);
}

TEST(RenderedScene, RotatingCubeCoversItsProjectedOutlineAndMovesBetweenFrames)
{
    ASSERT_TRUE(StartSceneTestApplication(kSize, kSize));
    Configuration::SetFloat("Camera.FOV", 60.0f);
    Configuration::SetFloat("Camera.NearPlane", 0.1f);
    Configuration::SetFloat("Camera.FarPlane", 100.0f);
    D3DClass* d3d = Application::GetD3DClass();
    std::unique_ptr<RenderPassManager> ownScheduler;
    RenderPassManager* passes = SceneScheduler(ownScheduler);
    RenderPass* pass = CreateSceneCubePass(*passes, L"SceneCubePass");
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->AreShadersCreated());

    FirstPersonCamera* camera = new FirstPersonCamera(XMFLOAT3(0.0f, 0.0f, -6.0f));
    GameObjectManager manager(nullptr);
    manager.SetMainCamera(camera);
    CubeGeometry cubeGeometry;
    Material material;
    GameObject* cube = manager.AddObject<GameObject>(Transformation(XMFLOAT3(0, 0, 0)), &material, &cubeGeometry,
                                                     BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                     std::vector<std::wstring>{L"SceneCubePass"});
    cube->AddComponent<ObjectRotator>(0.0f, kTurnRadiansPerSecond, 0.0f);
    pass->AddRenderable(cube);
    manager.Start();
    JoinPendingObjects(manager);

    auto renderFrame = [&](double scaledSeconds)
    {
        MyTime::Instance()->deltaTime = scaledSeconds;
        manager.Update();
        manager.PreRender();
        const XMFLOAT4 clear = camera->GetClearColor();
        const float clearColor[4] = {clear.x, clear.y, clear.z, clear.w};
        d3d->ClearRenderTarget(*camera->GetCurrentRenderTarget(), clearColor);
        d3d->ClearDepthStencil(*camera->GetCurrentDepthTarget(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
        passes->UpdateMatrixBuffer(camera);
        pass->Render(*d3d, camera, RenderFlag::NoFlags);
        return ReadRgb(*d3d, *camera->GetCurrentRenderTarget()->GetResource(), DXGI_FORMAT_R16G16B16A16_FLOAT);
    };

    std::vector<std::vector<Rgb>> frames;
    std::vector<std::vector<XMFLOAT2>> outlines;
    for (int frame = 0; frame < 3; ++frame)
    {
        if (frame == 2)
            camera->Yaw(0.25f);   // the view turns right, so the cube moves left on screen
        // The first frame runs no time, so the cube still faces the camera squarely.
        frames.push_back(renderFrame(frame == 0 ? 0.0 : kFrameSeconds));
        ASSERT_EQ(frames.back().size(), size_t(kSize * kSize));
        outlines.push_back(ProjectedOutline(*cube, *camera));
        const OutlineCoverage report = CompareWithOutline(frames.back(), kSize, outlines.back());
        EXPECT_GT(report.covered, 400) << "frame " << frame;
        EXPECT_EQ(report.wrongInside, 0) << "frame " << frame;
        EXPECT_EQ(report.wrongOutside, 0) << "frame " << frame;
    }

    // The cube turned by 0.5 radians: its faces (coloured by world normal) changed.
    int changed = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
        changed += std::fabs(frames[0][i].r - frames[1][i].r) + std::fabs(frames[0][i].b - frames[1][i].b) > 0.1f;
    EXPECT_GT(changed, 200);
    // At rest the camera sees the -z face only: blue in the centre. Turned, a red side shows too.
    const Rgb centre0 = frames[0][(kSize / 2) * kSize + kSize / 2];
    EXPECT_GT(centre0.b, 0.9f);
    EXPECT_LT(centre0.r, 0.05f);

    // After the yaw the outline's centre lies left of where it was.
    auto centreX = [](const std::vector<XMFLOAT2>& outline)
    {
        float sum = 0;
        for (const XMFLOAT2& p : outline)
            sum += p.x;
        return sum / outline.size();
    };
    EXPECT_LT(centreX(outlines[2]), centreX(outlines[1]) - 5.0f);

    RemoveFromRenderableLists({cube});
    delete cube;
    delete camera;
}
}   // namespace

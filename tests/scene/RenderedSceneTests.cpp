// A small scene drawn for real: a cube turned by an ObjectRotator, seen through a FirstPersonCamera,
// drawn by a render pass into the camera's eye target. The covered pixels must be those inside the
// cube's projected outline (computed here from the camera's matrices), and they move between frames.
#include "platform/math/XMath.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/ObjectRotator.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "core/RenderPassInit.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"

#include "SceneTestEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace DirectX;

namespace
{
constexpr int kSize = 96;
constexpr double kFrameSeconds = 0.25;
constexpr float kTurnRadiansPerSecond = 2.0f;

struct Rgb
{
    float r, g, b;
    bool Covered() const { return r + g + b > 0.05f; }
};

// The RGBA16F eye target, read back through a staging copy.
std::vector<Rgb> ReadEyeTarget(D3DClass& d3d, Texture& target)
{
    std::vector<Rgb> pixels;
    D3D11_TEXTURE2D_DESC desc = target.GetDesc();
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(d3d.GetDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return pixels;
    d3d.GetDeviceContext()->CopyResource(staging, *target.GetResource());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(d3d.GetDeviceContext()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch);
            for (UINT x = 0; x < desc.Width; ++x)
                pixels.push_back(Rgb{DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x]),
                                     DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 1]),
                                     DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 2])});
        }
        d3d.GetDeviceContext()->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

float Cross(const XMFLOAT2& o, const XMFLOAT2& a, const XMFLOAT2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull (monotone chain) of the projected corners.
std::vector<XMFLOAT2> ConvexHull(std::vector<XMFLOAT2> points)
{
    std::sort(points.begin(), points.end(),
              [](const XMFLOAT2& a, const XMFLOAT2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<XMFLOAT2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Signed distance in pixels from the hull's outline: positive inside.
float DistanceInside(const std::vector<XMFLOAT2>& hull, float x, float y)
{
    float inside = 1e9f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const XMFLOAT2& a = hull[i];
        const XMFLOAT2& b = hull[(i + 1) % hull.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        inside = std::min(inside, Cross(a, b, XMFLOAT2(x, y)) / length);
    }
    return inside;
}

// The cube's outline in pixels, from its world matrix and the camera's view-projection.
std::vector<XMFLOAT2> ProjectedOutline(GameObject& cube, Camera& camera)
{
    const XMMATRIX toClip = cube.GetWorldMatrix() * camera.GetViewProjection();
    std::vector<XMFLOAT2> corners;
    for (int i = 0; i < 8; ++i)
    {
        const XMVECTOR corner = XMVectorSet(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f);
        const XMVECTOR ndc = XMVector3TransformCoord(corner, toClip);
        // Pixel rows grow downwards while clip-space y grows upwards.
        corners.emplace_back((XMVectorGetX(ndc) * 0.5f + 0.5f) * kSize, (0.5f - XMVectorGetY(ndc) * 0.5f) * kSize);
    }
    return ConvexHull(corners);
}

struct CoverageReport
{
    int covered = 0;
    int wrongInside = 0;    // clearly inside the outline but not drawn
    int wrongOutside = 0;   // clearly outside the outline but drawn
};

CoverageReport CompareWithOutline(const std::vector<Rgb>& pixels, const std::vector<XMFLOAT2>& outline)
{
    CoverageReport report;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool covered = pixels[y * kSize + x].Covered();
            const float inside = DistanceInside(outline, x + 0.5f, y + 0.5f);
            report.covered += covered;
            if (inside > 1.0f && !covered)
                ++report.wrongInside;
            if (inside < -1.0f && covered)
                ++report.wrongOutside;
        }
    return report;
}

TEST(RenderedScene, RotatingCubeCoversItsProjectedOutlineAndMovesBetweenFrames)
{
    ASSERT_TRUE(StartSceneTestApplication(kSize, kSize));
    Configuration::SetFloat("Camera.FOV", 60.0f);
    Configuration::SetFloat("Camera.NearPlane", 0.1f);
    Configuration::SetFloat("Camera.FarPlane", 100.0f);
    Configuration::SetWString("Pathes.ShaderHLSL", StringToWString(TestDataPath("scene/")));
    D3DClass* d3d = Application::GetD3DClass();
    // The application makes the scheduler in its full start-up; a bare test start may not have one.
    std::unique_ptr<RenderPassManager> ownScheduler;
    RenderPassManager* passes = Application::GetRenderPassManager();
    if (!passes)
    {
        ownScheduler = std::make_unique<RenderPassManager>(d3d);
        passes = ownScheduler.get();
    }

    RenderPassInit description;
    description.UniqueName = L"SceneCubePass";
    description.ShaderInit.ShaderMask = ShaderType(1 | 16);
    description.ShaderInit.VertexShader.IsCompiled = false;
    description.ShaderInit.VertexShader.Filename = L"SceneCube";
    description.ShaderInit.VertexShader.EntryPoint = "vsSceneCube";
    description.ShaderInit.PixelShader = description.ShaderInit.VertexShader;
    description.ShaderInit.PixelShader.EntryPoint = "psSceneCube";
    RenderPass* pass = passes->CreateRenderPass(description);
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
        return ReadEyeTarget(*d3d, *camera->GetCurrentRenderTarget());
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
        const CoverageReport report = CompareWithOutline(frames.back(), outlines.back());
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

// Camera: projections from construction on, resizing, eye targets, view matrices, the bytes of
// "CameraAttributes" and the window callback a camera withdraws when it dies.
#include "scene/Camera.h"
#include "scene/CameraComponent.h"

#include "core/Application.h"
#include "core/Window.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace DirectX;

namespace
{
// A float approximation of π/2, used below as a rotation angle in radians.
constexpr float kHalfPi = 1.5707963f;

// Multiplies the point (x, y, z, 1) as a row vector by the matrix, following the DirectXMath
// convention, and returns clip coordinates without the divide. Callers divide z by w to get depth.
XMFLOAT4 ProjectPoint(FXMMATRIX projection, float x, float y, float z)
{
    XMFLOAT4 clip;
    XMStoreFloat4(&clip, XMVector4Transform(XMVectorSet(x, y, z, 1.0f), projection));
    return clip;
}

// A 64 by 64 window, so a camera created in these tests starts with aspect 1.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(StartSceneTestApplication(64, 64)); }
};

TEST_F(CameraTest, ProjectionExistsRightAfterConstruction)
{
    // 90 degrees and a square window: both scales are 1.
    Camera camera(XMFLOAT3(0, 0, 0), 90.0f, 1.0f, 1000.0f, XMFLOAT4(0, 0, 0, 1));
    // With a 90 degree field of view, tan(45°) = 1. r[2][2] is far/(far-near) = 1000/999 and
    // r[3][2] is -near*far/(far-near) = -1000/999. r[2][3] = 1 copies view z into w.
    const XMMATRIX p = camera.GetProjectionMatrix();
    EXPECT_NEAR(p.r[0].v[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p.r[1].v[1], 1.0f, 1e-5f);
    EXPECT_NEAR(p.r[2].v[2], 1000.0f / 999.0f, 1e-5f);
    EXPECT_NEAR(p.r[3].v[2], -1000.0f / 999.0f, 1e-5f);
    EXPECT_NEAR(p.r[2].v[3], 1.0f, 1e-6f);

    // Standard depth: near 0, far 1. Reversed: near 1, far 0.
    const XMFLOAT4 nearStandard = ProjectPoint(p, 0, 0, 1.0f);
    const XMFLOAT4 farStandard = ProjectPoint(p, 0, 0, 1000.0f);
    EXPECT_NEAR(nearStandard.z / nearStandard.w, 0.0f, 1e-5f);
    EXPECT_NEAR(farStandard.z / farStandard.w, 1.0f, 1e-5f);
    // The reversed projection swaps the depth ends, so nearer points get larger depth values.
    const XMMATRIX r = camera.GetReversedProjection();
    const XMFLOAT4 nearReversed = ProjectPoint(r, 0, 0, 1.0f);
    const XMFLOAT4 farReversed = ProjectPoint(r, 0, 0, 1000.0f);
    EXPECT_NEAR(nearReversed.z / nearReversed.w, 1.0f, 1e-5f);
    EXPECT_NEAR(farReversed.z / farReversed.w, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraTest, PerspectiveFollowsAspectAndOrthographicUsesTheSize)
{
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.5f, 50.0f, XMFLOAT4(0, 0, 0, 1));
    // 200 by 100 gives aspect 2. yScale is 1/tan(30°) ≈ 1.732, and the x scale is yScale divided
    // by the aspect, ≈ 0.866.
    camera.Resize(200, 100);
    const float yScale = 1.0f / std::tan(0.5f * 60.0f * 0.017453292f);
    EXPECT_NEAR(camera.GetProjectionMatrix().r[1].v[1], yScale, 1e-4f);
    EXPECT_NEAR(camera.GetProjectionMatrix().r[0].v[0], yScale / 2.0f, 1e-4f);

    // Orthographic scales come from the camera size: 2/200 = 0.01 on x and 2/100 = 0.02 on y.
    // Depth maps near 0.5 to 0 and far 50 to 1: the scale is 1/49.5 and the offset is -0.5/49.5.
    camera.SetOrthographic(true);
    const XMMATRIX o = camera.GetProjectionMatrix();
    EXPECT_NEAR(o.r[0].v[0], 2.0f / 200.0f, 1e-6f);
    EXPECT_NEAR(o.r[1].v[1], 2.0f / 100.0f, 1e-6f);
    EXPECT_NEAR(o.r[2].v[2], 1.0f / 49.5f, 1e-6f);
    EXPECT_NEAR(o.r[3].v[2], -0.5f / 49.5f, 1e-6f);
    // In the reversed orthographic matrix the depth scale changes sign to 1/(near - far) =
    // -1/49.5.
    const XMMATRIX ro = camera.GetReversedProjection();
    EXPECT_NEAR(ro.r[2].v[2], 1.0f / -49.5f, 1e-6f);
}

// Counts OnResize calls into an int the test owns, so the test can see whether a resize reached
// the camera's components.
class ResizeRecorder : public CameraComponent
{
public:
    ResizeRecorder(ComponentOwner<Camera>* owner, int* calls) : CameraComponent(owner), calls(calls) {}
    void OnResize() override { ++*calls; }

private:
    int* calls;
};

TEST_F(CameraTest, ResizeToTheSameSizeReachesNoComponentAndNoCallback)
{
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    int componentCalls = 0;
    int callbackCalls = 0;
    camera.AddComponent<ResizeRecorder>(&componentCalls);
    camera.AddResizeCallback([&callbackCalls](int, int) { ++callbackCalls; });
    // 64 by 64 is the size the camera already has from the window, so this resize counts as no
    // change.
    camera.Resize(64, 64);
    EXPECT_EQ(componentCalls, 0);
    EXPECT_EQ(callbackCalls, 0);

    int seenWidth = 0, seenHeight = 0;
    // A second callback, registered after the no-op resize, records the size it is given. The
    // first callback still counts, so each counter reads 1 after the real resize.
    camera.AddResizeCallback(
        [&](int w, int h)
        {
            seenWidth = w;
            seenHeight = h;
        });
    camera.Resize(32, 16);
    EXPECT_EQ(componentCalls, 1);
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(seenWidth, 32);
    EXPECT_EQ(seenHeight, 16);
    EXPECT_FLOAT_EQ(camera.GetCurrentViewport().GetWidth(), 32.0f);
    EXPECT_FLOAT_EQ(camera.GetCurrentViewport().GetHeight(), 16.0f);
    // Own targets follow the camera's size.
    ASSERT_NE(camera.GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(camera.GetCurrentRenderTarget()->GetDesc().Width, 32u);
    ASSERT_NE(camera.GetCurrentDepthTarget(), nullptr);
    EXPECT_EQ(camera.GetCurrentDepthTarget()->GetDesc().Height, 16u);
}

// A plain test rather than the fixture: the log capture is opened before the application starts.
TEST(CameraResize, ZeroSizeLogsOnceAndGivesOneByOne)
{
    LogCapture log("camera_zero_size");
    ASSERT_TRUE(StartSceneTestApplication(64, 64));
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    // A zero size is replaced by 1 by 1, which keeps the aspect at 1/1.
    camera.Resize(0, 0);
    EXPECT_FLOAT_EQ(camera.GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    const std::string console = log.Read("errors");
    const std::string message = "Screen has invalid width or height. Use 1 instead.";
    // Searching again from one past the first hit checks that the message was logged only once.
    const size_t first = console.find(message);
    EXPECT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find(message, first + 1), std::string::npos) << console;
}

// Each camera names its targets with the eye index and a trailing number: _0 for the first camera
// made in the test, _1 for the second. Colour targets are 16-bit float RGBA and depth targets are
// 32-bit typeless. A camera that is not stereo has no target for eye 1.
TEST_F(CameraTest, FirstTwoCamerasNameTheirTargetsByCount)
{
    Camera first(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    Camera second(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    ASSERT_NE(first.GetRenderTarget(0), nullptr);
    ASSERT_NE(second.GetDepthTarget(0), nullptr);
    EXPECT_EQ(first.GetRenderTarget(0)->name, L"offscreenRenderTarget_eye0_0");
    EXPECT_EQ(first.GetDepthTarget(0)->name, L"offscreenDepthView0_0");
    EXPECT_EQ(second.GetRenderTarget(0)->name, L"offscreenRenderTarget_eye0_1");
    EXPECT_EQ(second.GetDepthTarget(0)->name, L"offscreenDepthView0_1");
    EXPECT_EQ(first.GetRenderTarget(0)->GetDesc().Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(first.GetDepthTarget(0)->GetDesc().Format, DXGI_FORMAT_R32_TYPELESS);
    EXPECT_TRUE(first.HasOwnTargets());
    EXPECT_EQ(first.GetRenderTarget(1), nullptr);
}

TEST_F(CameraTest, SecondEyeOnlyInStereo)
{
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    // Outside stereo, a request for eye 1 is ignored and the index stays 0.
    camera.SetEyeIndex(1);
    EXPECT_EQ(camera.GetEyeIndex(), 0);
    camera.SetStereo(true);
    camera.SetEyeIndex(1);
    EXPECT_EQ(camera.GetEyeIndex(), 1);
}

TEST_F(CameraTest, ViewLooksAlongTheNodeRotationAndMirrorsWhileReflecting)
{
    // Turned 90 degrees about y: looks along +x.
    Camera camera(XMFLOAT3(2, 3, 4), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    camera.SetRotation(AxisAngle(0, 1, 0, kHalfPi));
    // The test reads the direction vectors and the view matrix only after PreRender.
    camera.PreRender();
    EXPECT_TRUE(Float3Near(camera.GetForward(), XMFLOAT3(1, 0, 0), 1e-5f));
    EXPECT_TRUE(Float3Near(camera.GetRight(), XMFLOAT3(0, 0, -1), 1e-5f));
    EXPECT_TRUE(Float3Near(camera.GetUp(), XMFLOAT3(0, 1, 0), 1e-5f));

    // A point 5 ahead of the camera lies on the view axis at depth 5.
    XMFLOAT3 viewPoint;
    // (7, 3, 4) is the camera position (2, 3, 4) plus 5 along the forward +x, so in view space it
    // lies at (0, 0, 5).
    XMStoreFloat3(&viewPoint, XMVector3TransformCoord(XMVectorSet(7, 3, 4, 1), camera.GetViewMatrix()));
    EXPECT_TRUE(Float3Near(viewPoint, XMFLOAT3(0, 0, 5), 1e-4f));

    camera.SetReflecting(true);
    // The world mirrored in y = 0: the point (7, -3, 4) is seen where (7, 3, 4) was.
    XMStoreFloat3(&viewPoint, XMVector3TransformCoord(XMVectorSet(7, -3, 4, 1), camera.GetViewMatrix()));
    EXPECT_TRUE(Float3Near(viewPoint, XMFLOAT3(0, 0, 5), 1e-4f));
    // Turned back off, leaving the camera in its normal state.
    camera.SetReflecting(false);
}

TEST_F(CameraTest, AttributesBufferHoldsTheMatricesPositionAndFarPlane)
{
    Camera camera(XMFLOAT3(1, 2, 3), 90.0f, 0.5f, 1000.0f, XMFLOAT4(0, 0, 0, 1));
    camera.SetRotation(AxisAngle(0, 1, 0, 0.3f));
    camera.PreRender();

    D3DClass* d3d = Application::GetD3DClass();
    // The buffer is looked up by the name the camera publishes, then read back from the GPU.
    ID3D11Buffer** buffer = d3d->FindConstantBuffer(Camera::kAttributesBufferName);
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> bytes = ReadBufferBytes(*d3d, *buffer);
    // 288 bytes: four 4×4 float matrices of 64 bytes each at offsets 0, 64, 128 and 192, then 32
    // bytes of trailing floats at 256.
    ASSERT_EQ(bytes.size(), 288u);

    auto matrixAt = [&bytes](size_t offset)
    {
        XMFLOAT4X4 m;
        std::memcpy(&m, bytes.data() + offset, sizeof(m));
        return XMLoadFloat4x4(&m);
    };
    const XMMATRIX view = camera.GetViewMatrix();
    const XMMATRIX p = camera.GetProjectionMatrix();
    const XMMATRIX pr = camera.GetReversedProjection();
    // Every matrix is stored transposed. The two inverses are compared with a looser tolerance
    // than the plain projections.
    EXPECT_TRUE(MatrixNear(matrixAt(0), XMMatrixTranspose(XMMatrixInverse(nullptr, view * pr)), 1e-3f));
    EXPECT_TRUE(MatrixNear(matrixAt(64), XMMatrixTranspose(pr), 1e-5f));
    EXPECT_TRUE(MatrixNear(matrixAt(128), XMMatrixTranspose(p), 1e-5f));
    EXPECT_TRUE(MatrixNear(matrixAt(192), XMMatrixTranspose(XMMatrixInverse(nullptr, view * p)), 1e-3f));

    float tail[8];
    std::memcpy(tail, bytes.data() + 256, sizeof(tail));
    // The trailing floats hold the camera position (1, 2, 3) with a w of 0, then a value near
    // 999.999 at offset 272, then zero padding.
    EXPECT_FLOAT_EQ(tail[0], 1.0f);
    EXPECT_FLOAT_EQ(tail[1], 2.0f);
    EXPECT_FLOAT_EQ(tail[2], 3.0f);
    EXPECT_FLOAT_EQ(tail[3], 0.0f);
    EXPECT_NEAR(tail[4], 999.999f, 1e-3f);   // offset 272
    EXPECT_EQ(tail[5], 0.0f);
    EXPECT_EQ(tail[6], 0.0f);
    EXPECT_EQ(tail[7], 0.0f);
}

TEST_F(CameraTest, DestroyedCameraWithdrawsItsWindowCallback)
{
    Window* window = Application::GetWindow();
    ASSERT_NE(window, nullptr);
    // Each live camera adds one resize callback to the window. The test measures changes from this
    // starting count.
    const size_t before = window->GetResizeCallbackCount();
    Camera* shortLived = new Camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    Camera survivor(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    {
        Camera copy(survivor);   // a copy registers and withdraws its own callback
        // Three cameras are alive here, the short-lived one, the survivor and the copy, so the
        // count is three above the start.
        EXPECT_EQ(window->GetResizeCallbackCount(), before + 3);
    }
    EXPECT_EQ(window->GetResizeCallbackCount(), before + 2);
    delete shortLived;
    EXPECT_EQ(window->GetResizeCallbackCount(), before + 1);

    // The window's size change reaches the surviving camera only.
    ResizeTestWindow(48, 40);
    EXPECT_FLOAT_EQ(survivor.GetWidth(), 48.0f);
    EXPECT_FLOAT_EQ(survivor.GetHeight(), 40.0f);
}
}   // namespace

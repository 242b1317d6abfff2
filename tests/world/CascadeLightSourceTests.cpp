// The cascaded light's maths: split distances, published ranges, the fitted boxes (every point of
// a slice lands in its cascade's box), the light basis, and the 1024-byte light-attribute block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "scene/LightAttributes.h"
#include "tests/world/WorldTestEnvironment.h"

using namespace DirectX;

namespace
{
constexpr uint32_t kResolution = 2048;

// Restores a configuration value when the test ends.
struct ScopedFloat
{
    ScopedFloat(const char* key, float value) : key(key), old(Configuration::GetFloat(key, 0.0f))
    {
        Configuration::SetFloat(key, value);
    }
    ~ScopedFloat() { Configuration::SetFloat(key, old); }
    const char* key;
    float old;
};

struct ScopedInt
{
    ScopedInt(const char* key, int value) : key(key), old(Configuration::GetInt(key, 0))
    {
        Configuration::SetInt(key, value);
    }
    ~ScopedInt() { Configuration::SetInt(key, old); }
    const char* key;
    int old;
};

// Cameras without targets are 1 x 1; with targets they have the test window's size.
std::unique_ptr<Camera> MakeCamera(float nearPlane, float farPlane, XMFLOAT3 position, float pitch, float yaw,
                                   bool withTargets = false)
{
    auto camera = withTargets ? std::make_unique<Camera>(position, 60.0f, nearPlane, farPlane, XMFLOAT4(0, 0, 0, 1))
                              : std::make_unique<Camera>(Camera::WithoutTargets{});
    camera->SetNearFar(nearPlane, farPlane);
    camera->SetFieldOfView(60.0f);
    camera->SetPosition(position.x, position.y, position.z);
    camera->SetRotation(XMQuaternionRotationRollPitchYaw(pitch, yaw, 0.0f));
    camera->PreRender();
    return camera;
}

void Aim(CascadeLightSource& light, XMFLOAT3 direction)
{
    XMFLOAT3 d;
    XMStoreFloat3(&d, XMVector3Normalize(XMLoadFloat3(&direction)));
    light.SetDirection(d);
    light.SetDirectionToLight(XMFLOAT4(-d.x, -d.y, -d.z, 0.0f));
}

struct SplitCase
{
    float factor;
    float expected[4];
};

TEST(CascadeLightSource, SplitsBlendLogarithmicAndUniformByThePartitionFactor)
{
    ASSERT_TRUE(StartWorldTestApplication());
    // near 0.1, far 1000, four cascades: uniform splits 250.075, 500.05, 750.025; logarithmic 1, 10, 100.
    const SplitCase cases[] = {
        {0.95f, {13.45375f, 34.5025f, 132.50125f, 1000.0f}},
        {1.0f, {1.0f, 10.0f, 100.0f, 1000.0f}},
        {0.0f, {250.075f, 500.05f, 750.025f, 1000.0f}},
    };
    auto camera = MakeCamera(0.1f, 1000.0f, XMFLOAT3(0, 2, 0), 0.3f, 0.0f);
    for (const SplitCase& c : cases)
    {
        ScopedFloat factor("ShadowMap.CascadePartitionFactor", c.factor);
        CascadeLightSource light(100.0f, kResolution, 4, 0, XMFLOAT4(1, 1, 1, 1));
        EXPECT_EQ(light.GetPartitionFactor(), c.factor);
        Aim(light, XMFLOAT3(0.3f, -1.0f, 0.2f));
        light.UpdateCascades(*camera);
        ASSERT_EQ(light.GetCascadeCount(), 4);
        for (int i = 0; i < 4; ++i)
        {
            const ShadowCascade& cascade = light.GetCascades()[size_t(i)];
            EXPECT_NEAR(cascade.split, c.expected[i], c.expected[i] * 2e-6f) << "factor " << c.factor << " cascade " << i;
            // Cascade 0 is the first ray-marched one: it starts at 0; the others where the last ended.
            EXPECT_FLOAT_EQ(cascade.startDistance, i == 0 ? 0.0f : c.expected[i - 1]);
            EXPECT_FLOAT_EQ(cascade.endDistance, c.expected[i]);
        }
    }
}

TEST(CascadeLightSource, PublishedRangesStopAt300000WhileSplitsDoNot)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScopedFloat factor("ShadowMap.CascadePartitionFactor", 0.0f);
    auto camera = MakeCamera(1.0f, 1000000.0f, XMFLOAT3(0, 2, 0), 0.0f, 0.0f);
    // A first ray-marched cascade past the count: no cascade starts at 0.
    CascadeLightSource light(100.0f, kResolution, 2, 5, XMFLOAT4(1, 1, 1, 1));
    Aim(light, XMFLOAT3(0.0f, -1.0f, 0.5f));
    light.UpdateCascades(*camera);
    const std::vector<ShadowCascade>& cascades = light.GetCascades();
    ASSERT_EQ(cascades.size(), 2u);
    EXPECT_FLOAT_EQ(cascades[0].split, 500000.5f);
    EXPECT_FLOAT_EQ(cascades[1].split, 1000000.0f);
    EXPECT_FLOAT_EQ(cascades[0].startDistance, 1.0f);
    EXPECT_FLOAT_EQ(cascades[0].endDistance, 300000.0f);
    EXPECT_FLOAT_EQ(cascades[1].startDistance, 300000.0f);
    EXPECT_FLOAT_EQ(cascades[1].endDistance, 300000.0f);

    // One cascade spans near to far.
    CascadeLightSource single(100.0f, kResolution, 1, 0, XMFLOAT4(1, 1, 1, 1));
    Aim(single, XMFLOAT3(0.0f, -1.0f, 0.5f));
    single.UpdateCascades(*camera);
    EXPECT_FLOAT_EQ(single.GetCascades()[0].split, 1000000.0f);
    EXPECT_EQ(single.GetCascades()[0].startDistance, 0.0f);
}

// The slice [sliceNear, sliceFar] as the camera's reversed-depth projection narrowed to it.
XMMATRIX SliceProjection(const Camera& camera, float sliceNear, float sliceFar)
{
    XMMATRIX p = camera.GetReversedProjection();
    p.r[2].v[2] = sliceNear / (sliceNear - sliceFar);
    p.r[3].v[2] = -sliceFar * sliceNear / (sliceNear - sliceFar);
    return p;
}

struct Pose
{
    XMFLOAT3 position;
    float pitch, yaw;
    XMFLOAT3 lightDirection;
};

// Points of each slice (inside the clip-space corners +-0.75 that the boxes are fitted to) must
// project inside their cascade's box, in depth between 0 and 1; the first ray-marched cascade's
// box holds the camera too. The box may fall short of a point by the texel snapping only: one texel
// in x, and in y one x-sized texel.
TEST(CascadeLightSource, EveryPointOfASliceProjectsIntoItsCascadeBox)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScopedFloat factor("ShadowMap.CascadePartitionFactor", 0.95f);
    const Pose poses[] = {
        {{0, 1.8f, -10}, 0.2f, 0.0f, {0.45f, -0.77f, 0.45f}},
        {{30, 5, 12}, -0.4f, 2.1f, {-0.2f, -0.3f, 0.9f}},
        {{-7, 1.2f, 3}, 0.0f, -1.2f, {1.0f, 0.0f, 0.0f}},     // along +x: fallback basis
        {{4, 40, -2}, 1.2f, 0.7f, {-1.0f, 0.0f, 0.0f}},       // along -x
        {{0, 3, 0}, -1.3f, 0.0f, {0.0f, -1.0f, 0.0f}},        // straight down
    };
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Pose& pose : poses)
    {
        auto camera = MakeCamera(0.1f, 300.0f, pose.position, pose.pitch, pose.yaw);
        CascadeLightSource light(345.0f, kResolution, 4, 0, XMFLOAT4(1, 1, 1, 1));
        Aim(light, pose.lightDirection);
        light.UpdateCascades(*camera);

        // The basis: orthonormal rows r, u, f with f the direction of travel.
        const XMFLOAT4X4& o = light.GetLightOrientation();
        const XMVECTOR r = XMVectorSet(o.m[0][0], o.m[0][1], o.m[0][2], 0);
        const XMVECTOR u = XMVectorSet(o.m[1][0], o.m[1][1], o.m[1][2], 0);
        const XMVECTOR f = XMVectorSet(o.m[2][0], o.m[2][1], o.m[2][2], 0);
        const XMVECTOR d = XMVector3Normalize(XMLoadFloat3(&pose.lightDirection));
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(f, d)), 1.0f, 1e-5f);
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(r, u)), 0.0f, 1e-5f);
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(r, f)), 0.0f, 1e-5f);
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(u, f)), 0.0f, 1e-5f);
        EXPECT_NEAR(XMVectorGetX(XMVector3Length(r)), 1.0f, 1e-5f);
        EXPECT_NEAR(XMVectorGetX(XMVector3Length(u)), 1.0f, 1e-5f);
        // r = f x u.
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(XMVector3Cross(f, u), r)), 1.0f, 1e-5f);
        EXPECT_EQ(o.m[3][3], 1.0f);

        const XMMATRIX view = camera->GetViewMatrix();
        float sliceNear = camera->GetNearPlane();
        for (int i = 0; i < light.GetCascadeCount(); ++i)
        {
            const ShadowCascade& cascade = light.GetCascades()[size_t(i)];
            const XMMATRIX viewProjection = XMLoadFloat4x4(&cascade.viewProjection);
            const float toleranceX = 2.0f / kResolution + 1e-3f;
            const float toleranceY = 2.0f * cascade.scale.y / (cascade.scale.x * kResolution) + 1e-3f;
            const XMMATRIX clipToWorld =
                XMMatrixInverse(nullptr, XMMatrixMultiply(view, SliceProjection(*camera, sliceNear, cascade.split)));
            // The texture matrix is the same projection moved to (u, v) and stored transposed.
            const XMMATRIX toTexture = XMMatrixTranspose(XMLoadFloat4x4(&cascade.shadowTextureMatrix));
            for (int sample = 0; sample < 200; ++sample)
            {
                XMVECTOR clip = XMVectorSet((unit(random) * 2 - 1) * 0.75f, (unit(random) * 2 - 1) * 0.75f,
                                            unit(random), 1.0f);
                if (sample < 8)
                    clip = XMVectorSet((sample & 1) ? 0.75f : -0.75f, (sample & 2) ? 0.75f : -0.75f,
                                       (sample & 4) ? 1.0f : 0.0f, 1.0f);
                XMVECTOR world = XMVector4Transform(clip, clipToWorld);
                world = XMVectorScale(world, 1.0f / XMVectorGetW(world));
                const XMVECTOR box = XMVector4Transform(world, viewProjection);
                ASSERT_NEAR(XMVectorGetW(box), 1.0f, 1e-5f) << "an orthographic box";
                EXPECT_LE(std::fabs(XMVectorGetX(box)), 1.0f + toleranceX) << "cascade " << i << " sample " << sample;
                EXPECT_LE(std::fabs(XMVectorGetY(box)), 1.0f + toleranceY) << "cascade " << i << " sample " << sample;
                EXPECT_GE(XMVectorGetZ(box), -1e-4f) << "cascade " << i;
                EXPECT_LE(XMVectorGetZ(box), 1.0f) << "cascade " << i;
                const XMVECTOR texture = XMVector4Transform(world, toTexture);
                EXPECT_NEAR(XMVectorGetX(texture), XMVectorGetX(box) * 0.5f + 0.5f, 1e-4f);
                EXPECT_NEAR(XMVectorGetY(texture), 0.5f - XMVectorGetY(box) * 0.5f, 1e-4f);
                EXPECT_NEAR(XMVectorGetZ(texture), XMVectorGetZ(box), 1e-4f);
            }
            if (i == 0)
            {
                const XMFLOAT3 eye = camera->GetWorldPosition();
                const XMVECTOR box = XMVector3TransformCoord(XMLoadFloat3(&eye), viewProjection);
                EXPECT_LE(std::fabs(XMVectorGetX(box)), 1.0f + toleranceX);
                EXPECT_LE(std::fabs(XMVectorGetY(box)), 1.0f + toleranceY);
            }
            // Casters up to sqrt(2) x the distance towards the light from the box still map into [0, 1].
            sliceNear = cascade.split;
        }
    }
}

TEST(CascadeLightSource, DegenerateInputsGiveFiniteCascades)
{
    ASSERT_TRUE(StartWorldTestApplication());
    // Near and far equal: every slice has no depth.
    auto flat = MakeCamera(5.0f, 5.0f, XMFLOAT3(0, 2, 0), 0.1f, 0.0f);
    auto ordinary = MakeCamera(0.1f, 100.0f, XMFLOAT3(0, 2, 0), 0.1f, 0.0f);
    struct Case
    {
        Camera* camera;
        XMFLOAT3 direction;
        float distance;
    } cases[] = {{flat.get(), {0, -1, 0.2f}, 50.0f}, {ordinary.get(), {1, 0, 0}, 0.0f}, {ordinary.get(), {-1, 0, 0}, 50.0f}};
    for (const Case& c : cases)
    {
        CascadeLightSource light(c.distance, kResolution, 4, 0, XMFLOAT4(1, 1, 1, 1));
        Aim(light, c.direction);
        light.UpdateCascades(*c.camera);
        for (const ShadowCascade& cascade : light.GetCascades())
        {
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                {
                    ASSERT_TRUE(std::isfinite(cascade.viewProjection.m[row][column]));
                    ASSERT_TRUE(std::isfinite(cascade.shadowTextureMatrix.m[row][column]));
                }
            for (float v : {cascade.scale.x, cascade.scale.y, cascade.scale.z, cascade.bias.x, cascade.bias.y,
                            cascade.bias.z, cascade.split})
                ASSERT_TRUE(std::isfinite(v));
        }
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                ASSERT_TRUE(std::isfinite(light.GetLightOrientation().m[row][column]));
    }
}

TEST(CascadeLightSource, MoreThanEightCascadesAreClampedWithAnError)
{
    ASSERT_TRUE(StartWorldTestApplication());
    const int errorsBefore = Debug::GetErrorCount();
    CascadeLightSource light(10.0f, 64, 9, 0, XMFLOAT4(1, 1, 1, 1));
    EXPECT_EQ(light.GetCascadeCount(), 8);
    EXPECT_GT(Debug::GetErrorCount(), errorsBefore);
    auto camera = MakeCamera(0.1f, 100.0f, XMFLOAT3(0, 2, 0), 0.1f, 0.0f);
    Aim(light, XMFLOAT3(0.2f, -1, 0.1f));
    light.UpdateCascades(*camera);
    // The eighth cascade's ranges end just before the on-screen flag.
    LightAttributes block;
    light.FillLightAttributes(block, *camera, 1.0f);
    EXPECT_EQ(block.cascades[7].range.y, 100.0f);
}

TEST(ILight, ShadowMapArraysAreNumberedOnlyWhenMade)
{
    ASSERT_TRUE(StartWorldTestApplication());
    const int first = ILight::GetShadowMapCounter();
    {
        ScopedInt noMap("ShadowMap.Resolution", 0);
        CascadeLightSource sizeless(10.0f, 0, 4, 0, XMFLOAT4(1, 1, 1, 1));
        EXPECT_EQ(sizeless.GetShadowMap(), nullptr);
        EXPECT_EQ(ILight::GetShadowMapCounter(), first);
        // No size, no division: the cascades still fit.
        auto camera = MakeCamera(0.1f, 100.0f, XMFLOAT3(0, 2, 0), 0.1f, 0.0f);
        Aim(sizeless, XMFLOAT3(0, -1, 0));
        sizeless.UpdateCascades(*camera);
        EXPECT_TRUE(std::isfinite(sizeless.GetCascades()[0].scale.x));
    }
    {
        ScopedInt tooMany("ShadowMap.ShadowCascades", 12);
        CascadeLightSource light(10.0f, 64, 12, 0, XMFLOAT4(1, 1, 1, 1));
        ASSERT_NE(light.GetShadowMap(), nullptr);
        EXPECT_EQ(light.GetShadowMap()->GetDesc().ArraySize, 8u);
        EXPECT_EQ(light.GetShadowMap()->GetDepthStencilViews().size(), 8u);
        EXPECT_EQ(TextureManager::Instance()->Get(L"CascadeShadowMap" + std::to_wstring(first)), light.GetShadowMap());
    }
    EXPECT_EQ(ILight::GetShadowMapCounter(), first + 1);
}

template <class T> T At(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

bool AllZero(const uint8_t* bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void ExpectFloats(const uint8_t* bytes, size_t offset, std::vector<float> expected, float tolerance, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(At<float>(bytes, offset + 4 * i), expected[i], tolerance) << what << " float " << i;
}

// A light straight down: r = (1, 0, 0), u = normalise((1, 0, 0) x (0, -1, 0)) = (0, 0, -1), f = (0, -1, 0).
TEST(CascadeLightSource, FillsTheLightAttributeBlockAtItsOffsets)
{
    ASSERT_TRUE(StartWorldTestApplication());
    CascadeLightSource light(50.0f, kResolution, 4, 0, XMFLOAT4(1.0f, 0.5f, 0.25f, 1.0f));
    Aim(light, XMFLOAT3(0, -1, 0));
    // Looking straight up (pitch -90 degrees) the light is in the middle of the image.
    auto up = MakeCamera(0.1f, 1000.0f, XMFLOAT3(0, 2, 0), -XM_PI / 2, 0.0f, true);
    light.UpdateCascades(*up);

    alignas(16) uint8_t bytes[1024];
    std::memset(bytes, 0xCD, sizeof(bytes));
    LightAttributes& block = *reinterpret_cast<LightAttributes*>(bytes);
    EXPECT_EQ(&light.FillLightAttributes(block, *up, 2.0f), &block);

    ExpectFloats(bytes, 0, {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1}, 1e-6f, "orientation");
    ExpectFloats(bytes, 64, {0, 1, 0, 0}, 0.0f, "direction to light");
    // Straight ahead: x = y = 0, w = view depth of the direction = 1, z = far / (far - near).
    ExpectFloats(bytes, 80, {0, 0, 1000.0f / 999.9f, 1}, 1e-4f, "screen position");
    ASSERT_GT(up->GetWidth(), 2.0f);
    ExpectFloats(bytes, 96, {25.0f, 12.5f, 6.25f, 25.0f}, 1e-5f, "colour");
    for (int i = 0; i < 4; ++i)
    {
        const ShadowCascade& cascade = light.GetCascades()[size_t(i)];
        XMFLOAT4X4 expected;
        XMStoreFloat4x4(&expected, XMMatrixTranspose(XMMatrixMultiply(
                                       XMLoadFloat4x4(&cascade.viewProjection),
                                       XMMatrixMultiply(XMMatrixScaling(0.5f, -0.5f, 1.0f),
                                                        XMMatrixTranslation(0.5f, 0.5f, 0.0f)))));
        ExpectFloats(bytes, 112 + 64 * size_t(i), std::vector<float>(&expected.m[0][0], &expected.m[0][0] + 16), 1e-4f,
                     "shadow texture matrix");
        const size_t ranges = 624 + 48 * size_t(i);
        ExpectFloats(bytes, ranges, {cascade.scale.x, cascade.scale.y, cascade.scale.z, 0}, 0.0f, "scale");
        ExpectFloats(bytes, ranges + 16, {cascade.bias.x, cascade.bias.y, cascade.bias.z, 0}, 0.0f, "bias");
        ExpectFloats(bytes, ranges + 32, {cascade.startDistance, cascade.endDistance, 0, 0}, 0.0f, "range");
        EXPECT_NE(cascade.scale.x, 0.0f);
    }
    EXPECT_FLOAT_EQ(At<float>(bytes, 656 + 48 * 3 + 4), 1000.0f);
    EXPECT_EQ(At<int32_t>(bytes, 1008), 1);
    // Cascades past the count and the tail are zero.
    EXPECT_TRUE(AllZero(bytes, 112 + 64 * 4, 624));
    EXPECT_TRUE(AllZero(bytes, 624 + 48 * 4, 1008));
    EXPECT_TRUE(AllZero(bytes, 1012, 1024));

    // Level with the horizon the direction to the light has w = 0: no inf or NaN, (x, y) pointing
    // up the screen at length 100, and off screen.
    auto level = MakeCamera(0.1f, 1000.0f, XMFLOAT3(0, 2, 0), 0.0f, 0.0f, true);
    light.FillLightAttributes(block, *level, 1.0f);
    ExpectFloats(bytes, 80, {0, 100, 0, 0}, 1e-3f, "screen position at w = 0");
    EXPECT_EQ(At<int32_t>(bytes, 1008), 0);
    // Far off axis: a light almost due east seen looking north lands at x/w of about 1700 / aspect;
    // (x, y) is scaled to length 100 while z and w stay.
    Aim(light, XMFLOAT3(-1.0f, -0.01f, -0.001f));
    light.UpdateCascades(*level);
    const XMFLOAT4 toLight = light.GetDirectionToLight();
    const XMFLOAT4 screen = light.FillLightAttributes(block, *level, 1.0f).screenPosition;
    EXPECT_NEAR(std::sqrt(screen.x * screen.x + screen.y * screen.y), 100.0f, 1e-3f);
    EXPECT_GT(screen.x, 99.0f);
    EXPECT_NEAR(screen.y / screen.x, toLight.y / toLight.x * level->GetAspect(), 1e-3f);
    EXPECT_NEAR(screen.w, toLight.z, 1e-6f);
    EXPECT_NEAR(screen.z, 1000.0f / 999.9f, 1e-3f);
}
}   // namespace

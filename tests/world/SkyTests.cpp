// The sky over the in-game clock: the sun's direction read back from "GOSunLightBuffer", its
// colours, the moon's path, the night factor's moon and star colours, the scattering parameter
// record and a whole simulated day without a NaN in any sky object's world matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/Camera.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/Firmament.h"
#include "world/Moon.h"
#include "world/SkyPath.h"
#include "world/Sun.h"
#include "world/SunLightBuffer.h"

using namespace DirectX;

namespace
{
constexpr float kSunDistance = 1150.0f;
// The Firmament's third constructor argument; the scattering record hands it back unchanged as
// phaseFunctionG, which the record test compares for exact equality.
constexpr float kG = 0.76f;

// Builds a camera at (0, 1.8, 0) with an identity rotation quaternion and runs its PreRender once
// before returning, so the Firmament receives a camera that has already been through a frame step;
// the 0.1 passed here is also the bound the cascade splits are checked against below.
std::unique_ptr<Camera> MakeSkyCamera()
{
    auto camera =
        std::make_unique<Camera>(XMFLOAT3(0.0f, 1.8f, 0.0f), 60.0f, 0.1f, 1000.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    camera->PreRender();
    return camera;
}

// Writes the singleton clock directly; the time factor and delta time are zeroed first so that the
// sky updates a test runs read the clock as set instead of moving it on.
void SetSkyClock(int hour, int minute, float seconds)
{
    MyTime* time = MyTime::Instance();
    time->timeFactor = 0.0f;
    time->deltaTime = 0.0;
    time->clock.hour = hour;
    time->clock.minute = minute;
    time->clock.seconds = seconds;
}

// Latitude and time of year go through Configuration; the tests pass 2 as time of year, which
// DirectionAt treats as no tilt (see the TimeOfYear test), so at latitude 0 the noon light points
// straight down.
void SetWorld(float latitude, int timeOfYear)
{
    Configuration::SetFloat("World.Latitude", latitude);
    Configuration::SetEnum("World.TimeOfYear", timeOfYear);
}

// The sky's objects, taken off the renderable lists again when the test ends.
struct SkyObjects
{
    // Members are destroyed in reverse order of declaration, so the camera outlives the sky that
    // was handed camera.get().
    std::unique_ptr<Camera> camera = MakeSkyCamera();
    std::unique_ptr<Firmament> sky;
    std::unique_ptr<Moon> moon;

    explicit SkyObjects(float latitude)
    {
        sky = std::make_unique<Firmament>(camera.get(), kSunDistance, kG);
        // The moon's base colour (0.3, 0.025, 0.025) is scaled by the night factor: at midnight,
        // factor 6, the material colour reads (1.8, 0.15, 0.15).
        moon = std::make_unique<Moon>(45.0f, latitude, XMFLOAT3(0.3f, 0.025f, 0.025f));
        sky->SetMoon(moon.get());
    }
    // The destructor body runs before the unique_ptr members are destroyed, so all four pointers,
    // including the sun and its billboard reached through the sky, are still live while they are
    // taken off the lists.
    ~SkyObjects() { RemoveFromRenderableLists({sky.get(), moon.get(), sky->GetSun(), sky->GetSun()->GetBillboard()}); }
    // The Firmament's night factor follows the sun's direction of the frame before, so two frames.
    void Frames(int count = 2)
    {
        for (int i = 0; i < count; ++i)
        {
            sky->Update();
            moon->Update();
        }
    }
};

// Stores the matrix into plain floats so that each of its 16 entries can be tested; the first NaN
// or infinity returns false.
bool Finite(const XMMATRIX& m)
{
    XMFLOAT4X4 values;
    XMStoreFloat4x4(&values, m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(values.m[r][c]))
                return false;
    return true;
}

// Looks the buffer up by name and copies its device bytes into the C++ struct. A missing buffer
// yields no bytes, and any size mismatch records a failure and returns the zero-initialised struct
// rather than copying a partial or overlong block.
SunLightConstants ReadSunBuffer()
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** slot = device->FindConstantBuffer(L"GOSunLightBuffer");
    SunLightConstants buffer{};
    const std::vector<uint8_t> bytes = slot ? ReadBufferBytes(*device, *slot) : std::vector<uint8_t>{};
    EXPECT_EQ(bytes.size(), sizeof(SunLightConstants));
    if (bytes.size() == sizeof(SunLightConstants))
        std::memcpy(&buffer, bytes.data(), sizeof(buffer));
    return buffer;
}

TEST(Sun, DirectionFollowsTheClockAndIsReadBackFromTheSunLightBuffer)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetWorld(0.0f, 2);
    SkyObjects objects(0.0f);
    Sun* sun = objects.sky->GetSun();
    ASSERT_NE(sun, nullptr);

    struct Row
    {
        int hour, minute;
        XMFLOAT3 direction;
    };
    // At minute 12 of these four hours the light direction lies exactly on an axis: down at 12:12,
    // +z at 06:12, up at 00:12 and -z at 18:12. It is the way the light travels, so it points down
    // when the sun is overhead.
    const Row table[] = {
        {12, 12, XMFLOAT3(0.0f, -1.0f, 0.0f)},
        {6, 12, XMFLOAT3(0.0f, 0.0f, 1.0f)},
        {0, 12, XMFLOAT3(0.0f, 1.0f, 0.0f)},
        {18, 12, XMFLOAT3(0.0f, 0.0f, -1.0f)},
    };
    for (const Row& row : table)
    {
        SetSkyClock(row.hour, row.minute, 0.0f);
        // A single Update is enough here: the direction follows the current clock at once, unlike
        // the night factor, which needs the two frames of Frames.
        objects.sky->Update();
        objects.sky->PreRender();
        const SunLightConstants buffer = ReadSunBuffer();
        EXPECT_NEAR(buffer.SunDirection.x, row.direction.x, 1e-5f) << row.hour << ":" << row.minute;
        EXPECT_NEAR(buffer.SunDirection.y, row.direction.y, 1e-5f) << row.hour << ":" << row.minute;
        EXPECT_NEAR(buffer.SunDirection.z, row.direction.z, 1e-5f) << row.hour << ":" << row.minute;
        // The buffer holds the count as a float, so the configured integer, 0 if the key is
        // missing, is converted before comparing.
        EXPECT_EQ(buffer.CascadeCount, float(Configuration::GetInt("ShadowMap.ShadowCascades", 0)));
        // The cascades were fitted to the camera: the light's third orientation row is the direction
        // it travels, and every cascade has a box and a split beyond the camera's near plane.
        const XMFLOAT4X4& orientation = sun->GetLightOrientation();
        EXPECT_NEAR(orientation.m[2][0], row.direction.x, 1e-5f) << row.hour << ":" << row.minute;
        EXPECT_NEAR(orientation.m[2][1], row.direction.y, 1e-5f) << row.hour << ":" << row.minute;
        EXPECT_NEAR(orientation.m[2][2], row.direction.z, 1e-5f) << row.hour << ":" << row.minute;
        // Bounded by the count read back, so with zero cascades nothing is checked; the 0.1 is the
        // near value given to MakeSkyCamera.
        for (int i = 0; i < int(buffer.CascadeCount); ++i)
        {
            EXPECT_GT(buffer.Cascades[i].Scale.x, 0.0f) << "cascade " << i;
            EXPECT_GT(SunLightBuffer::Split(buffer, size_t(i)), 0.1f) << "cascade " << i;
        }
        // The light's position stands opposite the direction at the billboard distance.
        const XMFLOAT3 position = sun->GetPosition();
        // Example: at 12:12 the direction's y is -1, so the sun stands at y = 1000; at 06:12 and
        // 18:12 it is 0.
        EXPECT_NEAR(position.y, -1000.0f * row.direction.y, 1e-2f);
    }

    // At noon the light is the day colour at full intensity; at midnight it is the night ambient.
    SetSkyClock(12, 12, 0.0f);
    // The last table row left the clock at 18:12, so two updates let every per-frame value settle
    // at noon before PreRender and the read.
    objects.Frames();
    objects.sky->PreRender();
    SunLightConstants noon = ReadSunBuffer();
    EXPECT_NEAR(noon.SunLightColour.x, 1.0f, 1e-5f);
    EXPECT_NEAR(noon.SunLightColour.z, 1.0f, 1e-5f);
    EXPECT_EQ(sun->GetColor().w, 1.0f);
    EXPECT_NEAR(noon.SunAmbientColour.y, 0.15f, 1e-5f);
    SetSkyClock(0, 12, 0.0f);
    objects.Frames();
    objects.sky->PreRender();
    SunLightConstants midnight = ReadSunBuffer();
    // The night light is not zero: midnight still gives 0.045 red and 0.025 green in the light
    // colour and 0.045 blue in the ambient.
    EXPECT_NEAR(midnight.SunLightColour.x, 0.045f, 1e-5f);
    EXPECT_NEAR(midnight.SunLightColour.y, 0.025f, 1e-5f);
    EXPECT_NEAR(midnight.SunAmbientColour.z, 0.045f, 1e-5f);
    // Straight below: drawn facing straight down, azimuth 0 and elevation pi/2.
    EXPECT_EQ(sun->GetAngles().x, 0.0f);
    // 1.5707964f is pi/2 rounded to float.
    EXPECT_FLOAT_EQ(sun->GetAngles().y, 1.5707964f);
}

TEST(Sun, TimeOfYearTiltsTheDirectionAlongTheAxis)
{
    // sin(23.5 degrees) = 0.3987491 along the latitude-0 axis (1, 0, 0), then normalised.
    const float tilt = 0.3987491f;
    // Worked: tilt squared is 0.159, length = sqrt(1.159) = 1.0766, so summer expects x = 0.3704
    // and y = -0.9289; winter flips only the sign of x.
    const float length = std::sqrt(1.0f + tilt * tilt);
    ClockTime noon;
    noon.hour = 12;
    noon.minute = 12;
    const XMFLOAT3 summer = Sun::DirectionAt(noon, 0.0f, 0);
    EXPECT_NEAR(summer.x, tilt / length, 1e-5f);
    EXPECT_NEAR(summer.y, -1.0f / length, 1e-5f);
    const XMFLOAT3 winter = Sun::DirectionAt(noon, 0.0f, 1);
    EXPECT_NEAR(winter.x, -tilt / length, 1e-5f);
    EXPECT_NEAR(winter.y, -1.0f / length, 1e-5f);
    // Only time of year 0 and 1 tilt; 2, 7 and -1 all give the untilted noon direction straight
    // down.
    for (int other : {2, 7, -1})
    {
        const XMFLOAT3 none = Sun::DirectionAt(noon, 0.0f, other);
        EXPECT_NEAR(none.x, 0.0f, 1e-5f) << other;
        EXPECT_NEAR(none.y, -1.0f, 1e-5f) << other;
    }
}

TEST(Sun, IntensityFadesAQuarterPerUpdateAtDuskAndReturnsAboveTheFadeHeight)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetWorld(0.0f, 2);
    SkyObjects objects(0.0f);
    Sun* sun = objects.sky->GetSun();
    // 06:20: the sun stands 2 degrees high (height 0.035, below the fade height 0.175).
    SetSkyClock(6, 20, 0.0f);
    // Each update multiplies the intensity by 0.75 starting from 1, so the ninth gives 0.75^9 =
    // 0.0750847; the tenth would give 0.0563 but reads 0, so a value that small is cut to zero and
    // stays there.
    const float expected[] = {0.75f,      0.5625f,    0.421875f,  0.31640625f, 0.2373047f, 0.1779785f,
                              0.1334839f, 0.1001129f, 0.0750847f, 0.0f,        0.0f};
    for (float value : expected)
    {
        sun->Update();
        EXPECT_NEAR(sun->GetColor().w, value, 1e-6f);
    }
    // Low sun: the light colour lies between rise-dawn orange and white by the height.
    const float height = sun->GetDirectionToSun().y;
    EXPECT_NEAR(sun->GetColor().y, 0.6470588f + height * (1.0f - 0.6470588f), 1e-5f);
    EXPECT_NEAR(sun->GetColor().z, height, 1e-5f);
    // 09:12: height 0.707, full intensity at once.
    SetSkyClock(9, 12, 0.0f);
    sun->Update();
    // 09:12 is three hours, 45 degrees, past sunrise; above the fade height the intensity is 1
    // after one update instead of climbing back in steps.
    EXPECT_EQ(sun->GetColor().w, 1.0f);
}

TEST(Moon, StandsTwelveHoursBehindTheSunWithoutTheTilt)
{
    ClockTime clock;
    clock.hour = 18;
    clock.minute = 12;
    // Moon::DirectionAt takes no time of year and points toward the moon; at 18:12 it gives -z,
    // the same vector as the sun's light direction then, which is opposite the direction to the
    // sun.
    const XMFLOAT3 dusk = Moon::DirectionAt(clock, 0.0f);
    EXPECT_NEAR(dusk.x, 0.0f, 1e-5f);
    EXPECT_NEAR(dusk.y, 0.0f, 1e-5f);
    EXPECT_NEAR(dusk.z, -1.0f, 1e-5f);
    clock.hour = 0;
    const XMFLOAT3 midnight = Moon::DirectionAt(clock, 0.0f);
    EXPECT_NEAR(midnight.y, 1.0f, 1e-5f);
    // The zenith gives azimuth 0 and elevation pi/2, the same pair the sun reports when straight
    // below.
    const XMFLOAT2 angles = SkyPath::AnglesOf(midnight);
    EXPECT_EQ(angles.x, 0.0f);
    EXPECT_FLOAT_EQ(angles.y, 1.5707964f);
}

TEST(Firmament, MoonAndStarColoursFollowTheNightFactorAtNoonAndMidnight)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetWorld(0.0f, 2);
    SkyObjects objects(0.0f);

    SetSkyClock(12, 12, 0.0f);
    objects.Frames();
    // The factor is (0.2 + y) / 0.2 with y the height of the sun's light direction; at noon y = -1
    // gives -4, which reads back as 0, so negative values are cut to zero.
    EXPECT_EQ(objects.sky->GetNightFactor(), 0.0f);
    EXPECT_EQ(objects.moon->GetNightFactor(), 0.0f);
    XMFLOAT4 moon = objects.moon->GetMaterialColor();
    // The moon's colour is its base colour times the night factor, so by day it is black while
    // alpha stays 1.
    EXPECT_EQ(moon.x, 0.0f);
    EXPECT_EQ(moon.y, 0.0f);
    EXPECT_EQ(moon.z, 0.0f);
    EXPECT_EQ(moon.w, 1.0f);

    SetSkyClock(0, 12, 0.0f);
    objects.Frames();
    // The sun straight below: (0.2 + 1) / 0.2 = 6.
    EXPECT_NEAR(objects.sky->GetNightFactor(), 6.0f, 1e-5f);
    moon = objects.moon->GetMaterialColor();
    // Worked: (0.3, 0.025, 0.025) x 6 = (1.8, 0.15, 0.15).
    EXPECT_NEAR(moon.x, 1.8f, 1e-5f);
    EXPECT_NEAR(moon.y, 0.15f, 1e-5f);
    EXPECT_NEAR(moon.z, 0.15f, 1e-5f);
    EXPECT_EQ(moon.w, 1.0f);
    // The moon at the zenith, 1000 units up.
    EXPECT_NEAR(XMVectorGetY(objects.moon->GetWorldMatrix().r[3]), 1000.0f, 1e-2f);

    // On the horizon the factor is 1 (the sun at 18:12 travels along -z).
    SetSkyClock(18, 12, 0.0f);
    objects.Frames();
    // At 18:12 the light direction's y is 0, so the factor is (0.2 + 0) / 0.2 = 1.
    EXPECT_NEAR(objects.sky->GetNightFactor(), 1.0f, 1e-4f);
}

TEST(Firmament, AWholeDayPutsNoNaNIntoAnySkyObjectsWorldMatrix)
{
    ASSERT_TRUE(StartWorldTestApplication());
    struct Case
    {
        float latitude;
        int timeOfYear;
    };
    // The cases include both poles and 66.5 degrees, each paired with one time of year: 2
    // untilted, 1 and 0 tilted.
    for (const Case& c : {Case{0.0f, 2}, Case{30.0f, 1}, Case{66.5f, 0}, Case{90.0f, 0}, Case{-90.0f, 1}})
    {
        SetWorld(c.latitude, c.timeOfYear);
        SkyObjects objects(c.latitude);
        Sun* sun = objects.sky->GetSun();
        int bad = 0;
        // Every half minute of the day, plus the exact quarter days where the sun stands on an axis.
        for (int step = 0; step <= 2 * 24 * 60; ++step)
        {
            // Step 1464 is 12:12:00 and step 1465 is 12:12:30; the last step, 2880, wraps back to
            // 00:00:00.
            SetSkyClock((step / 120) % 24, (step / 2) % 60, (step % 2) * 30.0f);
            // One update per step suffices because only finiteness is checked here, not values
            // that lag a frame behind.
            objects.Frames(1);
            objects.sky->PreRender();
            objects.moon->PreRender();
            const bool finite = Finite(sun->GetWorldMatrix()) && Finite(sun->GetBillboard()->GetWorldMatrix()) &&
                                Finite(objects.moon->GetWorldMatrix()) && Finite(objects.sky->GetWorldMatrix()) &&
                                std::isfinite(objects.sky->GetNightFactor());
            bad += !finite;
            // bad has already been incremented, so only the first three bad steps of a case get
            // their own message; the total is checked after the loop.
            if (!finite && bad < 4)
                ADD_FAILURE() << "latitude " << c.latitude << " time of year " << c.timeOfYear << " step " << step;
        }
        EXPECT_EQ(bad, 0) << "latitude " << c.latitude;
    }
}

TEST(Firmament, WithoutScatteringHasTheSkyTheSunPassAndTheSunOnly)
{
    ASSERT_TRUE(StartWorldTestApplication());
    // Already false after start-up; set again so that this test does not depend on a value another
    // test left behind.
    Configuration::SetBool("ALS.Enable", false);
    SkyObjects objects(0.0f);
    Firmament& sky = *objects.sky;
    EXPECT_FALSE(sky.IsScatteringEnabled());
    EXPECT_EQ(sky.GetScatteringContainer(), nullptr);
    ASSERT_NE(sky.GetSunPass(), nullptr);
    EXPECT_EQ(sky.GetSunPass()->GetName(), L"SunRenderPass");
    EXPECT_TRUE(sky.GetSunPass()->IsAutoAssign());
    EXPECT_TRUE(sky.GetSunPass()->AreShadersCreated());
    EXPECT_EQ(sky.GetRenderPassNames(), (std::vector<std::wstring>{L"SkyRenderPass"}));
    EXPECT_EQ(sky.GetSun()->GetRenderPassNames(), (std::vector<std::wstring>{L"SunRenderPass"}));
    EXPECT_EQ(sky.GetComponents().size(), 1u);

    // The sun's buffer sits behind the three per-object buffers of "GOBuf", vertex and pixel stage.
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** sunBuffer = device->FindConstantBuffer(L"GOSunLightBuffer");
    ASSERT_NE(sunBuffer, nullptr);
    const BufferContainer* shared = BufferContainerManager::Instance()->Get(L"GOBuf");
    for (uint32_t stage : {uint32_t(Material::VertexStage), uint32_t(Material::PixelStage)})
    {
        const std::vector<ID3D11Buffer**>& list = shared->GetConstantBuffers(stage);
        ASSERT_EQ(list.size(), 4u) << stage;
        EXPECT_EQ(list[3], sunBuffer) << stage;
    }
    D3D11_BUFFER_DESC desc{};
    (*sunBuffer)->GetDesc(&desc);
    // 480 is the layout's 468 bytes (cascadeCount at offset 464 plus 4) rounded up to the next
    // multiple of 16.
    EXPECT_EQ(desc.ByteWidth, 480u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);
}

TEST(Firmament, ScatteringRecordClampsTheFirstCascadeAndTheMinMaxResolution)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Configuration::SetBool("ALS.Enable", true);
    struct Row
    {
        int cascades, resolution, firstConfigured, firstExpected, minMaxExpected;
        int cascadesExpected;
    };
    // Twelve cascades are more than the light holds: eight are kept, and the first ray-marched
    // cascade stays within them.
    for (const Row& row : {Row{3, 512, 5, 2, 128, 3}, Row{3, 1024, -4, 0, 256, 3}, Row{1, 4096, 0, 0, 256, 1},
                           Row{4, 512, 1, 1, 128, 4}, Row{12, 512, 9, 7, 128, 8}})
    {
        // The rows fit a first ray-marched cascade clamped to [0, kept cascades - 1]: 5 with 3
        // cascades gives 2, -4 gives 0 and 9 with 8 kept gives 7. The min-max resolution fits a
        // quarter of the shadow map resolution capped at 256: 512 gives 128, and both 1024 and
        // 4096 give 256.
        Configuration::SetInt("ShadowMap.ShadowCascades", row.cascades);
        Configuration::SetInt("ShadowMap.Resolution", row.resolution);
        Configuration::SetInt("ALS.FirstCascadeToRayMarch", row.firstConfigured);
        // Built after the three settings are written, once per row, so each row gets a Firmament
        // that reads that row's values.
        SkyObjects objects(0.0f);
        const ScatteringParameters& p = objects.sky->GetScatteringParameters();
        EXPECT_TRUE(objects.sky->IsScatteringEnabled());
        EXPECT_EQ(p.cascadeCount, row.cascadesExpected);
        EXPECT_EQ(objects.sky->GetSun()->GetCascadeCount(), row.cascadesExpected);
        EXPECT_EQ(objects.sky->GetSun()->GetFirstRayMarchedCascade(), row.firstExpected);
        objects.sky->PreRender();
        // The count read back from the device must agree with the clamped count, not the
        // configured twelve.
        EXPECT_EQ(ReadSunBuffer().CascadeCount, float(row.cascadesExpected));
        EXPECT_EQ(p.shadowMapResolution, row.resolution);
        EXPECT_EQ(p.firstCascadeToRayMarch, row.firstExpected) << row.firstConfigured;
        EXPECT_EQ(p.minMaxShadowMapResolution, row.minMaxExpected) << row.resolution;
        EXPECT_EQ(p.epipolarSliceCount, 1024);
        EXPECT_EQ(p.maxSamplesInSlice, 1024);
        EXPECT_TRUE(p.use1DMinMaxShadowMap);
        EXPECT_EQ(p.phaseFunctionG, kG);
        ASSERT_NE(objects.sky->GetScatteringContainer(), nullptr);
        EXPECT_EQ(objects.sky->GetScatteringContainer()->GetConstantBuffers(Material::PixelStage).size(), 5u);
    }
    // Writes the cascade, resolution and ray-march settings back so that later tests in this
    // process do not see this test's values.
    Configuration::SetBool("ALS.Enable", false);
    Configuration::SetInt("ShadowMap.ShadowCascades", 4);
    Configuration::SetInt("ShadowMap.Resolution", 2048);
    Configuration::SetInt("ALS.FirstCascadeToRayMarch", 2);
}

// Bytes of a named constant buffer, read back from the device.
std::vector<uint8_t> ReadNamedBuffer(const wchar_t* name)
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** slot = device->FindConstantBuffer(name, false);
    // A missing buffer gives an empty vector, which the caller's size assertion then rejects.
    return slot ? ReadBufferBytes(*device, *slot) : std::vector<uint8_t>{};
}

TEST(Firmament, ScatteringBuffersAreWrittenPerEyeFromTheRecordAndTheSun)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetWorld(0.0f, 2);
    Configuration::SetBool("ALS.Enable", true);
    Configuration::SetInt("ShadowMap.ShadowCascades", 3);
    Configuration::SetInt("ShadowMap.Resolution", 512);
    Configuration::SetInt("ALS.FirstCascadeToRayMarch", 1);
    Configuration::SetFloat("ALS.ScatteringScale.Value", 0.5f);
    Configuration::SetBool("ALS.CorrectScatteringAtDepthBreaks", true);
    {
        // The inner block ends the sky objects' lifetime before the settings are written back
        // below.
        SkyObjects objects(0.0f);
        SetSkyClock(12, 12, 0.0f);
        objects.Frames();
        objects.sky->PreRender();
        // PreRender and PostRender both run before any read, so the buffers are read after the
        // whole frame's render steps.
        objects.sky->PostRender();

        const std::vector<uint8_t> effectBytes = ReadNamedBuffer(L"LightScatteringEffectParams");
        ASSERT_EQ(effectBytes.size(), sizeof(LightScatteringEffectParams));
        LightScatteringEffectParams effect;
        std::memcpy(static_cast<void*>(&effect), effectBytes.data(), sizeof(effect));
        // 1/512 = 0.001953125 is exact in float, so plain equality holds; the 128 below is again a
        // quarter of 512.
        EXPECT_EQ(effect.InverseShadowMapResolution.x, 1.0f / 512.0f);
        EXPECT_EQ(effect.InverseShadowMapResolution.y, 1.0f / 512.0f);
        EXPECT_EQ(effect.FirstCascadeToRayMarch, 1.0f);
        EXPECT_EQ(effect.ScatteringCascadeCount, 3.0f);
        EXPECT_EQ(effect.MaxSamplesInSlice, 1024u);
        EXPECT_EQ(effect.ScatteringShadowMapResolution, 512u);
        EXPECT_EQ(effect.MinMaxShadowMapResolution, 128u);
        EXPECT_EQ(effect.SkyVisible, 1u);
        EXPECT_EQ(effect.CorrectScatteringAtDepthBreaks, 1u);

        // At 12:12 the sun stands straight above; its noon colour (1, 1, 1, 1) x 0.5 x 12.5.
        const std::vector<uint8_t> lightBytes = ReadNamedBuffer(L"LightScatteringLightAttrb");
        // Only the leading sizeof(LightAttributes) bytes of the 1024 read back are copied into the
        // struct.
        ASSERT_EQ(lightBytes.size(), 1024u);
        LightAttributes light;
        std::memcpy(static_cast<void*>(&light), lightBytes.data(), sizeof(light));
        EXPECT_NEAR(light.directionToLight.x, 0.0f, 1e-5f);
        EXPECT_NEAR(light.directionToLight.y, 1.0f, 1e-5f);
        EXPECT_NEAR(light.directionToLight.z, 0.0f, 1e-5f);
        EXPECT_NEAR(light.colour.x, 6.25f, 1e-4f);
        EXPECT_NEAR(light.colour.w, 6.25f, 1e-4f);
        for (const float value : {light.screenPosition.x, light.screenPosition.y, light.screenPosition.w})
            EXPECT_TRUE(std::isfinite(value));
    }
    Configuration::SetBool("ALS.Enable", false);
    Configuration::SetBool("ALS.CorrectScatteringAtDepthBreaks", false);
    Configuration::SetInt("ShadowMap.ShadowCascades", 4);
    Configuration::SetInt("ShadowMap.Resolution", 2048);
    Configuration::SetInt("ALS.FirstCascadeToRayMarch", 2);
}

TEST(Firmament, SkyConstantsFollowThePhaseFunctionAndTheAerosolScales)
{
    ScatteringParameters p;
    p.phaseFunctionG = 0.76f;
    p.aerosolDensityScale = 1.0f;
    p.aerosolAbsorptionScale = 0.1f;
    const LightScatteringSkyParams sky = Firmament::ComputeSkyParams(p);
    // g = 0.76: 3 (1 - 0.5776) / (2 x 2.5776) = 0.2458101; 1 + g^2 = 1.5776; -2 g = -1.52.
    EXPECT_NEAR(sky.PhaseTerms.x, 0.2458101f, 1e-6f);
    EXPECT_NEAR(sky.PhaseTerms.y, 1.5776f, 1e-6f);
    EXPECT_NEAR(sky.PhaseTerms.z, -1.52f, 1e-6f);
    EXPECT_EQ(sky.PhaseTerms.w, 1.0f);
    // Mie extinction 2.2e-5 is the scattering 2e-5 times (1 + 0.1), the absorption scale; angular
    // Mie divides the scattering by 4 pi = 12.566371.
    EXPECT_NEAR(sky.MieScattering.x, 2e-5f, 1e-11f);
    EXPECT_NEAR(sky.MieExtinction.y, 2.2e-5f, 1e-11f);
    EXPECT_NEAR(sky.AngularMieScattering.z, 2e-5f / 12.566371f, 1e-12f);
    // The total extinction adds the Rayleigh extinction to the Mie extinction, checked in x.
    EXPECT_NEAR(sky.TotalExtinction.x, 5.804543e-06f + 2.2e-5f, 1e-11f);
    EXPECT_EQ(sky.RayleighExtinction.z, 3.311258e-05f);
    EXPECT_EQ(sky.AngularRayleighScattering.y, 8.094767e-07f);
    EXPECT_EQ(sky.PhaseFunctionG, 0.76f);
}
}   // namespace

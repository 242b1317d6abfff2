/*
 * Drives the world's sun as both a light and a sky disc. The constructor reads the shadow-map and
 * colour settings, makes a second quad that shares the sun's material, and attaches the sun
 * constant buffer. Update turns the direction with the in-game clock, derives the position, angles
 * and colours from it, and places both quads. PreRender then builds the quads' world matrices,
 * refits the cascades and uploads the colours Update last computed.
 */
#include "world/Sun.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/QuadGeometry.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"
#include "world/SkyPassSupport.h"
#include "world/SkyPath.h"

using namespace DirectX;

namespace
{
const wchar_t* const kMaterialName = L"Sun";
const wchar_t* const kSunTextureName = L"SunYello.dds";
const std::vector<std::wstring> kSunPassNames{L"SunRenderPass"};
// sin(23.5 degrees): the axial tilt, as an offset along the rotation axis.
const float kAxialTilt = std::sin(0.4101524f);
// Radians per second each quad turns about its own centre.
constexpr float kRollSpeed = 0.075f;
// At or below this height the light fades out; above it the light is at full intensity.
constexpr float kFadeHeight = 0.175f;
constexpr float kFadeCutoff = 0.1f;
// A little below the horizon the direct light gives way to the ambient colour.
constexpr float kBelowHorizon = -0.02f;

// The first cascade the light's fitting anchors at the camera, within the cascades it has.
int ClampedFirstCascade()
{
    // Both reads are clamped. For example, 4 cascades with a first cascade of 7 give 3, and 0
    // cascades give 0, because the upper bound never drops below 0.
    const int cascades = std::clamp(Configuration::GetInt("ShadowMap.ShadowCascades", 0), 0, int(kMaxShadowCascades));
    return std::clamp(Configuration::GetInt("ALS.FirstCascadeToRayMarch", 0), 0, std::max(cascades - 1, 0));
}

XMFLOAT3 Lerp(const XMFLOAT3& a, const XMFLOAT3& b, float t)
{
    return XMFLOAT3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}
}   // namespace

// Negative resolution or cascade settings are raised to 0 before the unsigned cast; otherwise -1
// would become 4294967295.
Sun::Sun(ComponentOwner<GameObject>* owner, float distance, Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(kMaterialName), new QuadGeometry(),
                 BufferContainerManager::Instance()->Get(L"GOBuf"), kSunPassNames),
      CascadeLightSource(distance, uint32_t(std::max(Configuration::GetInt("ShadowMap.Resolution", 0), 0)),
                         uint32_t(std::max(Configuration::GetInt("ShadowMap.ShadowCascades", 0), 0)),
                         ClampedFirstCascade(), XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f)),
      Component<GameObject>(owner), m_camera(camera), m_angularSpeed(SkyPath::kAngularSpeed),
      m_ambientNight(Configuration::GetFloat3("Sun.LightColor.AmbientNight", XMFLOAT3(0.045f, 0.025f, 0.045f))),
      m_ambientDay(Configuration::GetFloat3("Sun.LightColor.AmbientDay", XMFLOAT3(0.085f, 0.15f, 0.125f))),
      m_dayColour(Configuration::GetFloat3("Sun.LightColor.Day", XMFLOAT3(1.0f, 1.0f, 1.0f))),
      m_riseDawnColour(Configuration::GetFloat3("Sun.LightColor.RiseDawn", XMFLOAT3(1.0f, 0.6470588f, 0.0f)))
{
    Material* material = GetMaterial();
    // The billboard shares the material, the "GOBuf" container and the passes but has its own
    // quad, so the two can roll separately. It is released with Destroy.
    m_billboard =
        new Renderable(material, new QuadGeometry(), BufferContainerManager::Instance()->Get(L"GOBuf"), kSunPassNames);
    m_timeOfYear = Configuration::GetEnum<int32_t>("World.TimeOfYear", 0);
    m_latitude = Configuration::GetFloat("World.Latitude", 0.0f);

    // The material is shared by every sun; it gets its texture and sampler once.
    SkyPassSupport::TextureQuadMaterial(material, kSunTextureName);
    SunLightBuffer::Attach();

    m_rotationAxis = SkyPath::RotationAxis(m_latitude);
    m_tiltOffset =
        XMFLOAT3(m_rotationAxis.x * kAxialTilt, m_rotationAxis.y * kAxialTilt, m_rotationAxis.z * kAxialTilt);
}

Sun::~Sun()
{
    if (m_billboard)
        m_billboard->Destroy();
}

XMFLOAT3 Sun::DirectionAt(const ClockTime& clock, float latitudeDegrees, int timeOfYear)
{
    const XMFLOAT3 axis = SkyPath::RotationAxis(latitudeDegrees);
    XMFLOAT3 d = SkyPath::TurnForward(SkyPath::DayAngle(clock, SkyPath::kSunriseSeconds), axis);
    const float tilt = timeOfYear == 0 ? kAxialTilt : timeOfYear == 1 ? -kAxialTilt : 0.0f;
    // Adding the tilt along the axis before normalising bends the whole daily path. A unit d plus
    // 0.399 times the axis is rescaled back to length 1.
    d = XMFLOAT3(d.x + axis.x * tilt, d.y + axis.y * tilt, d.z + axis.z * tilt);
    return SkyPath::Normalised(d);
}

void Sun::Start()
{
    // The material colour is set only here. Update changes the light colour through SetColor.
    SetMaterialColor(GetColor());
}

void Sun::Update()
{
    const ClockTime& clock = MyTime::Instance()->clock;
    SetDirection(DirectionAt(clock, m_latitude, m_timeOfYear));

    const float delta = float(MyTime::Instance()->deltaTime);
    m_roll[0] -= kRollSpeed * delta;
    m_roll[1] += kRollSpeed * delta;
    // Starting at 5 radians, m_roll[1] passes pi on the first frame and drops to about -1.28.
    // m_roll[0] first wraps after about (5 + pi) / 0.075, roughly 109 seconds.
    if (m_roll[1] > XM_PI)
        m_roll[1] -= XM_2PI;
    if (m_roll[0] < -XM_PI)
        m_roll[0] += XM_2PI;

    // The sun is seen opposite its travel direction. Travel (0, -1, 0) puts it at (0, 1000, 0),
    // which is both the light's position and the quads' place.
    m_directionToSun = XMFLOAT3(-m_direction.x, -m_direction.y, -m_direction.z);
    const XMFLOAT2 angles = SkyPath::AnglesOf(m_directionToSun);
    m_azimuth = angles.x;
    m_elevation = angles.y;
    CascadeLightSource::SetPosition(XMFLOAT3(m_directionToSun.x * m_billboardDistance,
                                             m_directionToSun.y * m_billboardDistance,
                                             m_directionToSun.z * m_billboardDistance));
    SetDirectionToLight(XMFLOAT4(m_directionToSun.x, m_directionToSun.y, m_directionToSun.z, 0.0f));

    UpdateColours();
    PlaceQuads();
}

void Sun::UpdateColours()
{
    const float height = std::clamp(m_directionToSun.y, 0.0f, 1.0f);
    // Each channel takes the larger of the night ambient and the day ambient scaled by height. At
    // height 0.5 with the defaults, red is max(0.045, 0.0425) = 0.045 and green is max(0.025,
    // 0.075) = 0.075.
    m_ambientColour = XMFLOAT4(std::max(m_ambientNight.x, m_ambientDay.x * height),
                               std::max(m_ambientNight.y, m_ambientDay.y * height),
                               std::max(m_ambientNight.z, m_ambientDay.z * height), 0.0f);

    XMFLOAT4 colour = GetColor();
    const XMFLOAT3 light = Lerp(m_riseDawnColour, m_dayColour, height);
    float intensity = colour.w;
    // At or below the fade height, the intensity falls by a quarter per Update from the previous
    // w, so the fade counts frames rather than seconds. It goes 1, 0.75, 0.5625, and so on,
    // reaching about 0.075 after nine frames, then 0 on the next. It stays 0 until the height
    // passes 0.175, when it jumps to 1.
    if (height <= kFadeHeight)
        intensity = intensity < kFadeCutoff ? 0.0f : intensity - 0.25f * intensity;
    else
        intensity = 1.0f;
    colour = XMFLOAT4(light.x, light.y, light.z, intensity);
    // Between -0.02 and 0 the clamped height is 0, so the light is the rise-dawn colour. From
    // -0.02 down, the light is the ambient colour.
    if (m_directionToSun.y <= kBelowHorizon)
        colour = XMFLOAT4(m_ambientColour.x, m_ambientColour.y, m_ambientColour.z, intensity);
    SetColor(colour);
}

void Sun::PlaceQuads()
{
    const XMFLOAT3 position(-m_direction.x * m_billboardDistance, -m_direction.y * m_billboardDistance,
                            -m_direction.z * m_billboardDistance);
    // Smaller high in the sky: half the disc at the zenith.
    const float size = m_direction.y < 0.0f ? (0.5f * m_direction.y + 1.0f) * m_discSize : m_discSize;
    const XMFLOAT2 angles(m_azimuth, m_elevation);
    SetPlacementFromAngles(position, angles, size, m_roll[0]);
    if (m_billboard)
        m_billboard->SetPlacementFromAngles(position, angles, size, m_roll[1]);
}

void Sun::PreRender()
{
    // The world matrices are built from the placements that PlaceQuads set in Update.
    UpdateWorldMatrix();
    if (m_billboard)
        m_billboard->UpdateWorldMatrix();
    ComponentOwner<ILight>::PreRender();
    // The cascades follow the camera's current eye (the camera's own PreRender comes first).
    if (m_camera)
        UpdateCascades(*m_camera);
    const XMFLOAT4& colour = GetColor();
    // The buffer is mapped with write-discard on every PreRender, so each eye gets the cascades
    // just fitted to it.
    SunLightBuffer::Upload(*this, XMFLOAT3(colour.x, colour.y, colour.z),
                           XMFLOAT3(m_ambientColour.x, m_ambientColour.y, m_ambientColour.z));
}

void Sun::FillLightBuffer(SunLightConstants& buffer) const
{
    const XMFLOAT4& colour = GetColor();
    // Writes the same values as Upload, into a caller's struct, without mapping any buffer.
    SunLightBuffer::Fill(buffer, *this, XMFLOAT3(colour.x, colour.y, colour.z),
                         XMFLOAT3(m_ambientColour.x, m_ambientColour.y, m_ambientColour.z));
}

/*
 * A moon billboard in "SunRenderPass". Each frame it is placed kDistance units along the direction
 * opposite to the sky path's forward vector for the clock, with its day angle offset by twelve
 * hours. Its colour is scaled by the night factor.
 */
#include "world/Moon.h"

#include "graphics/BufferContainerManager.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/QuadGeometry.h"
#include "world/SkyPassSupport.h"
#include "world/SkyPath.h"

using namespace DirectX;

namespace
{
const wchar_t* const kMoonTextureName = L"moon_1k.tif";
// Twelve hours behind the sun.
constexpr float kMoonOffsetSeconds = SkyPath::kSunriseSeconds + 43200.0f;
constexpr float kDistance = 1000.0f;
}   // namespace

Moon::Moon(float size, float latitudeDegrees, const XMFLOAT3& colour)
    : GameObject(Transformation(), MaterialManager::Instance()->Get(L"Moon"), new QuadGeometry(),
                 BufferContainerManager::Instance()->Get(L"GOBuf"), {L"SunRenderPass"}),
      m_angularSpeed(SkyPath::kAngularSpeed), m_size(size), m_latitude(latitudeDegrees),
      m_rotationAxis(SkyPath::RotationAxis(latitudeDegrees)), m_colour(colour)
{
    Material* material = GetMaterial();
    material->SetColor(XMFLOAT4(colour.x, colour.y, colour.z, 1.0f));
    // The material is shared by every moon; it gets its texture and sampler once.
    SkyPassSupport::TextureQuadMaterial(material, kMoonTextureName);
}

XMFLOAT3 Moon::DirectionAt(const ClockTime& clock, float latitudeDegrees)
{
    const XMFLOAT3 d0 =
        SkyPath::TurnForward(SkyPath::DayAngle(clock, kMoonOffsetSeconds), SkyPath::RotationAxis(latitudeDegrees));
    // The moon sits on the far side of the turned forward vector, so the path's direction is
    // negated before normalising.
    return SkyPath::Normalised(XMFLOAT3(-d0.x, -d0.y, -d0.z));
}

void Moon::Update()
{
    const XMFLOAT3 toward = DirectionAt(MyTime::Instance()->clock, m_latitude);
    // The direction is unit length, so the moon is always 1000 units away; its angles turn the
    // quad to match that direction.
    SetPlacementFromAngles(XMFLOAT3(toward.x * kDistance, toward.y * kDistance, toward.z * kDistance),
                           SkyPath::AnglesOf(toward), m_size, 0.0f);
    // Only RGB is scaled: a night factor of 0 leaves a black moon with alpha 1.
    SetMaterialColor(
        XMFLOAT4(m_nightFactor * m_colour.x, m_nightFactor * m_colour.y, m_nightFactor * m_colour.z, 1.0f));
    GameObject::Update();
}

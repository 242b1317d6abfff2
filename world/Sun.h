#pragma once

#include <cstdint>

#include "platform/math/XMath.h"
#include "scene/CascadeLightSource.h"
#include "scene/Component.h"
#include "scene/Renderable.h"
#include "world/SunLightBuffer.h"

class Camera;
class GameObject;
struct ClockTime;

// The world's one light and its visible disc. Every frame it turns its direction with the in-game
// clock, the latitude ("World.Latitude") and the time of year ("World.TimeOfYear"), derives light
// and ambient colours from its height, and places two counter-rotating quads (its own and a
// billboard) where it stands in the sky; per eye it refits the shadow cascades to the camera
// and fills "GOSunLightBuffer", which every renderable drawn with the shared container "GOBuf"
// receives.
// A component of the Firmament, whose lifecycle drives it.
class Sun : public Renderable, public CascadeLightSource, public Component<GameObject>
{
public:
    // Creates "GOSunLightBuffer" (once per device) and appends it to "GOBuf"'s vertex and pixel lists.
    // The cascades are fitted to the camera's current eye (none without a camera).
    Sun(ComponentOwner<GameObject>* owner, float distance, Camera* camera);
    // Requests the billboard's deletion.
    ~Sun() override;

    void Start() override;
    void PreRender() override;
    void Update() override;

    // The light's position is minus its direction times the billboard distance (w = 0); its
    // direction (GetDirection) is the way it travels, straight down at noon at latitude 0.
    using CascadeLightSource::GetPosition;
    using CascadeLightSource::GetPositionVector;
    const DirectX::XMFLOAT3& GetDirectionToSun() const { return m_directionToSun; }
    const DirectX::XMFLOAT4& GetAmbientColour() const { return m_ambientColour; }
    DirectX::XMFLOAT2 GetAngles() const { return DirectX::XMFLOAT2(m_azimuth, m_elevation); }
    Renderable* GetBillboard() const { return m_billboard; }
    CascadeLightSource* GetLight() { return this; }
    uint32_t GetShadowMapResolution() const { return m_resolution; }

    // The direction the light travels at that clock time (time of year 0 adds the axial tilt, 1
    // subtracts it, any other value uses none), normalised.
    static DirectX::XMFLOAT3 DirectionAt(const ClockTime& clock, float latitudeDegrees, int timeOfYear);
    // Writes the buffer's 480 bytes for the current direction, colours and cascades.
    void FillLightBuffer(SunLightConstants& buffer) const;

private:
    void UpdateColours();
    void PlaceQuads();

    Camera* m_camera = nullptr;
    Renderable* m_billboard = nullptr;
    float m_roll[2] = {5.0f, 5.0f};
    float m_billboardDistance = 1000.0f;
    float m_discSize = 50.5f;
    float m_azimuth = 0.0f;
    float m_elevation = 0.0f;
    int32_t m_timeOfYear = 0;
    float m_angularSpeed;
    float m_latitude = 0.0f;
    DirectX::XMFLOAT3 m_tiltOffset{};
    DirectX::XMFLOAT3 m_rotationAxis{};
    DirectX::XMFLOAT3 m_directionToSun{};
    DirectX::XMFLOAT4 m_ambientColour{};
    DirectX::XMFLOAT3 m_ambientNight;
    DirectX::XMFLOAT3 m_ambientDay;
    DirectX::XMFLOAT3 m_dayColour;
    DirectX::XMFLOAT3 m_riseDawnColour;
};

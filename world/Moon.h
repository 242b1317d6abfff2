#pragma once

#include "platform/math/XMath.h"
#include "scene/GameObject.h"

struct ClockTime;

// A textured quad that circles the sky twelve hours behind the sun and glows only at night: its
// colour is the night factor (written by the Firmament every frame) times its own colour. Drawn
// by the Firmament's additive pre-render pass "SunRenderPass".
class Moon : public GameObject
{
public:
    // size: the quad's edge scale; latitude in degrees; colour at a night factor of 1.
    Moon(float size, float latitudeDegrees, const DirectX::XMFLOAT3& colour);
    ~Moon() override = default;

    void Update() override;

    void SetNightFactor(float factor) { m_nightFactor = factor; }
    float GetNightFactor() const { return m_nightFactor; }

    // The unit direction toward the moon at that clock time (latitude only; no time-of-year tilt).
    static DirectX::XMFLOAT3 DirectionAt(const ClockTime& clock, float latitudeDegrees);

private:
    float m_nightFactor = 0.0f;
    float m_angularSpeed;
    float m_size;
    float m_latitude;
    DirectX::XMFLOAT3 m_rotationAxis;
    DirectX::XMFLOAT3 m_colour;
};

#pragma once

#include <string>
#include <vector>

#include <d3d11_1.h>

#include "platform/math/XMath.h"
#include "scene/GameObject.h"
#include "world/ScatteringConstants.h"

class BufferContainer;
class Camera;
class CascadeLightSource;
class Material;
class Moon;
class RenderPass;
class Stars;
class Sun;
struct RenderPassInit;

// The sky of the scene: owns the Sun (as a component), points to the Moon and the Stars, turns
// the sun's height into the night factor that brightens them, and creates the additive pre-render
// pass "SunRenderPass" that draws the sun's quads and the moon. Its own renderable is the plain
// sky, a full-screen strip drawn by the configured "SkyRenderPass". With "ALS.Enable" it also reads
// the scattering parameters, creates the scattering constant buffers and the light-scattering chain
// (on the camera, on itself and on the sun's light), which then paints the sky in place of the strip.
class Firmament : public GameObject
{
public:
    // sunDistance: the light's distance for the shadow cascades (the camera's far plane x 1.15);
    // g: the phase-function value.
    Firmament(Camera* camera, float sunDistance, float g);
    ~Firmament() override = default;

    // Per eye: the scattering constants when scattering is on, then the components.
    void PostRender() override;
    // The night factor from the sun's direction, handed to the moon and the stars, then the components.
    void Update() override;

    // Fills the parameter record from the light and the "ALS" keys.
    void ReadScatteringSettings(Sun* light);
    void ReadLensFlareSettings();
    // The scattering shaders' macros, from the configuration. The shaders the build compiles take
    // the atmosphere's dimensions and the sample step from "LightScatteringSkyParams" instead
    // (ComputeSkyParams), so the configuration reaches them without a rebuild.
    static void SetScatteringMacros(RenderPassInit& description);
    // Appends the linear-clamp, linear-border and comparison samplers to the pixel stage.
    static void AddScatteringSamplers(Material* material);
    // max(0, 0.2 + d.y) / 0.2 for the direction d the sunlight travels: 0 with the sun above
    // about 11.5 degrees, 1 on the horizon, 6 straight below.
    static float NightFactorFor(const DirectX::XMFLOAT3& sunDirection);
    // The sky constants of the parameter record.
    static LightScatteringSkyParams ComputeSkyParams(const ScatteringParameters& parameters);

    void SetMoon(Moon* moon) { m_moon = moon; }
    void SetStars(Stars* stars) { m_stars = stars; }
    Sun* GetSun() const { return m_sun; }
    Moon* GetMoon() const { return m_moon; }
    Stars* GetStars() const { return m_stars; }
    Camera* GetCamera() const { return m_camera; }
    RenderPass* GetSunPass() const { return m_sunPass; }
    bool IsScatteringEnabled() const { return m_scatteringEnabled; }
    float GetNightFactor() const { return m_nightFactor; }
    const ScatteringParameters& GetScatteringParameters() const { return m_parameters; }
    BufferContainer* GetScatteringContainer() const { return m_scatteringContainer; }

private:
    void CreateSkyPass();
    void CreateSunPass();
    void CreateScatteringBuffers();
    // The light-scattering chain, in the order its passes run every frame.
    void CreateScatteringPasses();
    void WriteEffectParams();
    // The sun's light-attribute block for the camera's current eye, at the scattering scale.
    void WriteLightAttributes();

    ScatteringParameters m_parameters;
    float m_g;
    std::wstring m_shineTexture;
    std::vector<std::wstring> m_flareTextures;
    float m_flareScale = 0.0f;
    DirectX::XMFLOAT2 m_shineScale{};
    Sun* m_sun = nullptr;
    Moon* m_moon = nullptr;
    Stars* m_stars = nullptr;
    Camera* m_camera;
    bool m_scatteringEnabled = false;
    BufferContainer* m_scatteringContainer = nullptr;
    ID3D11Buffer** m_effectParams = nullptr;
    ID3D11Buffer** m_lightAttributes = nullptr;
    ID3D11Buffer** m_skyParams = nullptr;
    ID3D11Buffer** m_miscDynamic = nullptr;
    RenderPass* m_sunPass = nullptr;
    float m_nightFactor = 0.0f;
};

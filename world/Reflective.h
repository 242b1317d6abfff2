#pragma once

#include <string>
#include <vector>

#include "graphics/Material.h"
#include "scene/IShadowReceiver.h"

class ILight;
class Texture;

// The reflective floor's material: drawn by the pass "ReflectiveFloorPass" with a diffuse texture
// (pixel slot 0), the light's cascaded shadow map or the blank placeholder "FullLightMap" (slot 1),
// a normal map (slot 2) and a third texture (slot 3), and the samplers the floor shader reads.
// Joins the PhongShading registry, which deletes it at exit if nobody did before, and takes the
// scene's shadow-casting light from it (PhongShading::ReceiveShadowsFrom), also when built later.
class Reflective : public Material, public IShadowReceiver
{
public:
    Reflective();
    Reflective(const Reflective&) = delete;
    Reflective& operator=(const Reflective&) = delete;
    ~Reflective() override;

    // {"ReflectiveFloorPass"}: every renderable made with this material is drawn by that pass.
    std::vector<std::wstring> GetRenderPasses() override;

    // Rebuilds every texture and sampler list from the textures held; call again after the shadow
    // map changed.
    void BindResources();
    // Takes the light's shadow-map array and binds it; a null light (or one without a map) goes
    // back to the placeholder.
    void SetShadowMap(ILight* light) override;

    Texture* GetDiffuseTexture() const { return m_diffuse; }
    Texture* GetNormalMap() const { return m_normalMap; }
    Texture* GetThirdTexture() const { return m_third; }
    Texture* GetShadowMap() const { return m_shadowMap; }

    // The placeholder shadow map, one object shared with every PhongShading
    // (PhongShading::GetFullLightMap).
    static Texture* GetFullLightMap();

private:
    Texture* m_diffuse = nullptr;
    Texture* m_normalMap = nullptr;
    Texture* m_third = nullptr;
    Texture* m_shadowMap = nullptr;
};

#pragma once
// The engine's lit material: diffuse, shadow, normal and specular maps in pixel slots 0 to 3 with
// three samplers. Every PhongShading joins a process-wide registry when built and leaves it when
// deleted; those still alive at process exit are deleted then. Through the registry every lit
// material receives the scene's shadow-casting light (ReceiveShadowsFrom).

#include "graphics/Material.h"
#include "scene/IShadowReceiver.h"

#include <string>
#include <vector>

class ILight;
class Texture;

class PhongShading : public Material, public IShadowReceiver
{
public:
    // Takes "dummyNormalMap.dds" and "defaultWhite.dds" from the TextureManager, white colour.
    explicit PhongShading(Texture* diffuseMap);
    PhongShading(const PhongShading& other);
    PhongShading& operator=(const PhongShading&) = delete;
    ~PhongShading() override;

    // Rebuilds the pixel-stage texture and sampler lists; every other stage is emptied.
    void BindTextures();
    void SetDiffuseMap(Texture* texture);
    void SetNormalMap(Texture* texture);
    // Takes the light's shadow-map array for slot 1; a null light (or one without a map) goes back
    // to the shared "FullLightMap".
    void SetShadowMap(ILight* light) override;

    Texture* GetDiffuseMap() const { return diffuseMap; }
    Texture* GetNormalMap() const { return normalMap; }
    Texture* GetSpecularMap() const { return specularMap; }
    Texture* GetShadowMap() const { return shadowMap; }

    static void RegisterMaterial(Material* material);
    // Removes the first entry equal to the material; nothing when it is absent.
    static void UnregisterMaterial(Material* material);
    // Deletes every registered material (last first) and frees the registry; once, at exit.
    static void DeleteRegisteredMaterials();
    static const std::vector<Material*>& GetRegistry();

    // The scene's shadow-casting light for every lit material: each registered material (lit
    // materials and the reflective floor) takes the light's shadow-map array now, and each one made
    // later takes it when built. Called where the scene adds its light; null goes back to
    // "FullLightMap" for all.
    static void ReceiveShadowsFrom(ILight* light);
    // The shadow-map array new lit materials take; null (they take "FullLightMap") until
    // ReceiveShadowsFrom names a light.
    static Texture* GetReceivedShadowMap();

    // The samplers of lit materials: the surface maps, the shadow map read as it is, and the
    // shadow map compared against.
    static D3D11_SAMPLER_DESC DiffuseSampler();
    static D3D11_SAMPLER_DESC ShadowSampler();
    static D3D11_SAMPLER_DESC ShadowComparisonSampler();

    // The blank shadow map of every lit material without a light, shared by PhongShading and the
    // reflective floor: a zeroed texture array shaped like a light's ("ShadowMap.Resolution",
    // "ShadowMap.ShadowCascades" up to 8, "ShadowMap.Use32Bit"), which in reversed depth shadows
    // nothing. Made at the first call and kept by the TextureManager as "FullLightMap"; null when
    // the device refuses it (a size of 0 when the keys are missing), with the device's error logged.
    static Texture* GetFullLightMap();

private:
    Texture* diffuseMap = nullptr;
    Texture* normalMap = nullptr;
    Texture* specularMap = nullptr;
    // The received light's array when built after ReceiveShadowsFrom; null without a light's
    // shadow-map array: slot 1 then holds "FullLightMap" (fully lit).
    Texture* shadowMap = nullptr;
};

// A new PhongShading with "defaultWhite.dds", also added to the MaterialManager under the name (the
// manager keeps a plain copy of its own). The returned material belongs to the registry, which
// deletes it at exit unless it was deleted before; the manager's copy is a separate object, so
// each is deleted exactly once.
PhongShading* CreatePhongMaterial(const std::wstring& name);

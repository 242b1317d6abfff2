#pragma once
// The engine's lit material: diffuse, shadow, normal and specular maps in pixel slots 0 to 3 with
// three samplers. Every PhongShading joins a process-wide registry when built and leaves it when
// deleted; those still alive at process exit are deleted then.

#include "graphics/Material.h"

#include <vector>

class Texture;

class PhongShading : public Material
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

    // The samplers of lit materials: the surface maps, the shadow map read as it is, and the
    // shadow map compared against.
    static D3D11_SAMPLER_DESC DiffuseSampler();
    static D3D11_SAMPLER_DESC ShadowSampler();
    static D3D11_SAMPLER_DESC ShadowComparisonSampler();

private:
    Texture* diffuseMap = nullptr;
    Texture* normalMap = nullptr;
    Texture* specularMap = nullptr;
    // Null without a light's shadow-map array: the shader then reads depth 0, i.e. fully lit.
    Texture* shadowMap = nullptr;
};

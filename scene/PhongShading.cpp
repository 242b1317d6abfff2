#include "scene/PhongShading.h"

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/SamplerDescription.h"
#include "graphics/TextureManager.h"

namespace
{
constexpr uint32_t kAllStages = 1 | 2 | 4 | 8 | 16;

std::vector<Material*>& Registry()
{
    static std::vector<Material*> registry;
    return registry;
}

// Deletes the materials still registered when the process ends.
struct RegistryReaper
{
    // Touching the registry first makes it outlive the reaper.
    RegistryReaper() { Registry(); }
    ~RegistryReaper() { PhongShading::DeleteRegisteredMaterials(); }
} g_reaper;
}   // namespace

D3D11_SAMPLER_DESC PhongShading::DiffuseSampler()
{
    return DescribeSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_COMPARISON_ALWAYS, 1,
                           0.0f);
}

// This filter does not compare; NEVER only keeps the description valid (the runtime refuses 0).
D3D11_SAMPLER_DESC PhongShading::ShadowSampler()
{
    return DescribeSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_NEVER);
}

// Greater passes, since the shadow depth is reversed.
D3D11_SAMPLER_DESC PhongShading::ShadowComparisonSampler()
{
    return DescribeSampler(D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP,
                           D3D11_COMPARISON_GREATER);
}

PhongShading::PhongShading(Texture* diffuse) : diffuseMap(diffuse)
{
    TextureManager* textures = TextureManager::Instance();
    normalMap = textures->Get(L"dummyNormalMap.dds");
    specularMap = textures->Get(L"defaultWhite.dds");
    RegisterMaterial(this);
    SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    BindTextures();
}

PhongShading::PhongShading(const PhongShading& other)
    : Material(other), diffuseMap(other.diffuseMap), normalMap(other.normalMap), specularMap(other.specularMap),
      shadowMap(other.shadowMap)
{
    RegisterMaterial(this);
}

PhongShading::~PhongShading()
{
    UnregisterMaterial(this);
}

void PhongShading::BindTextures()
{
    SetTextures(kAllStages, {});
    SetSamplers(kAllStages, {});
    SetTexture(diffuseMap, 0);
    SetTexture(shadowMap, 1);
    SetTexture(normalMap, 2);
    SetTexture(specularMap, 3);
    D3DClass* device = Application::GetD3DClass();
    if (!device || !device->GetDevice())
        return;
    AddSampler(device->GetSamplerState(DiffuseSampler()));
    AddSampler(device->GetSamplerState(ShadowSampler()));
    AddSampler(device->GetSamplerState(ShadowComparisonSampler()));
}

void PhongShading::SetDiffuseMap(Texture* texture)
{
    diffuseMap = texture;
    BindTextures();
}

void PhongShading::SetNormalMap(Texture* texture)
{
    normalMap = texture;
    BindTextures();
}

void PhongShading::RegisterMaterial(Material* material)
{
    Registry().push_back(material);
}

void PhongShading::UnregisterMaterial(Material* material)
{
    std::vector<Material*>& registry = Registry();
    for (size_t i = 0; i < registry.size(); ++i)
    {
        if (registry[i] != material)
            continue;
        registry[i] = registry.back();
        registry.pop_back();
        return;
    }
}

void PhongShading::DeleteRegisteredMaterials()
{
    std::vector<Material*>& registry = Registry();
    while (!registry.empty())
    {
        Material* material = registry.back();
        registry.pop_back();
        delete material;
    }
    registry.shrink_to_fit();
}

const std::vector<Material*>& PhongShading::GetRegistry()
{
    return Registry();
}

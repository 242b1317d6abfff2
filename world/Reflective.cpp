/*
 * Sets up the floor material's textures and samplers and keeps them in step with the shadow map.
 * The constructor fills the diffuse, normal and third slots from the texture manager and takes the
 * shadow map PhongShading currently hands out, then registers and binds. SetShadowMap swaps the
 * map and rebinds, and the destructor leaves the registry.
 */
#include "world/Reflective.h"

#include <vector>

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/ILight.h"
#include "scene/PhongShading.h"

Reflective::Reflective()
{
    TextureManager* textures = TextureManager::Instance();
    m_diffuse = textures->Get(L"defaultWhite.dds");
    m_normalMap = textures->Get(L"dummyNormalMap.dds");
    m_third = textures->Get(L"defaultWhite.dds");
    m_shadowMap = PhongShading::GetReceivedShadowMap();
    PhongShading::RegisterMaterial(this);
    BindResources();
}

Reflective::~Reflective()
{
    PhongShading::UnregisterMaterial(this);
}

std::vector<std::wstring> Reflective::GetRenderPasses()
{
    return {L"ReflectiveFloorPass"};
}

void Reflective::BindResources()
{
    // Both lists are emptied first, so each call rebuilds slots 0 to 3 and the sampler order from
    // scratch instead of appending.
    ClearTextures();
    ClearSamplers();
    D3DClass* device = Application::GetD3DClass();
    auto sampler = [device](const D3D11_SAMPLER_DESC& desc)
    { return device ? device->GetSamplerState(desc) : nullptr; };

    AddSampler(sampler(PhongShading::DiffuseSampler()));
    SetTexture(m_diffuse, 0);
    // With a shadow map the sampler list holds three entries (diffuse, shadow, comparison); with
    // the placeholder it holds only the diffuse one.
    if (m_shadowMap)
    {
        SetTexture(m_shadowMap, 1);
        AddSampler(sampler(PhongShading::ShadowSampler()));
        AddSampler(sampler(PhongShading::ShadowComparisonSampler()));
    }
    else
    {
        SetTexture(GetFullLightMap(), 1);
    }
    SetTexture(m_normalMap, 2);
    SetTexture(m_third, 3);
}

void Reflective::SetShadowMap(ILight* light)
{
    m_shadowMap = light ? light->GetShadowMap() : nullptr;
    BindResources();
}

Texture* Reflective::GetFullLightMap()
{
    return PhongShading::GetFullLightMap();
}

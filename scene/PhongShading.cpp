/*
 * Implements the lit material's texture binding, its shared blank shadow map and the registry of
 * live lit materials. Each constructor binds the four maps and three samplers and adds the
 * material to a function-local registry; the destructor removes it, and a file-level reaper
 * deletes whatever remains at exit. ReceiveShadowsFrom stores the light's array in a file-level
 * pointer that later constructors copy, then hands the light to each registered shadow receiver.
 * Binding needs a device: without one the texture slots are set but no samplers are added.
 */
#include "scene/PhongShading.h"

#include <algorithm>
#include <cstdint>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/D3DClass.h"
#include "graphics/MaterialManager.h"
#include "graphics/SamplerDescription.h"
#include "graphics/ShaderStageBits.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/ILight.h"

namespace
{
// The most slices a light's shadow-map array has.
constexpr int kMaxShadowSlices = 8;
const wchar_t* const kFullLightMapName = L"FullLightMap";

// The process-wide blank shadow map, once made.
Texture* g_fullLightMap = nullptr;
// The shadow-map array of the light every lit material receives (ReceiveShadowsFrom); the texture
// stays with the TextureManager.
Texture* g_receivedShadowMap = nullptr;

// A function-local static is built on first use, so it exists whatever order this file's globals
// are initialised in.
std::vector<Material*>& ShadedMaterials()
{
    static std::vector<Material*> registry;
    return registry;
}

// Deletes the materials still registered when the process ends.
struct RegistryReaper
{
    // Touching the registry first makes it outlive the reaper.
    RegistryReaper() { ShadedMaterials(); }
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

// Copying the received array at construction lets a material made after ReceiveShadowsFrom cast
// shadows without another call.
PhongShading::PhongShading(Texture* diffuse) : diffuseMap(diffuse), shadowMap(g_receivedShadowMap)
{
    TextureManager* textures = TextureManager::Instance();
    normalMap = textures->Get(L"dummyNormalMap.dds");
    specularMap = textures->Get(L"defaultWhite.dds");
    RegisterMaterial(this);
    SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    BindTextures();
}

// The copy shares the original's textures and bindings through Material's copy, but registers
// itself, so each object's destructor removes only its own entry.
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
    // Emptying every drawing stage first drops slots and samplers from an earlier call; the
    // samplers are then added in the order diffuse, shadow, comparison.
    SetTextures(ShaderStageBits::kDrawingStages, {});
    SetSamplers(ShaderStageBits::kDrawingStages, {});
    SetTexture(diffuseMap, 0);
    // GetFullLightMap itself returns null without a device, which leaves slot 1 empty.
    SetTexture(shadowMap ? shadowMap : GetFullLightMap(), 1);
    SetTexture(normalMap, 2);
    SetTexture(specularMap, 3);
    D3DClass* device = Application::GetD3DClass();
    // Without a device the four slots stay bound but the sampler list stays empty.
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

void PhongShading::SetShadowMap(ILight* light)
{
    shadowMap = light ? light->GetShadowMap() : nullptr;
    BindTextures();
}

Texture* PhongShading::GetFullLightMap()
{
    if (g_fullLightMap)
        return g_fullLightMap;
    D3DClass* device = Application::GetD3DClass();
    if (!device || !device->GetDevice())
        return nullptr;
    // Negative settings become 0, and the cascade count is held between 0 and 8.
    const int resolution = std::max(Configuration::GetInt("ShadowMap.Resolution", 0), 0);
    const int cascades = std::clamp(Configuration::GetInt("ShadowMap.ShadowCascades", 0), 0, kMaxShadowSlices);
    const bool use32Bit = Configuration::GetBool("ShadowMap.Use32Bit", false);

    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(UINT(resolution), UINT(resolution), use32Bit ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_R16_TYPELESS,
                      D3D11_BIND_SHADER_RESOURCE, UINT(cascades));

    // Zero depth everywhere, one record per slice.
    const UINT rowPitch = (use32Bit ? 4u : 2u) * desc.Width;
    const UINT slicePitch = rowPitch * desc.Height;
    // One zero buffer serves every slice: with 16-bit depth at resolution 1024 the row pitch is
    // 2048 bytes and the slice 2097152 bytes, and each slice record points at the same buffer.
    std::vector<uint8_t> zeros(slicePitch);
    std::vector<D3D11_SUBRESOURCE_DATA> slices(desc.ArraySize,
                                               D3D11_SUBRESOURCE_DATA{zeros.data(), rowPitch, slicePitch});
    // With 0 cascades the array size is 0 and no initial data is passed.
    ID3D11Resource** resource = device->CreateTexture2D(desc, slices.empty() ? nullptr : slices.data());
    // A failure leaves g_fullLightMap null, so the next call tries to create it again.
    if (!resource || !*resource)
        return nullptr;

    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    // The typeless storage is read as R32_FLOAT or R16_UNORM to match the chosen width.
    view.Format = use32Bit ? DXGI_FORMAT_R32_FLOAT : DXGI_FORMAT_R16_UNORM;
    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray.MostDetailedMip = 0;
    view.Texture2DArray.MipLevels = 1;
    view.Texture2DArray.FirstArraySlice = 0;
    view.Texture2DArray.ArraySize = desc.ArraySize;
    g_fullLightMap = Texture::CreateFromResourceWithViewDesc(resource, kFullLightMapName, view);
    return g_fullLightMap;
}

void PhongShading::RegisterMaterial(Material* material)
{
    ShadedMaterials().push_back(material);
}

void PhongShading::UnregisterMaterial(Material* material)
{
    std::vector<Material*>& registry = ShadedMaterials();
    for (size_t i = 0; i < registry.size(); ++i)
    {
        if (registry[i] != material)
            continue;
        // Moving the last entry into the hole makes removal constant time but changes the
        // registry's order.
        registry[i] = registry.back();
        registry.pop_back();
        return;
    }
}

void PhongShading::DeleteRegisteredMaterials()
{
    std::vector<Material*>& registry = ShadedMaterials();
    while (!registry.empty())
    {
        Material* material = registry.back();
        // Popping before the delete means the destructor's UnregisterMaterial finds nothing and
        // leaves the vector untouched.
        registry.pop_back();
        delete material;
    }
    registry.shrink_to_fit();
}

const std::vector<Material*>& PhongShading::GetRegistry()
{
    return ShadedMaterials();
}

void PhongShading::ReceiveShadowsFrom(ILight* light)
{
    // Storing the array first makes later materials take the same one; the cast skips registered
    // materials that are not shadow receivers.
    g_receivedShadowMap = light ? light->GetShadowMap() : nullptr;
    for (Material* material : ShadedMaterials())
        if (IShadowReceiver* receiver = dynamic_cast<IShadowReceiver*>(material))
            receiver->SetShadowMap(light);
}

Texture* PhongShading::GetReceivedShadowMap()
{
    return g_receivedShadowMap;
}

PhongShading* CreatePhongMaterial(const std::wstring& name)
{
    // Made with new so the registry can delete it at exit; its constructor has already registered
    // it and bound its textures before Add runs.
    auto* material = new PhongShading(TextureManager::Instance()->Get(L"defaultWhite.dds"));
    MaterialManager::Instance()->Add(name, *material);
    return material;
}

/*
 * Builds the night-sky object. The constructor first hooks the object into an additive sky pass.
 * It then paints the star cube on the CPU with StarFieldGenerator and uploads the six faces as one
 * cube texture on material slot 3, with a linear, clamping sampler. Each Update copies the night
 * factor into the material colour, and QueryGeometry reads that colour back. m_sizeScale is set in
 * the initialiser list, so it is ready when CreateStarTexture hands it to the generator.
 */
#include "world/Stars.h"

#include <array>
#include <chrono>
#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "world/SkyPassSupport.h"
#include "world/StarFieldGenerator.h"

using namespace DirectX;

namespace
{
const char* const kStream = "StarNoise";
const wchar_t* const kStarTextureName = L"NightSkyStars";

D3D11_SAMPLER_DESC StarSamplerDesc()
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    desc.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    // A filtering sampler: "never" stands for the unused comparison, which Direct3D refuses as 0.
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    return desc;
}
}   // namespace

Stars::Stars(float starDensity, const XMFLOAT3& starDustColour)
    : GameObject(Transformation(), MaterialManager::Instance()->Get(L"ProceduralStars"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"GOBuf"), {L"DefaultRenderPass"}),
      m_starDensity(starDensity), m_starDustColour(starDustColour),
      m_sizeScale(StarFieldGenerator::SizeScaleForWidth(Configuration::GetInt("Window.Width", 0)))
{
    CreateSkyPass();
    CreateStarTexture();
}

void Stars::CreateSkyPass()
{
    // The stars add to the sky below them; drawn by their own pass only.
    m_skyPass =
        SkyPassSupport::CreateAdditivePass(L"SkyboxPreRender", L"vsGenerateFullScreenSkybox", L"psSkybox", false);
    if (!m_skyPass)
    {
        Debug::LogError("Stars: no render-pass scheduler; the stars are not drawn", LogLevel::Error);
        return;
    }
    m_skyPass->AddRenderable(this);
    // Drops the names given to the base, "DefaultRenderPass" among them, so only m_skyPass draws
    // the object. When no pass was created, the early return above keeps those names.
    ClearRenderPassNames();
}

void Stars::CreateStarTexture()
{
    // The stream is seeded here, before GenerateCube draws its noise offsets and face seeds from
    // it.
    Random::Seed(kStream);
    StarFieldGenerator generator(m_faceSize, m_starDensity, m_sizeScale);
    Debug::Log("Start creating 3D star noise");
    const auto start = std::chrono::steady_clock::now();
    // Blocks until all six worker threads have joined, so the timing covers painting only and not
    // the upload below.
    std::array<StarFieldGenerator::Face, StarFieldGenerator::kFaceCount> faces = generator.GenerateCube(kStream);
    m_generationMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    D3DClass* device = Application::GetD3DClass();
    // Without a device the painted faces are discarded and the material gets neither texture nor
    // sampler. The finish message is still logged.
    if (device)
    {
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = m_faceSize;
        desc.Height = m_faceSize;
        desc.MipLevels = 1;
        desc.ArraySize = StarFieldGenerator::kFaceCount;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        desc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
        std::array<D3D11_SUBRESOURCE_DATA, StarFieldGenerator::kFaceCount> initial{};
        for (size_t face = 0; face < initial.size(); ++face)
            initial[face] = D3D11_SUBRESOURCE_DATA{faces[face].data(), m_faceSize * 4, 0};

        // If creation yields no resource, m_starTexture stays null, and that null is what the
        // material receives on slot 3.
        if (ID3D11Resource** resource = device->CreateTexture2D(desc, initial.data()))
        {
            D3D11_SHADER_RESOURCE_VIEW_DESC view{};
            view.Format = desc.Format;
            view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
            view.TextureCube.MipLevels = 1;
            m_starTexture = Texture::CreateFromResourceWithViewDesc(resource, kStarTextureName, view);
        }
        Material* material = GetMaterial();
        material->SetTexture(m_starTexture, kTextureSlot);
        material->AddSampler(device->GetSamplerState(StarSamplerDesc()));
    }
    // Adding 0.5 before truncating rounds the non-negative time to the nearest millisecond; for
    // example, 812.6 becomes 813.
    Debug::Log("Finished creating star noise in " + std::to_string(int(m_generationMilliseconds + 0.5)) + " ms.");
}

void Stars::Update()
{
    // Writing one value to all four channels lets QueryGeometry test for a zero factor.
    // SetNightFactor only stores the factor, so a change shows from the next Update on.
    SetMaterialColor(XMFLOAT4(m_nightFactor, m_nightFactor, m_nightFactor, m_nightFactor));
}

bool Stars::QueryGeometry(const Camera* camera, uint32_t flags)
{
    // A full-screen cube-map read per pixel that adds exactly zero: skipped.
    const XMFLOAT4 colour = GetMaterialColor();
    if (colour.x == 0.0f && colour.y == 0.0f && colour.z == 0.0f && colour.w == 0.0f)
        return false;
    return GameObject::QueryGeometry(camera, flags);
}

/*
 * Builds the camera's tone-mapping chain. A horizontal and a vertical blur pass turn the
 * material's low-resolution image into a bloom image, and the reduction chain sums the colour
 * copy. A final full-screen pass with psCopyWithToneMap then reads the colour copy, the bloom
 * image and the reduction result as textures 0, 1 and 2. The constructor wires all of this once.
 * Update rewrites the blur constants each frame, OnResize resizes the images, targets, reduction
 * and final constants together, and the destructor detaches what it made from passes that outlive
 * it.
 */
#include "world/HDRToneMapBloom.h"

#include <cstring>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/FrameWorker.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "shaders/HDRFinalCB.hlsli"
#include "world/HDRReductionChain.h"
#include "world/HDRToneMapBloomMaterial.h"
#include "world/PostProcessSupport.h"

namespace
{
constexpr float kWhiteLuminance = 1000.0f;

HDRToneMapBloomMaterial* MakeMaterial(Camera* camera)
{
    // The material is registered by name and deleted by this component's destructor.
    auto* material = new HDRToneMapBloomMaterial(camera);
    MaterialManager::Instance()->Add(L"HDRToneMapBloomMaterial", *material);
    return material;
}

ID3D11SamplerState** LinearClamp()
{
    return PostProcess::GetSampler(PostProcess::LinearSampler(D3D11_TEXTURE_ADDRESS_CLAMP, 0, 0.0f, 0.0f));
}
}   // namespace

HDRToneMapBloom::HDRToneMapBloom(Camera* camera, int32_t blurSize)
    : CameraComponent(camera), Renderable(MakeMaterial(camera), new FullScreenQuad(), nullptr, {})
{
    hdrMaterial = static_cast<HDRToneMapBloomMaterial*>(GetMaterial());
    reduction = std::make_unique<HDRReductionChain>();
    D3DClass* device = Application::GetD3DClass();
    Texture* lowRes = hdrMaterial->GetLowResTexture();
    // An early return leaves every pass null and the reduction unbuilt; the destructor and
    // OnResize both tolerate that.
    if (!device || !Application::GetRenderPassManager() || !lowRes)
    {
        Debug::LogError("HDRToneMapBloom: no device, scheduler or camera image; no tone mapping", LogLevel::Error);
        return;
    }

    // Both blur images copy the low-resolution image's description, so the blurs run at that size.
    blurIntermediate = Texture::Create(lowRes->GetDesc(), L"HDRTmpBlurResult");
    bloomImage = Texture::Create(lowRes->GetDesc(), L"BlurredHDRImage");
    // Stored here and copied into HDRBlurConfig on every Update.
    blurConstants.BlurSize = blurSize;

    BufferContainer* blurStep = BufferContainerManager::Instance()->Get(L"HDRBlurStep");
    // Both blur quads share the HDRBlurStep container, so this one buffer configures both blur
    // directions.
    blurStep->AddConstantBuffer(Material::PixelStage, device->CreateConstantBuffer<LensFlareConstants>(L"HDRBlurConfig"));

    horizontalPass = MakeBlurPass("PostProcessing.LensFlareBlurHorizontal", L"HDRHorizontalBlur", L"HDRHorizontalBlur",
                                  lowRes, blurIntermediate);
    verticalPass = MakeBlurPass("PostProcessing.LensFlareBlurVertical", L"HDRVerticalBlur", L"HDRVerticalBlur",
                                blurIntermediate, bloomImage);

    Material* final = MaterialManager::Instance()->Get(L"FinalHDRToneMapBloom");
    final->SetTexture(hdrMaterial->GetColourCopy(), 0);
    final->SetTexture(bloomImage, 1);
    final->AddSampler(LinearClamp());

    // Null while the light-scattering buffers do not exist; the tone-mapping shader does not read it.
    BufferContainer* bloomContainer = BufferContainerManager::Instance()->Get(L"HDRBloomContainer");
    ID3D11Buffer** scatteringParameters = device->FindConstantBuffer(L"LightScatteringEffectParams", false);
    if (!scatteringParameters)
        Debug::Log("HDRToneMapBloom: no light-scattering parameters when it is made (the sky makes them after the "
                   "camera); their slot stays empty");
    // Added even when null, so the final constants added below still come second in this
    // container.
    bloomContainer->AddConstantBuffer(Material::PixelStage, scatteringParameters);

    // The reduction sums the full-resolution colour copy, not the low-resolution image.
    reduction->Build(hdrMaterial->GetColourCopy());
    final->SetTexture(reduction->GetResult(), 2);
    bloomContainer->AddConstantBuffer(Material::PixelStage, device->CreateConstantBuffer<HDRFinalConstants>(L"HDRFinalCB"));
    // Must follow the creation of HDRFinalCB, because WriteFinalConstants finds it by name.
    WriteFinalConstants();
    MakeToneMapPass();
}

HDRToneMapBloom::~HDRToneMapBloom()
{
    // The passes outlive this component, so their callbacks are cleared before anything those
    // callbacks could reach is torn down.
    for (RenderPass* pass : {horizontalPass, verticalPass, toneMapPass})
        if (pass)
            pass->SetRenderCallback(nullptr);
    // At shutdown the frame worker may have deleted the quads already.
    for (Renderable* quad : quads)
        if (FrameWorker::IsListed(quad))
            quad->Destroy();
    // Destroying the chain detaches its dispatches from their passes.
    reduction.reset();
    // The component leaves its material's pass before that material is deleted.
    if (RenderPass* pass = hdrMaterial ? hdrMaterial->GetPass() : nullptr)
        pass->RemoveRenderable(this);
    delete hdrMaterial;
    hdrMaterial = nullptr;
}

RenderPass* HDRToneMapBloom::MakeBlurPass(const char* key, const wchar_t* name, const wchar_t* materialName,
                                          Texture* input, Texture* output)
{
    // The pass comes from the configured description; only its name is set here.
    RenderPassInit description = Configuration::GetComplexType<RenderPassInit>(key, RenderPassInit());
    description.UniqueName = name;
    RenderPass* pass = Application::GetRenderPassManager()->CreateRenderPass(description);
    PostProcess::ReportUnusablePass(pass, L"HDRToneMapBloom", name);

    Material* material = MaterialManager::Instance()->Get(materialName);
    material->AddTexture(Material::PixelStage, input);
    material->AddSampler(LinearClamp());
    // Each blur quad reads its input through its material and writes the given output over that
    // output's full size.
    auto* quad = new Renderable(material, new FullScreenQuad(), BufferContainerManager::Instance()->Get(L"HDRBlurStep"),
                                {});
    quads.push_back(quad);
    pass->AddRenderable(quad);
    pass->SetRenderTargets({output}, {PostProcess::FullViewport(*output)});
    return pass;
}

void HDRToneMapBloom::MakeToneMapPass()
{
    RenderPassInit description =
        Configuration::GetComplexType<RenderPassInit>("PostProcessing.initStruct", RenderPassInit());
    // Takes the configured post-processing description and replaces only its pixel shader, its
    // name and its AutoAssign setting.
    description.ShaderInit.PixelShader.Filename = L"psCopyWithToneMap";
    description.ShaderInit.PixelShader.EntryPoint = "main";
    description.ShaderInit.PixelShader.IsCompiled = true;
    description.ShaderInit.PixelShader.UseOptimization = true;
    description.UniqueName = L"HDRToneMapBloom";
    description.AutoAssign = false;
    toneMapPass = Application::GetRenderPassManager()->CreateRenderPass(description);
    PostProcess::ReportUnusablePass(toneMapPass, L"HDRToneMapBloom", L"HDRToneMapBloom");

    auto* quad = new Renderable(MaterialManager::Instance()->Get(L"FinalHDRToneMapBloom"), new FullScreenQuad(),
                                BufferContainerManager::Instance()->Get(L"HDRBloomContainer"), {});
    quads.push_back(quad);
    toneMapPass->AddRenderable(quad);
    // The reduction's last dispatch leaves its result bound for writing on the compute stage; bound
    // there, the runtime would refuse it as a pixel-shader input and the average would read 0.
    toneMapPass->SetRenderCallback(
        [](RenderPass&, Camera*)
        {
            if (D3DClass* device = Application::GetD3DClass())
                device->UnbindComputeShaderUnorderedAccessViews();
        });
}

void HDRToneMapBloom::FinalConstants(uint32_t width, uint32_t height, float& inverseArea, float& whiteLuminance)
{
    // 1 / (W x H): 1920 x 1080 gives 1 / 2073600, about 4.8e-7, which scales the reduction's sum
    // to a per-pixel value.
    inverseArea = 1.0f / float(width * height);
    whiteLuminance = kWhiteLuminance;
}

void HDRToneMapBloom::WriteFinalConstants()
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** buffer = device ? device->FindConstantBuffer(L"HDRFinalCB", false) : nullptr;
    // The area is the colour copy's, the image the reduction sums, not the low-resolution image's.
    Texture* copy = hdrMaterial ? hdrMaterial->GetColourCopy() : nullptr;
    if (!buffer || !copy)
        return;
    HDRFinalConstants constants{};
    FinalConstants(copy->description.Width, copy->description.Height, constants.InverseImageArea,
                   constants.WhiteLuminance);
    if (void* mapped = device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(mapped, &constants, sizeof(constants));
        device->UnmapConstantBuffer(buffer);
    }
}

void HDRToneMapBloom::Update()
{
    D3DClass* device = Application::GetD3DClass();
    ID3D11Buffer** buffer = device ? device->FindConstantBuffer(L"HDRBlurConfig", false) : nullptr;
    if (!buffer)
        return;
    if (void* mapped = device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(mapped, &blurConstants, sizeof(blurConstants));
        device->UnmapConstantBuffer(buffer);
    }
}

void HDRToneMapBloom::SetBlurTargets()
{
    if (horizontalPass && blurIntermediate)
        horizontalPass->SetRenderTargets({blurIntermediate}, {PostProcess::FullViewport(*blurIntermediate)});
    if (verticalPass && bloomImage)
        verticalPass->SetRenderTargets({bloomImage}, {PostProcess::FullViewport(*bloomImage)});
}

void HDRToneMapBloom::OnResize()
{
    Camera* camera = GetOwner();
    if (!camera || !hdrMaterial || !hdrMaterial->GetLowResTexture())
        return;
    // The material resizes first, and the blur images then take its new low-resolution size.
    hdrMaterial->Resize(camera);
    const D3D11_TEXTURE2D_DESC lowRes = hdrMaterial->GetLowResTexture()->GetDesc();
    for (Texture* texture : {blurIntermediate, bloomImage})
        if (texture)
            texture->Resize(lowRes.Width, lowRes.Height);
    SetBlurTargets();
    // Resize reads the colour copy's current size and rebuilds only if that size changed.
    reduction->Resize();
    // Rebinding slot 2 keeps the tone-map pass reading the buffer that holds the final sum.
    if (reduction->GetResult())
        MaterialManager::Instance()->Get(L"FinalHDRToneMapBloom")->SetTexture(reduction->GetResult(), 2);
    // The inverse area follows the new size of the colour copy.
    WriteFinalConstants();
}

/*
 * Drives a five-pass lens-flare chain for one camera. The passes extract bright features (or, with
 * fake extraction, draw one sprite per light), generate ghosts and a halo, blur horizontally then
 * vertically, and merge the result with the scene copy, lens dirt and starburst. Two half-size
 * flare buffers are used in turn: extract writes 0, generate reads 0 and writes 1, the horizontal
 * blur reads 1 and writes 0, the vertical blur reads 0 and writes 1, and merge reads 1. Update
 * uploads the constants and, with fake extraction, rewrites the sprite buffer and vertex count.
 * The generate pass's callback then hides the flare work and clears both buffers when no sprite
 * reaches the view.
 */
#include "world/LensFlareComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/FrameWorker.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/DeviceError.h"
#include "graphics/EmptyGeometry.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "scene/ILight.h"
#include "scene/Renderable.h"
#include "world/PostProcessSupport.h"

using namespace DirectX;

namespace
{
// Index into kPassKeys, kPassNames, kMaterialNames, passes and renderables; the constructor fills
// all five in this order.
enum PassIndex
{
    kExtract,
    kGenerate,
    kBlurHorizontal,
    kBlurVertical,
    kMerge,
};

const char* const kPassKeys[5] = {"PostProcessing.LensFlareExtract", "PostProcessing.LensFlareGenerate",
                                  "PostProcessing.LensFlareBlurHorizontal", "PostProcessing.LensFlareBlurVertical",
                                  "PostProcessing.LensFlareMerge"};
const wchar_t* const kPassNames[5] = {L"LensFlareExtract", L"LensFlareGenerate", L"LensFlareBlurHorizontal",
                                      L"LensFlareBlurVertical", L"LensFlareMerge"};
const wchar_t* const kMaterialNames[5] = {L"PPLensFlareExtract", L"PPLensFlareGenerate",
                                          L"PPLensFlareHorizontalBlur", L"PPLensFlareVerticalBlur",
                                          L"PPLensFlareMerge"};

// Every flare material gets a clamping sampler made here; the merge material also gets a wrapping
// one, added after its clamping one.
ID3D11SamplerState** LinearSampler(D3D11_TEXTURE_ADDRESS_MODE address)
{
    return PostProcess::GetSampler(PostProcess::LinearSampler(address, 1, 0.0f, 0.0f));
}
}   // namespace

LensFlareComponent::LensFlareComponent(Camera* camera, const XMFLOAT4& multiplier)
    : CameraComponent(camera), colourMultiplier(multiplier)
{
    D3DClass* device = Application::GetD3DClass();
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    // The constructor returns before creating any buffer, texture, pass or renderable.
    if (!device || !scheduler || !camera || !camera->GetCurrentRenderTarget())
    {
        Debug::LogError("LensFlareComponent: no device, scheduler or camera image; no lens flares", LogLevel::Error);
        return;
    }
    constantBuffer = device->CreateConstantBuffer<LensFlareConstants>(L"PostProcessingLensFlare");
    BufferContainer* flareContainer = BufferContainerManager::Instance()->Get(L"PostProcessingLensFlareCBContainer");
    // Every pass except a fake extraction draws with this container, so the flare constants reach
    // all their pixel shaders.
    flareContainer->AddConstantBuffer(Material::PixelStage, constantBuffer);

    fakeExtraction = Configuration::GetBool("PPLensFlare.FakeExtraction", true);
    BufferContainer* extractContainer = flareContainer;
    const char* extractKey = kPassKeys[kExtract];
    std::wstring extractName = kPassNames[kExtract];
    if (fakeExtraction)
    {
        // The shared layout headers fix "GOMatrixBuffer" at register 0, so it comes first here.
        extractContainer = BufferContainerManager::Instance()->Get(L"PostProcessingLensFlareFakeECBContainer");
        // The sprite draw needs the matrices and the flare constants in its vertex and geometry
        // stages, not only in the pixel stage.
        const uint32_t stages = Material::VertexStage | Material::GeometryStage | Material::PixelStage;
        extractContainer->SetConstantBuffer(stages, device->FindConstantBuffer(L"GOMatrixBuffer"), 0);
        extractContainer->SetConstantBuffer(stages, constantBuffer, 1);
        extractKey = "PostProcessing.LensFlareFakeExtract";
        extractName = L"LensFlareFakeExtract";
    }
    // Each pass is created from its configuration entry, with a default RenderPassInit given as
    // the fallback value.
    scheduler->CreateRenderPass(Configuration::GetComplexType<RenderPassInit>(extractKey, RenderPassInit()));
    for (int i = kGenerate; i <= kMerge; ++i)
        scheduler->CreateRenderPass(Configuration::GetComplexType<RenderPassInit>(kPassKeys[i], RenderPassInit()));

    // CreateTextures must run before the material bindings below, which take the scene copy and
    // flare buffer pointers.
    ReadSettings();
    CreateTextures(camera);

    Material* materials[5];
    for (int i = 0; i < 5; ++i)
    {
        materials[i] = MaterialManager::Instance()->Get(kMaterialNames[i]);
        materials[i]->AddSampler(LinearSampler(D3D11_TEXTURE_ADDRESS_CLAMP));
    }
    // Generate reads what extract wrote (0), the horizontal blur reads the ghosts (1), and the
    // vertical blur reads the half-blurred image (0).
    materials[kGenerate]->AddTexture(Material::PixelStage, flareBuffers[0]);
    materials[kBlurHorizontal]->AddTexture(Material::PixelStage, flareBuffers[1]);
    materials[kBlurVertical]->AddTexture(Material::PixelStage, flareBuffers[0]);
    TextureManager* textures = TextureManager::Instance();
    // The merge pixel textures are added in this order: the fully blurred flares, lens dirt,
    // starburst, then the scene copy.
    for (Texture* input : {flareBuffers[1], textures->Get(L"lensdirt.jpg"), textures->Get(L"starburst.png"), sceneCopy})
        materials[kMerge]->AddTexture(Material::PixelStage, input);
    materials[kMerge]->AddSampler(LinearSampler(D3D11_TEXTURE_ADDRESS_WRAP));

    // One quad is shared by every full-screen renderable of the chain.
    sharedQuad = new FullScreenQuad();
    if (fakeExtraction)
    {
        materials[kExtract]->AddTexture(Material::PixelStage, textures->Get(L"Particles/ParticleSphere.png"));
        // The sprite records reach the extract vertex stage as a structured buffer, through
        // spriteRecord.
        CreateSpriteBuffer();
        materials[kExtract]->AddTexture(Material::VertexStage, &spriteRecord);
        spriteGeometry = new EmptyGeometry();
        spriteGeometry->SetTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // The sprite geometry has no vertex data; WriteSprites sets the draw count each frame to
        // kVerticesPerSprite per sprite, and zero here keeps it from drawing anything before the
        // first Update.
        spriteGeometry->SetVertexCount(0);
        // The extract renderable is pushed first and the others follow in PassIndex order, so
        // renderables[i] belongs to passes[i].
        renderables.push_back(new Renderable(materials[kExtract], spriteGeometry, extractContainer, {}));
    }
    else
    {
        materials[kExtract]->AddTexture(Material::PixelStage, sceneCopy);
        renderables.push_back(new Renderable(materials[kExtract], sharedQuad, extractContainer, {}));
    }
    for (int i = kGenerate; i <= kMerge; ++i)
        renderables.push_back(new Renderable(materials[i], sharedQuad, flareContainer, {}));

    for (int i = 0; i < 5; ++i)
    {
        const std::wstring name = i == kExtract ? extractName : kPassNames[i];
        passes[i] = scheduler->FindRenderPass(name);
        // A pass the report rejects gets no renderable; the code after this loop only acts on
        // passes that are non-null.
        if (!PostProcess::ReportUnusablePass(passes[i], L"LensFlareComponent", name))
            continue;
        passes[i]->AddRenderable(renderables[i]);
    }
    SetTargets();

    Texture* copy = sceneCopy;
    // Both the real extraction and the merge sample sceneCopy, so their passes copy the rendered
    // camera's image into it through this callback.
    auto copyScene = [copy](RenderPass&, Camera* rendered) { PostProcess::CopyCameraImages(rendered, copy, nullptr); };
    if (!fakeExtraction && passes[kExtract])
        passes[kExtract]->SetRenderCallback(copyScene);
    if (passes[kMerge])
        passes[kMerge]->SetRenderCallback(copyScene);
    // With fake extraction, the generate pass decides every frame whether any ghost and blur work
    // is drawn.
    if (fakeExtraction && passes[kGenerate])
        passes[kGenerate]->SetRenderCallback([this](RenderPass&, Camera* rendered) { SkipFlaresWithoutSprites(rendered); });
}

LensFlareComponent::~LensFlareComponent()
{
    // The generate callback captures this, so all callbacks are cleared before the component goes
    // away.
    for (RenderPass* pass : passes)
        if (pass)
            pass->SetRenderCallback(nullptr);
    // The renderables leave their passes when the frame worker deletes them; at shutdown it may
    // have deleted them already.
    for (Renderable* renderable : renderables)
        if (FrameWorker::IsListed(renderable))
            renderable->Destroy();
    // The sprite view may still be bound to a shader stage, so all shader resources are unbound
    // before the view and buffer are released.
    if (spriteView || spriteBuffer)
    {
        if (D3DClass* device = Application::GetD3DClass())
            device->UnbindAllShaderResources();
    }
    if (spriteView)
        spriteView->Release();
    if (spriteBuffer)
        spriteBuffer->Release();
}

void LensFlareComponent::ReadSettings()
{
    // Each value comes from configuration under the key shown, with the default shown; only the
    // starburst matrix is rewritten later, in Update.
    constants.FeatureThreshold = Configuration::GetFloat3("PPLensFlare.featureThreshold", XMFLOAT3(0.77f, 0.77f, 0.77f));
    constants.FeatureColorScale = Configuration::GetFloat3("PPLensFlare.featureColorScale", XMFLOAT3(2.5f, 2.5f, 2.5f));
    constants.GhostSamples = Configuration::GetInt("PPLensFlare.ghostSamples", 10);
    constants.GhostDispersal = Configuration::GetFloat("PPLensFlare.ghostDispersal", 0.15f);
    constants.GhostFallofPowerWeight = Configuration::GetFloat("PPLensFlare.ghostFallofPowerWeight", 10.0f);
    constants.ChromaDistortion = Configuration::GetFloat3("PPLensFlare.chromaDistortion", XMFLOAT3(1.0f, 1.0f, 1.0f));
    constants.HaloWidth = Configuration::GetFloat("PPLensFlare.haloWidth", 0.7f);
    constants.HaloFallofPowerWeight = Configuration::GetFloat("PPLensFlare.haloFallofPowerWeight", 5.0f);
    constants.BlurSize = Configuration::GetInt("PPLensFlare.blurSize", 3);
    constants.FlareDirtSplit = Configuration::GetFloat("PPLensFlare.flareDirtSplit", 0.5f);
    constants.FlareDirtIntensity = Configuration::GetFloat("PPLensFlare.flareDirtIntensity", 2.0f);
    constants.OrigDirtIntensity = Configuration::GetFloat("PPLensFlare.origDirtIntensity", 0.4f);
    constants.OrigDirtContributionThreshold = Configuration::GetFloat("PPLensFlare.origDirtContributionThreshold", 0.5f);
    constants.StarBurstIntensity = Configuration::GetFloat("PPLensFlare.starBurstIntensity", 2.0f);
}

void LensFlareComponent::CreateTextures(Camera* camera)
{
    // The copy keeps the camera's colour format and size but is only sampled; the flare buffers
    // are also render targets, at half size.
    D3D11_TEXTURE2D_DESC desc = PostProcess::ColourDesc(*camera);
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    sceneCopy = Texture::Create(desc, L"PPLensFlaresCopyRT");
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    // The halves are truncated and kept at least one texel: 1921 x 1081 gives 960 x 540, and a
    // one-pixel side gives 1 rather than 0.
    desc.Width = std::max<UINT>(1, UINT(0.5f * float(desc.Width)));
    desc.Height = std::max<UINT>(1, UINT(0.5f * float(desc.Height)));
    flareBuffers[0] = Texture::Create(desc, L"PPLensFlares0");
    flareBuffers[1] = Texture::Create(desc, L"PPLensFlares1");
}

void LensFlareComponent::CreateSpriteBuffer()
{
    ID3D11Device* device = Application::GetD3DClass()->GetDevice();
    D3D11_BUFFER_DESC desc{};
    // The buffer has room for kSpriteCapacity records; WriteSprites stops adding sprites at that
    // count.
    desc.ByteWidth = kSpriteCapacity * sizeof(LensFlareSprite);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = sizeof(LensFlareSprite);
    if (!DeviceError::Check(device->CreateBuffer(&desc, nullptr, &spriteBuffer), "LensFlareComponent sprite buffer",
                            LogLevel::Error))
        return;
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    // A structured buffer view takes an unknown format; the element size comes from the buffer's
    // StructureByteStride.
    view.Format = DXGI_FORMAT_UNKNOWN;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    view.BufferEx.FirstElement = 0;
    view.BufferEx.NumElements = kSpriteCapacity;
    view.BufferEx.Flags = 0;
    if (!DeviceError::Check(device->CreateShaderResourceView(spriteBuffer, &view, &spriteView),
                            "LensFlareComponent sprite view", LogLevel::Error))
        return;
    // spriteRecord is filled only after both objects exist; it holds the address of spriteView, so
    // it sees the member as it stands.
    spriteRecord.name = L"PPLensFlaresFakeLightBuffer";
    spriteRecord.shaderResourceView = &spriteView;
    spriteRecord.hasShaderResourceView = true;
}

void LensFlareComponent::SetTargets()
{
    for (int i = kExtract; i < kMerge; ++i)
    {
        // Generate and the vertical blur write buffer 1, and extract and the horizontal blur write
        // buffer 0; the loop bound leaves merge's targets untouched.
        Texture* target = flareBuffers[i == kGenerate || i == kBlurVertical ? 1 : 0];
        if (passes[i] && target)
            passes[i]->SetRenderTargets({target}, {PostProcess::FullViewport(*target)});
    }
}

void LensFlareComponent::OnResize()
{
    Camera* camera = GetOwner();
    // Without a scene copy the constructor returned early, so there is nothing to resize.
    if (!camera || !sceneCopy)
        return;
    const uint32_t width = PostProcess::CameraWidth(*camera);
    const uint32_t height = PostProcess::CameraHeight(*camera);
    sceneCopy->Resize(width, height);
    for (Texture* buffer : flareBuffers)
        buffer->Resize(std::max<UINT>(1, UINT(0.5f * float(width))), std::max<UINT>(1, UINT(0.5f * float(height))));
    // The targets are set again so each pass gets the new full viewport.
    SetTargets();
}

XMMATRIX LensFlareComponent::StarburstMatrix(const XMFLOAT3& forward, const XMFLOAT3& right)
{
    // The angle follows the camera's orientation: forward.y 0.1 with right.z 0 gives 0.5 radians.
    const float theta = 5.0f * (forward.y - right.z);
    // These are row-vector matrices. toCentre maps a UV from [0,1] to [-1,1] (2u - 1), taking the
    // third row as the translation for (u, v, 1). rotation turns the result about the origin, and
    // back returns it to [0,1] (0.5x + 0.5). For example, (1, 0.5) becomes (1, 0), is rotated, and
    // is mapped back.
    const XMMATRIX toCentre = XMMatrixSet(2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, -1.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            1.0f);
    const float c = std::cos(theta), s = std::sin(theta);
    const XMMATRIX rotation = XMMatrixSet(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    const XMMATRIX back = XMMatrixSet(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return toCentre * rotation * back;
}

void LensFlareComponent::Update()
{
    Camera* camera = GetOwner();
    D3DClass* device = Application::GetD3DClass();
    if (!camera || !device || !constantBuffer)
        return;
    // The matrix is transposed because HLSL constant buffers default to column-major packing.
    XMStoreFloat4x4(&constants.StarburstMatrix,
                    XMMatrixTranspose(StarburstMatrix(camera->GetForward(), camera->GetRight())));
    // WRITE_DISCARD replaces the whole buffer, so the full constants are copied each frame.
    if (void* mapped = device->MapConstantBuffer(constantBuffer, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(mapped, &constants, sizeof(constants));
        device->UnmapConstantBuffer(constantBuffer);
    }
    if (fakeExtraction)
        WriteSprites(camera);
}

void LensFlareComponent::WriteSprites(Camera* camera)
{
    // The sprites are rebuilt every frame; when lightSource is unset, the scene manager's light
    // list is used instead.
    sprites.clear();
    const std::vector<ILight*>* lights = lightSource;
    if (!lights)
    {
        GameObjectManager* objects = Application::GetGameObjectManager();
        lights = objects ? &objects->GetLights() : nullptr;
    }
    const XMFLOAT3 eye = camera->GetWorldPosition();
    if (lights)
    {
        for (ILight* light : *lights)
        {
            // The buffer holds kSpriteCapacity records; lights beyond them get no sprite.
            if (!light || int32_t(sprites.size()) >= kSpriteCapacity)
                continue;
            XMFLOAT3 position;
            // Each sprite sits at the eye plus the light's position vector: eye (0, 2, 0) and
            // vector (0, 10, -50) give (0, 12, -50).
            XMStoreFloat3(&position, XMVectorAdd(XMLoadFloat3(&eye), light->GetPositionVector()));
            const XMFLOAT4& colour = light->GetColor();
            // The light's RGB is scaled per channel by colourMultiplier; its alpha is dropped.
            sprites.push_back(LensFlareSprite{position, kSpriteSize,
                                              XMFLOAT3(colour.x * colourMultiplier.x, colour.y * colourMultiplier.y,
                                                       colour.z * colourMultiplier.z)});
        }
    }
    // Only the written prefix is updated: three sprites copy 3 * sizeof(LensFlareSprite) bytes.
    // With no sprites the buffer is left alone and the vertex count below becomes zero.
    if (spriteBuffer && !sprites.empty())
    {
        const D3D11_BOX box{0, 0, 0, UINT(sprites.size() * sizeof(LensFlareSprite)), 1, 1};
        Application::GetD3DClass()->GetDeviceContext()->UpdateSubresource(spriteBuffer, 0, &box, sprites.data(), 0, 0);
    }
    if (spriteGeometry)
        spriteGeometry->SetVertexCount(uint32_t(sprites.size()) * kVerticesPerSprite);
}

bool LensFlareComponent::SpriteReachesView(const LensFlareSprite& sprite, FXMMATRIX viewProjection, const XMFLOAT3& right,
                                           const XMFLOAT3& up)
{
    // A little larger than drawn, so that rounding on the GPU cannot reach a pixel this misses.
    const float half = 0.5f * sprite.size * 1.05f;
    const XMVECTOR centre = XMLoadFloat3(&sprite.position);
    const XMVECTOR across = XMVectorScale(XMLoadFloat3(&right), half);
    const XMVECTOR upward = XMVectorScale(XMLoadFloat3(&up), half);
    // Clipping is linear in clip space: corners all beyond one plane keep the whole quad beyond it.
    bool beyond[5] = {true, true, true, true, true};   // x > w, x < -w, y > w, y < -w, w <= 0
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
        {
            // Each corner is the centre moved by ±half along right and up; a sprite of size 2
            // gives a half-extent of 1.05.
            const XMVECTOR corner = XMVectorAdd(centre, XMVectorAdd(XMVectorScale(across, sx), XMVectorScale(upward, sy)));
            XMFLOAT4 clip;
            XMStoreFloat4(&clip, XMVector4Transform(XMVectorSetW(corner, 1.0f), viewProjection));
            beyond[0] = beyond[0] && clip.x > clip.w;
            beyond[1] = beyond[1] && clip.x < -clip.w;
            beyond[2] = beyond[2] && clip.y > clip.w;
            beyond[3] = beyond[3] && clip.y < -clip.w;
            // This holds only when every corner has a non-positive w.
            beyond[4] = beyond[4] && clip.w <= 0.0f;
        }
    // The sprite counts as reaching the view unless one plane has all four corners beyond it; a
    // quad spanning a frustum corner can still count as reaching.
    return !std::any_of(std::begin(beyond), std::end(beyond), [](bool b) { return b; });
}

void LensFlareComponent::SkipFlaresWithoutSprites(Camera* camera)
{
    D3DClass* device = Application::GetD3DClass();
    if (!camera || !device)
        return;
    const XMMATRIX viewProjection = camera->GetViewProjection();
    // An empty sprite list gives false, so with no lights the flare passes are hidden and both
    // buffers are cleared.
    const bool anyInView = std::any_of(sprites.begin(), sprites.end(), [&](const LensFlareSprite& sprite)
                                       { return SpriteReachesView(sprite, viewProjection, camera->GetRight(), camera->GetUp()); });
    // Only generate and the two blurs are toggled; extract still draws its sprites and merge still
    // reads buffer 1.
    for (size_t i : {kGenerate, kBlurHorizontal, kBlurVertical})
        if (i < renderables.size() && renderables[i])
            renderables[i]->SetVisible(anyInView);
    if (anyInView)
        return;
    // No sprite in view: the extraction left the features black, so the ghosts and the halo are
    // black (alpha 1) and so are their blurs. Both buffers get that at the cost of a clear.
    const float noFlare[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (Texture* buffer : flareBuffers)
        if (buffer)
            device->ClearRenderTarget(*buffer, noFlare);
}

/*
 * Builds the first pass of the HDR tone mapping on top of the base post-processing material. The
 * constructor sizes a low-resolution texture from the base's colour copy, points the pass at it,
 * and binds the copy as the pixel input. Resize runs the base resize first, so the copies already
 * have their new size. It then resizes the low-resolution texture and gives the pass its new full
 * viewport.
 */
#include "world/HDRToneMapBloomMaterial.h"

#include <algorithm>

#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/PostProcessSupport.h"

namespace
{
ShaderFile CopyShader()
{
    ShaderFile file;
    file.Filename = L"psCopySRVToRTV";
    file.EntryPoint = "main";
    file.IsCompiled = true;
    file.UseOptimization = true;
    return file;
}
}   // namespace

HDRToneMapBloomMaterial::HDRToneMapBloomMaterial(Camera* camera) : PostProcessingMaterial(kPassName, CopyShader(), camera)
{
    // A missing copy or pass means the base construction failed; lowRes then stays null, so Resize
    // and SetPassTarget return early.
    if (!colourCopy || !pass)
        return;
    D3D11_TEXTURE2D_DESC desc = colourCopy->GetDesc();
    // Example: a 1920 x 1080 copy gives 640 x 360 after the division, rounded up to 1024 x 512.
    desc.Width = LowResSize(desc.Width);
    desc.Height = LowResSize(desc.Height);
    lowRes = Texture::Create(desc, L"HDRLowResCameraBuffer");
    SetPassTarget();
    Rebind();
}

std::vector<std::wstring> HDRToneMapBloomMaterial::GetRenderPasses()
{
    return {kPassName};
}

void HDRToneMapBloomMaterial::Rebind()
{
    ClearTextures();
    ClearSamplers();
    AddTexture(PixelStage, colourCopy);
    AddSampler(PostProcess::GetSampler(PostProcess::LinearSampler(D3D11_TEXTURE_ADDRESS_CLAMP, 0, 0.0f, 0.0f)));
}

void HDRToneMapBloomMaterial::Resize(Camera* camera)
{
    PostProcessingMaterial::Resize(camera);
    if (!lowRes || !camera)
        return;
    lowRes->Resize(LowResSize(PostProcess::CameraWidth(*camera)), LowResSize(PostProcess::CameraHeight(*camera)));
    SetPassTarget();
}

void HDRToneMapBloomMaterial::SetPassTarget()
{
    if (!pass || !lowRes)
        return;
    pass->SetRenderTargets({lowRes}, {PostProcess::FullViewport(*lowRes)});
}

uint32_t HDRToneMapBloomMaterial::NextPowerOfTwo(uint32_t v)
{
    // Subtracting first keeps exact powers: 8 becomes 7 (0111), the ors leave it 7, and +1 gives
    // 8; 9 becomes 8, fills to 15, and gives 16.
    v -= 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

uint32_t HDRToneMapBloomMaterial::LowResSize(uint32_t cameraSize)
{
    // A camera under three pixels would give P(0) = 0, no valid size: such a buffer gets one texel.
    return std::max<uint32_t>(1, NextPowerOfTwo(uint32_t(double(cameraSize) / 3.0)));
}

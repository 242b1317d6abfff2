#pragma once
// The last post-process of the main camera: the scene image is copied down into a low-resolution
// buffer (the material's pass), blurred horizontally and vertically into the bloom image, reduced on
// the GPU to one luminance sum, and a full-screen pass "HDRToneMapBloom" draws the tone-mapped scene
// with bloom onto the camera target. Every copy, target and the reduction follow the camera's size.
// The result of the reduction is taken off the compute stage before the tone-mapping pass reads it.
// A pass whose shader failed is reported once and skipped.
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/CameraComponent.h"
#include "scene/Renderable.h"
#include "shaders/PostProcessingLensFlare.hlsli"

class HDRReductionChain;
class HDRToneMapBloomMaterial;
class RenderPass;
class Texture;

class HDRToneMapBloom : public CameraComponent, public Renderable
{
public:
    // blurSize: texels to either side of the two blur passes (the game uses 2).
    HDRToneMapBloom(Camera* camera, int32_t blurSize);
    // Leaves its passes; deletes the material and the reduction's dispatches.
    ~HDRToneMapBloom() override;

    // Uploads the blur constants.
    void Update() override;
    void OnResize() override;

    HDRToneMapBloomMaterial* GetHDRMaterial() const { return hdrMaterial; }
    Texture* GetBlurIntermediate() const { return blurIntermediate; }
    Texture* GetBloomImage() const { return bloomImage; }
    const HDRReductionChain& GetReduction() const { return *reduction; }
    RenderPass* GetHorizontalPass() const { return horizontalPass; }
    RenderPass* GetVerticalPass() const { return verticalPass; }
    RenderPass* GetToneMapPass() const { return toneMapPass; }
    const LensFlareConstants& GetBlurConstants() const { return blurConstants; }

    // The constants of the tone-mapping pass for an image of W x H: 1 / (W x H), the product taken
    // in integers, and the white luminance 1000.
    static void FinalConstants(uint32_t width, uint32_t height, float& inverseArea, float& whiteLuminance);

private:
    RenderPass* MakeBlurPass(const char* key, const wchar_t* name, const wchar_t* materialName, Texture* input,
                             Texture* output);
    void MakeToneMapPass();
    void WriteFinalConstants();
    void SetBlurTargets();

    HDRToneMapBloomMaterial* hdrMaterial = nullptr;
    Texture* blurIntermediate = nullptr;
    Texture* bloomImage = nullptr;
    LensFlareConstants blurConstants{};
    std::unique_ptr<HDRReductionChain> reduction;
    RenderPass* horizontalPass = nullptr;
    RenderPass* verticalPass = nullptr;
    RenderPass* toneMapPass = nullptr;
    // Full-screen renderables of the blur and tone-mapping passes (owned by the frame worker).
    std::vector<Renderable*> quads;
};

#pragma once
// The material of the HDR tone mapping: its pass "HDRPostProcessingLowRes" copies the scene image
// (after the base class's copies) down into "HDRLowResCameraBuffer", whose size is the next power
// of two of a third of the camera's, sampled with a linear clamping sampler.
#include <cstdint>

#include "world/PostProcessingMaterial.h"

class HDRToneMapBloomMaterial : public PostProcessingMaterial
{
public:
    explicit HDRToneMapBloomMaterial(Camera* camera);
    ~HDRToneMapBloomMaterial() override = default;

    // {"HDRPostProcessingLowRes"}: the renderable drawn with this material joins that pass.
    std::vector<std::wstring> GetRenderPasses() override;
    // Pixel slot 0 "CopyRenderTarget", pixel sampler 0 linear clamp; nothing else.
    void Rebind() override;
    // The copies and the low-resolution buffer follow the camera's size; the pass gets the new viewport.
    void Resize(Camera* camera) override;

    Texture* GetLowResTexture() const { return lowRes; }

    // The smallest power of two not below v, on 32-bit unsigned integers (v - 1, or-ing in the
    // value shifted right by 1, 2, 4, 8 and 16, + 1). P(0) is 0.
    static uint32_t NextPowerOfTwo(uint32_t v);
    // P(trunc(size / 3.0)), at least 1.
    static uint32_t LowResSize(uint32_t cameraSize);

    static constexpr const wchar_t* kPassName = L"HDRPostProcessingLowRes";

private:
    void SetPassTarget();

    Texture* lowRes = nullptr;
};

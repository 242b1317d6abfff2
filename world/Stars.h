#pragma once

#include <cstdint>

#include "platform/math/XMath.h"
#include "scene/GameObject.h"
#include "world/SimplexNoise.h"

class RenderPass;
class Texture;

// The night sky: a star cube map ("NightSkyStars", 2048 texels a face) painted once on the CPU by
// six worker threads, drawn as a full-screen sky by the additive pre-render pass "SkyboxPreRender"
// with a brightness that follows the night factor the Firmament writes (every frame but by day,
// when that brightness is zero).
class Stars : public GameObject
{
public:
    static constexpr uint32_t kFaceSize = 2048;
    static constexpr uint32_t kTextureSlot = 3;

    // Seeds the stream "StarNoise" from the clock, paints the six faces and returns once all are
    // done. A failing texture creation is logged by the device layer; the object then draws black.
    Stars(float starDensity, const DirectX::XMFLOAT3& starDustColour);
    ~Stars() override = default;

    // The components are not started.
    void Start() override {}
    // Material colour = night factor in all four channels; not forwarded to components.
    void Update() override;
    // Not drawn while the material colour is black (by day): the additive pass would add nothing.
    bool QueryGeometry(const Camera* camera, uint32_t flags) override;

    void SetNightFactor(float factor) { m_nightFactor = factor; }
    float GetNightFactor() const { return m_nightFactor; }
    Texture* GetStarTexture() const { return m_starTexture; }
    RenderPass* GetSkyPass() const { return m_skyPass; }
    float GetSizeScale() const { return m_sizeScale; }
    // Wall-clock time the six faces took to paint, milliseconds.
    double GetGenerationMilliseconds() const { return m_generationMilliseconds; }

private:
    void CreateSkyPass();
    void CreateStarTexture();

    RenderPass* m_skyPass = nullptr;
    Texture* m_starTexture = nullptr;
    uint32_t m_faceSize = kFaceSize;
    float m_starDensity;
    DirectX::XMFLOAT3 m_starDustColour;
    float m_sizeScale;
    float m_nightFactor = 1.0f;
    double m_generationMilliseconds = 0.0;
};

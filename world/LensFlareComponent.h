#pragma once
// Screen-space lens flares of a camera: bright features are extracted into a half-resolution buffer,
// ghosts and a halo are generated from them, blurred in two separable passes and merged onto the
// camera image with a lens-dirt texture and a starburst that turns with the view. By default the
// features are not taken from the image but drawn as sprites at the scene lights (fake extraction).
// The five passes are described in the configuration ("PostProcessing.LensFlare*"); this component
// fills their inputs, targets and constants. Points are expanded into quads in the vertex shader
// (six vertices a sprite), since the platform has no geometry shaders. The buffers follow the
// camera's size. A pass that is missing or whose shader failed is reported once and skipped.
#include <cstdint>
#include <vector>

#include <d3d11_1.h>

#include "platform/math/XMath.h"
#include "scene/CameraComponent.h"
#include "graphics/Texture.h"
#include "shaders/PostProcessingLensFlare.hlsli"

class EmptyGeometry;
class ILight;
class FullScreenQuad;
class RenderPass;
class Renderable;

// One light sprite of the fake extraction, as the extraction vertex shader reads it (28 bytes).
struct LensFlareSprite
{
    DirectX::XMFLOAT3 position;   // world position: camera position + the light's position vector
    float size;                   // world units across
    DirectX::XMFLOAT3 colour;     // light colour x the component's colour multiplier
};
static_assert(sizeof(LensFlareSprite) == 28, "a sprite record is 28 bytes");

class LensFlareComponent : public CameraComponent
{
public:
    static constexpr int32_t kSpriteCapacity = 128;
    static constexpr float kSpriteSize = 150.0f;
    static constexpr uint32_t kVerticesPerSprite = 6;

    LensFlareComponent(Camera* camera, const DirectX::XMFLOAT4& colourMultiplier);
    // Leaves the passes and destroys the renderables; passes and textures stay with their owners.
    ~LensFlareComponent() override;

    // Writes the constants, then (fake extraction) the sprites of the scene's lights.
    void Update() override;
    void OnResize() override;

    // The starburst matrix for the camera's unit forward f and right r: A R(theta) B with
    // theta = 5 (f.y - r.z); it turns texture coordinates (u, v, 1) about (0.5, 0.5).
    static DirectX::XMMATRIX StarburstMatrix(const DirectX::XMFLOAT3& forward, const DirectX::XMFLOAT3& right);

    // Whether the camera-facing sprite (corners at its position +- (right and up) x half its size)
    // can cover a pixel of the view of viewProjection: false only when all four corners lie
    // beyond one side of the view volume (left, right, top, bottom or behind the eye).
    static bool SpriteReachesView(const LensFlareSprite& sprite, DirectX::FXMMATRIX viewProjection,
                                  const DirectX::XMFLOAT3& right, const DirectX::XMFLOAT3& up);

    // The lights that get sprites; null (the default): the game-object manager's light list.
    void SetLightSource(const std::vector<ILight*>* lights) { lightSource = lights; }

    bool IsFakeExtraction() const { return fakeExtraction; }
    const LensFlareConstants& GetConstants() const { return constants; }
    const std::vector<LensFlareSprite>& GetSprites() const { return sprites; }
    RenderPass* GetPass(int index) const { return passes[index]; }
    Texture* GetFlareBuffer(int index) const { return flareBuffers[index]; }
    Texture* GetSceneCopy() const { return sceneCopy; }

private:
    void ReadSettings();
    void CreateTextures(Camera* camera);
    void CreateSpriteBuffer();
    void SetTargets();
    void WriteSprites(Camera* camera);
    void SkipFlaresWithoutSprites(Camera* camera);

    std::vector<Renderable*> renderables;   // extract, generate, horizontal, vertical, merge
    FullScreenQuad* sharedQuad = nullptr;
    EmptyGeometry* spriteGeometry = nullptr;
    // The sprite buffer for the extraction material (held here, not in the TextureManager, so that
    // the buffer is released exactly once).
    Texture spriteRecord;
    ID3D11Buffer* spriteBuffer = nullptr;
    ID3D11ShaderResourceView* spriteView = nullptr;
    DirectX::XMFLOAT4 colourMultiplier;
    bool fakeExtraction = true;
    LensFlareConstants constants{};
    ID3D11Buffer** constantBuffer = nullptr;
    RenderPass* passes[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    Texture* flareBuffers[2] = {nullptr, nullptr};
    Texture* sceneCopy = nullptr;
    std::vector<LensFlareSprite> sprites;
    const std::vector<ILight*>* lightSource = nullptr;
};

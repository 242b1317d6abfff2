#pragma once
// Blurs the camera image along the screen-space motion caused by the camera's own movement. Before
// each eye is rendered it writes the inverse of the current view-projection and the view-projection
// of the previous eye render into "MotionData"; its post-render pass "MotionBlurPass" copies the
// camera's colour and depth and draws the blurred image onto the camera target. The copies follow
// the camera's size. A pass whose shader failed is reported once and draws nothing.
#include "platform/math/XMath.h"
#include "scene/CameraComponent.h"
#include "scene/Renderable.h"
#include "shaders/MotionData.hlsli"

class RenderPass;
class Texture;
struct ID3D11Buffer;

class MotionBlur : public Renderable, public CameraComponent
{
public:
    explicit MotionBlur(Camera* camera);
    // Leaves its pass; pass, textures and buffer stay with their owners.
    ~MotionBlur() override;

    // Per eye: fills "MotionData" and keeps this eye's view-projection as the previous one. When
    // the view-projection has not changed since then nothing on the screen has moved and the blur
    // would give back the image as it is: the eye's pass then neither copies nor draws.
    void PreRender() override;
    void OnResize() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetColourCopy() const { return colourCopy; }
    Texture* GetDepthCopy() const { return depthCopy; }
    // The block the last PreRender wrote.
    const MotionBlurConstants& GetConstants() const { return constants; }
    // Whether the last PreRender found the view-projection unchanged.
    bool IsStill() const { return still; }

private:
    RenderPass* pass = nullptr;
    DirectX::XMFLOAT4X4 previousViewProjection;
    ID3D11Buffer** constantBuffer = nullptr;
    Texture* colourCopy = nullptr;
    Texture* depthCopy = nullptr;
    MotionBlurConstants constants{};
    bool still = false;
};

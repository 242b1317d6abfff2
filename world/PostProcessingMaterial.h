#pragma once
// Material base of full-screen post-processes. Besides its texture and sampler lists it owns a
// render pass (made from the configured "PostProcessing.initStruct" with its own name and pixel
// shader) whose callback first copies the camera's current colour target into "CopyRenderTarget",
// and its depth texture into "CopyDepthBuffer" when one of the material's texture lists holds that
// copy, so the post-process can read the scene image while it writes onto the camera target. The
// copies are shared by name through the TextureManager; Resize makes them follow the camera. The
// pass belongs to the RenderPassManager.
#include <string>
#include <vector>

#include "core/RenderPassInit.h"
#include "graphics/Material.h"

class Camera;
class RenderPass;
class Texture;

class PostProcessingMaterial : public Material
{
public:
    // Takes the copies' descriptions from the camera's current eye, creates the pass and finds the
    // camera's linear depth (null when it has none).
    PostProcessingMaterial(const std::wstring& passName, const ShaderFile& pixelShader, Camera* camera);
    // Leaves the pass's callback; pass and textures stay with their managers.
    ~PostProcessingMaterial() override;

    // Rebuilds the resource lists from the fields.
    virtual void Rebind() = 0;
    // Resizes both copies to the camera's current size (the camera was resized).
    virtual void Resize(Camera* camera);

    void SetLinearDepth(Texture* texture);
    Texture* GetColourCopy() const { return colourCopy; }
    Texture* GetDepthCopy() const { return depthCopy; }
    Texture* GetLinearDepth() const { return linearDepth; }
    RenderPass* GetPass() const { return pass; }
    // True when a texture list of the material holds the depth copy, so the pass copies the depth.
    bool ReadsDepthCopy() const;

protected:
    Texture* colourCopy = nullptr;
    Texture* depthCopy = nullptr;
    Texture* linearDepth = nullptr;
    RenderPass* pass = nullptr;
};

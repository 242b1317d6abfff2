/*
 * Base material for full-screen post-processes. The constructor creates copies of the camera's
 * colour and depth images and a configured render pass whose callback refreshes those copies each
 * time it draws. Derived classes bind the copies through Rebind. Resize has to follow every camera
 * resize, because CopyCameraImages skips copies of another size.
 */
#include "world/PostProcessingMaterial.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/LinearDepthBuffer.h"
#include "world/PostProcessSupport.h"

PostProcessingMaterial::PostProcessingMaterial(const std::wstring& passName, const ShaderFile& pixelShader,
                                               Camera* camera)
{
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    // Both camera images must exist because the copy descriptions come from them; without them no
    // textures or pass are made, and the getters return null.
    if (!camera || !scheduler || !camera->GetCurrentRenderTarget() || !camera->GetCurrentDepthTarget())
    {
        Debug::LogError(L"PostProcessingMaterial: no camera images or scheduler; " + passName + L" is not made",
                        LogLevel::Error);
        return;
    }
    colourCopy = Texture::Create(PostProcess::ColourDesc(*camera), L"CopyRenderTarget");
    depthCopy = Texture::Create(PostProcess::DepthCopyDesc(*camera), L"CopyDepthBuffer");

    // The configured description supplies every pass setting; only the pixel shader and the name
    // are replaced, so all post-processes share the rest.
    RenderPassInit description =
        Configuration::GetComplexType<RenderPassInit>("PostProcessing.initStruct", RenderPassInit());
    description.ShaderInit.PixelShader = pixelShader;
    description.UniqueName = passName;
    pass = scheduler->CreateRenderPass(description);
    PostProcess::ReportUnusablePass(pass, L"PostProcessingMaterial", passName);

    // The depth copy is made only for a material that reads it: copying a depth texture into a
    // colour one is a slow copy.
    pass->SetRenderCallback(
        [this](RenderPass&, Camera* rendered)
        { PostProcess::CopyCameraImages(rendered, colourCopy, ReadsDepthCopy() ? depthCopy : nullptr); });

    // The linear depth is looked up once here; SetLinearDepth replaces it later and rebuilds the
    // bindings.
    if (LinearDepthBuffer* buffer = camera->GetComponent<LinearDepthBuffer>())
        linearDepth = buffer->GetTarget();
}

PostProcessingMaterial::~PostProcessingMaterial()
{
    // The callback captures this, so it is cleared before the object goes while the pass stays
    // with its manager.
    if (pass)
        pass->SetRenderCallback(nullptr);
}

void PostProcessingMaterial::Resize(Camera* camera)
{
    if (!camera)
        return;
    const uint32_t width = PostProcess::CameraWidth(*camera);
    const uint32_t height = PostProcess::CameraHeight(*camera);
    if (colourCopy)
        colourCopy->Resize(width, height);
    if (depthCopy)
        depthCopy->Resize(width, height);
}

bool PostProcessingMaterial::ReadsDepthCopy() const
{
    if (!depthCopy)
        return false;
    // Every stage's list is searched, so binding the depth copy at any stage turns its copy on;
    // the search runs on each draw of the pass.
    for (uint32_t stage : {VertexStage, HullStage, DomainStage, GeometryStage, PixelStage})
    {
        const std::vector<Texture*>& textures = GetTextures(stage);
        if (std::find(textures.begin(), textures.end(), depthCopy) != textures.end())
            return true;
    }
    return false;
}

void PostProcessingMaterial::SetLinearDepth(Texture* texture)
{
    linearDepth = texture;
    Rebind();
}

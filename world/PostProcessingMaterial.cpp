#include "world/PostProcessingMaterial.h"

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
    if (!camera || !scheduler || !camera->GetCurrentRenderTarget() || !camera->GetCurrentDepthTarget())
    {
        Debug::LogError(L"PostProcessingMaterial: no camera images or scheduler; " + passName + L" is not made",
                        LogLevel::Error);
        return;
    }
    colourCopy = Texture::Create(PostProcess::ColourDesc(*camera), L"CopyRenderTarget");
    depthCopy = Texture::Create(PostProcess::DepthCopyDesc(*camera), L"CopyDepthBuffer");

    RenderPassInit description =
        Configuration::GetComplexType<RenderPassInit>("PostProcessing.initStruct", RenderPassInit());
    description.ShaderInit.PixelShader = pixelShader;
    description.UniqueName = passName;
    pass = scheduler->CreateRenderPass(description);
    PostProcess::ReportUnusablePass(pass, L"PostProcessingMaterial", passName);

    Texture* colour = colourCopy;
    Texture* depth = depthCopy;
    pass->SetRenderCallback([colour, depth](RenderPass&, Camera* rendered)
                            { PostProcess::CopyCameraImages(rendered, colour, depth); });

    if (LinearDepthBuffer* buffer = camera->GetComponent<LinearDepthBuffer>())
        linearDepth = buffer->GetTarget();
}

PostProcessingMaterial::~PostProcessingMaterial()
{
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

void PostProcessingMaterial::SetLinearDepth(Texture* texture)
{
    linearDepth = texture;
    Rebind();
}

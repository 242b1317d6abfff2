#include "world/LinearDepthBuffer.h"

#include "core/Application.h"
#include "core/Debug.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "shaders/CameraAttributes.hlsli"
#include "world/Firmament.h"
#include "world/PostProcessSupport.h"

namespace
{
// The scattering container's pixel-stage register of "CameraAttributes", which holds the projection
// the depth shader inverts.
constexpr uint32_t kCameraAttributesRegister = CameraAttributesBuffer::kSlot;
}   // namespace

LinearDepthBuffer::LinearDepthBuffer(Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"LinearCameraDepth"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      CameraComponent(camera)
{
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    D3DClass* device = Application::GetD3DClass();
    if (!scheduler || !device || !camera)
    {
        Debug::LogError("LinearDepthBuffer: no device, scheduler or camera; no linear depth is made", LogLevel::Error);
        return;
    }

    // With scattering on, the sky fills the whole container when it is made (with "CameraAttributes"
    // at the same register); without it, and until then, the projection goes there alone.
    BufferContainer* container = GetBufferContainer();
    const std::vector<ID3D11Buffer**>& pixelBuffers = container->GetConstantBuffers(Material::PixelStage);
    if (pixelBuffers.size() <= kCameraAttributesRegister || !pixelBuffers[kCameraAttributesRegister])
        container->SetConstantBuffer(Material::PixelStage, device->FindConstantBuffer(Camera::kAttributesBufferName),
                                     kCameraAttributesRegister);

    // The scattering passes share this material's samplers and the shader's macro set.
    Firmament::AddScatteringSamplers(GetMaterial());

    const RenderFlag flags = RenderFlag::UnbindRenderTargetAfter | RenderFlag::ClearDepthStencil;
    // The build compiles this entry point of the scattering shaders into "psLightScattering.cso";
    // that bytecode is loaded because the load-time compiler here cannot open the shared headers.
    RenderPassInit description =
        PostProcess::FullScreenPass(kPassName, L"psLightScattering", "ReconstructCameraZSpace", true, flags);
    Firmament::SetScatteringMacros(description);
    pass = scheduler->CreateRenderPass(description);
    pass->SetName(L"LinearDepthBuffer");
    PostProcess::ReportUnusablePass(pass, L"LinearDepthBuffer", kPassName);

    const D3D11_TEXTURE2D_DESC desc = Texture2DDesc(PostProcess::CameraWidth(*camera), PostProcess::CameraHeight(*camera),
                                                    DXGI_FORMAT_R32_FLOAT,
                                                    D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    target = Texture::Create(desc, kTargetName);
    SetTargets();
    pass->AddRenderable(this);

    Material* material = GetMaterial();
    pass->SetRenderCallback(
        [material](RenderPass&, Camera* rendered)
        {
            // The eye is looked up now: with a headset each eye's run reads its own depth.
            if (rendered)
                material->SetTexture(rendered->GetCurrentDepthTarget(), 0);
        });
}

LinearDepthBuffer::~LinearDepthBuffer()
{
    if (pass)
    {
        pass->SetRenderCallback(nullptr);
        pass->RemoveRenderable(this);
    }
}

void LinearDepthBuffer::SetTargets()
{
    Camera* camera = GetOwner();
    if (!pass || !target || !camera)
        return;
    pass->SetRenderTargets({target}, {camera->GetCurrentViewport().GetViewport()});
}

void LinearDepthBuffer::OnResize()
{
    Camera* camera = GetOwner();
    if (!target || !camera)
        return;
    target->Resize(PostProcess::CameraWidth(*camera), PostProcess::CameraHeight(*camera));
    SetTargets();
}

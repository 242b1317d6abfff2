/*
 * Builds and runs the blur for one camera. The constructor makes the constant buffer "MotionData"
 * and colour and depth copies sized like the camera images, binds them (with the camera's linear
 * depth target when it has one) to the "MotionBlur" material, and schedules the full-screen pass.
 * PreRender, once per eye, fills the constants and decides whether the view has stayed still. The
 * pass callback copies the camera images only when it has not, and OnResize keeps both copies at
 * the camera's size.
 */
#include "world/MotionBlur.h"

#include <cfloat>
#include <cstring>

#include "core/Application.h"
#include "core/Debug.h"
#include "core/MyTime.h"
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
#include "world/LinearDepthBuffer.h"
#include "world/PostProcessSupport.h"

using namespace DirectX;

namespace
{
// Every matrix written into MotionData goes through this transpose before it is stored.
XMFLOAT4X4 Transposed(FXMMATRIX matrix)
{
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, XMMatrixTranspose(matrix));
    return stored;
}
}   // namespace

MotionBlur::MotionBlur(Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"MotionBlur"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"BlurBuffer"), {L"MotionBlurPass"}),
      CameraComponent(camera)
{
    // Until the first PreRender the previous view-projection is the identity, so the first frame
    // is never taken as still unless the camera's own matrix is the identity.
    XMStoreFloat4x4(&previousViewProjection, XMMatrixIdentity());
    D3DClass* device = Application::GetD3DClass();
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    // An early return leaves pass, constantBuffer and both copies null: PreRender then returns at
    // once, OnResize skips the copies and the destructor has no pass to leave.
    if (!device || !scheduler || !camera || !camera->GetCurrentRenderTarget() || !camera->GetCurrentDepthTarget())
    {
        Debug::LogError("MotionBlur: no device, scheduler or camera images; no motion blur", LogLevel::Error);
        return;
    }
    constantBuffer = device->CreateConstantBuffer<MotionBlurConstants>(L"MotionData");
    colourCopy = Texture::Create(PostProcess::ColourDesc(*camera), L"tmpBackbufferMotionBlur");
    depthCopy = Texture::Create(PostProcess::DepthCopyDesc(*camera), L"tmpDepthBufferMotionBlur");

    Material* material = GetMaterial();
    // The depth copy is added first, then the colour copy, and the linear depth target only when
    // the camera has that component.
    material->AddTexture(Material::PixelStage, depthCopy);
    material->AddTexture(Material::PixelStage, colourCopy);
    if (LinearDepthBuffer* linear = camera->GetComponent<LinearDepthBuffer>())
        material->AddTexture(Material::PixelStage, linear->GetTarget());
    material->AddSampler(PostProcess::GetSampler(PostProcess::LinearSampler(D3D11_TEXTURE_ADDRESS_CLAMP, 0, -FLT_MAX, FLT_MAX)));

    BufferContainer* container = GetBufferContainer();
    container->AddConstantBuffer(Material::PixelStage, constantBuffer);
    // The camera's attributes buffer follows MotionData in the pixel stage.
    container->AddConstantBuffer(Material::PixelStage, device->FindConstantBuffer(Camera::kAttributesBufferName));

    pass = scheduler->CreateRenderPass(PostProcess::FullScreenPass(
        L"MotionBlurPass", L"psMotionBlur", "RenderMotionBlur", true,
        RenderFlag::UnbindRenderTargetAfter | RenderFlag::UnbindShaderResourcesAfter));
    pass->SetName(L"MotionBlur");
    PostProcess::ReportUnusablePass(pass, L"MotionBlur", L"MotionBlurPass");
    pass->AddRenderable(this);

    // The lambda captures this, which is why the destructor clears it before the object goes away.
    pass->SetRenderCallback(
        [this](RenderPass&, Camera* rendered)
        {
            if (!still)
                PostProcess::CopyCameraImages(rendered, colourCopy, depthCopy);
        });
}

MotionBlur::~MotionBlur()
{
    if (pass)
    {
        // The callback is cleared first so the pass cannot call into this object once it is gone.
        pass->SetRenderCallback(nullptr);
        pass->RemoveRenderable(this);
    }
}

void MotionBlur::PreRender()
{
    Camera* camera = GetOwner();
    D3DClass* device = Application::GetD3DClass();
    if (!camera || !device || !constantBuffer)
        return;
    // The camera hands PreRender on to its components before it updates its own view matrices:
    // without this the matrices would be one frame old and the blur would lag the image.
    camera->UpdateViewMatrices();
    // The standard projection (near plane at depth 0), as the scene's depth buffer holds it.
    const XMMATRIX viewProjection = camera->GetViewMatrix() * camera->GetProjectionMatrix();
    // Inverting the current matrix lets the shader go from a pixel's depth back to a world
    // position.
    constants.CurrentInverseViewProjection = Transposed(XMMatrixInverse(nullptr, viewProjection));
    constants.PreviousViewProjection = Transposed(XMLoadFloat4x4(&previousViewProjection));
    constants.MotionFramesPerSecond = MyTime::GetFPS();
    if (void* mapped = device->MapConstantBuffer(constantBuffer, D3D11_MAP_WRITE_DISCARD))
    {
        // The padding after the frame rate is left as it is.
        std::memcpy(mapped, &constants, offsetof(MotionBlurConstants, MotionPadding));
        device->UnmapConstantBuffer(constantBuffer);
    }
    XMFLOAT4X4 current;
    XMStoreFloat4x4(&current, viewProjection);
    // The test is exact and bytewise: any change at all to a single float counts as movement. The
    // hidden renderable is not drawn by the pass.
    still = std::memcmp(&current, &previousViewProjection, sizeof(current)) == 0;
    SetVisible(!still);
    // This eye's matrix is stored only after the comparison, so the next PreRender compares
    // against it.
    previousViewProjection = current;
}

void MotionBlur::OnResize()
{
    Camera* camera = GetOwner();
    if (!camera)
        return;
    // Null copies, left by a constructor that returned early, are skipped.
    for (Texture* copy : {colourCopy, depthCopy})
        if (copy)
            copy->Resize(PostProcess::CameraWidth(*camera), PostProcess::CameraHeight(*camera));
}

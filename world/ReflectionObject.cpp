/*
 * Planar reflection objects and the two render passes they share. Each construction takes the next
 * number from a process-wide counter and names its material and textures with it. It then creates
 * textures shaped like a camera target and joins the shared compositing pass and the scheduler's
 * reflection list. The first object that meets a given scheduler creates the shared passes, and
 * ForgetSharedPasses drops them when that scheduler goes away.
 */
#include "world/ReflectionObject.h"

#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"

namespace
{
// Never reset, so indices keep growing across schedulers.
int32_t g_counter = 0;
RenderPass* g_compositePass = nullptr;
RenderPass* g_surfacePass = nullptr;
// The scheduler the shared passes were made from; any other scheduler means they are made again.
const RenderPassManager* g_passOwner = nullptr;

std::wstring Numbered(const wchar_t* name, int32_t index)
{
    return name + std::to_wstring(index);
}

Camera* MainCamera()
{
    GameObjectManager* objects = Application::GetGameObjectManager();
    return objects ? objects->GetMainCamera() : nullptr;
}
}   // namespace

ReflectionObject::ReflectionObject() : ReflectionObject(MainCamera()) {}

// The material name reads g_counter before the body increments it, so the material and the
// textures get the same index: the first object uses 0, and the counter then reads 1.
ReflectionObject::ReflectionObject(Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(Numbered(L"Reflection", g_counter)), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"ReflBuffer"), {})
{
    m_index = g_counter++;
    CreateTextures(camera);
    JoinScheduler();
}

ReflectionObject::~ReflectionObject()
{
    // The scheduler must not draw into a deleted object's textures; the pass lists forget it with
    // the Renderable part.
    if (RenderPassManager* scheduler = Application::GetRenderPassManager())
        scheduler->RemoveReflectionObject(this);
}

void ReflectionObject::CreateTextures(Camera* camera)
{
    // A null camera goes straight to the device's main render target.
    Texture* shape = camera ? camera->GetCurrentRenderTarget() : nullptr;
    if (!shape)
    {
        Debug::LogError("ReflectionObject: no main camera target; the reflection takes the main render target's size",
                        LogLevel::Warning);
        D3DClass* device = Application::GetD3DClass();
        shape = device ? device->GetMainRenderTarget() : nullptr;
    }
    if (!shape)
    {
        Debug::LogError("ReflectionObject: no render target to take the reflection's size from", LogLevel::Error);
        return;
    }
    const D3D11_TEXTURE2D_DESC desc = shape->GetDesc();
    Material* material = GetMaterial();
    // Both textures take the shape's description, so they match its size and format, and a
    // whole-resource copy between them is possible.
    m_reflexTexture = Texture::Create(desc, Numbered(L"ReflexTexture", m_index));
    // The material's pixel-stage list holds the reflex texture first and the render target second.
    material->AddTexture(Material::PixelStage, m_reflexTexture);
    if (D3DClass* device = Application::GetD3DClass())
    {
        // Point sampling with a transparent border: the reflection is read texel for texel.
        material->AddSampler(device->GetSamplerState(RenderPassManager::CopySamplerDesc()));
    }
    m_renderTarget = Texture::Create(desc, Numbered(L"ReflectionRTV", m_index));
    // The viewport covers the whole target, from (0, 0) to its width and height, depth 0 to 1.
    m_renderTarget->viewport = D3D11_VIEWPORT{0.0f, 0.0f, float(desc.Width), float(desc.Height), 0.0f, 1.0f};
    material->AddTexture(Material::PixelStage, m_renderTarget);
}

void ReflectionObject::JoinScheduler()
{
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    if (!scheduler)
    {
        Debug::LogError("ReflectionObject: no render-pass scheduler; the reflection is not drawn", LogLevel::Error);
        return;
    }
    // Compared by pointer: the first object, and the first one after ForgetSharedPasses or under a
    // new scheduler, creates both passes; later objects reuse them.
    if (g_passOwner != scheduler)
    {
        g_compositePass = scheduler->CreateRenderPass(
            Configuration::GetComplexType<RenderPassInit>("Reflective.ReflectiveRenderPass", RenderPassInit()));
        g_surfacePass = scheduler->CreateRenderPass(
            Configuration::GetComplexType<RenderPassInit>("PhongReflect.PhongReflectRenderPass", RenderPassInit()));
        g_passOwner = scheduler;
    }
    g_compositePass->AddRenderable(this);
    scheduler->AddReflectionObject(this);
}

RenderPass* ReflectionObject::GetCompositePass()
{
    return g_compositePass;
}

RenderPass* ReflectionObject::GetSurfacePass()
{
    return g_surfacePass;
}

void ReflectionObject::ForgetSharedPasses(const RenderPassManager* owner)
{
    // Only the scheduler that owns the passes clears them; another scheduler's shutdown leaves
    // them in place.
    if (owner != g_passOwner)
        return;
    g_compositePass = nullptr;
    g_surfacePass = nullptr;
    g_passOwner = nullptr;
}

int32_t ReflectionObject::GetCounter()
{
    return g_counter;
}

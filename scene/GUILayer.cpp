/*
 * Sets up a GUI layer's texture, quad pass, the shared element constant buffer and the Direct2D
 * target, and serves the compositor's per-eye sequence: UpdateElements, TakeContentChange,
 * GetCacheTexture, then DrawElements. Each element's quad gets its constants just before it is
 * drawn through the override installed in Adopt, computed with the layer's current scale. OnResize
 * resizes the texture and reworks scale, pass targets and Direct2D target together.
 */
#include "scene/GUILayer.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "core/RenderPassInit.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/BufferDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/ShaderStageBits.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GUICompositor.h"
#include "scene/GUIElement.h"

#include <algorithm>
#include <cstring>

namespace
{
const wchar_t* const kElementBufferName = L"GUIElementBuffer";
const wchar_t* const kElementContainerName = L"GUIBuffer";

// The quads go into the layer texture, which Direct2D draws into next: nothing of the pass stays bound.
constexpr RenderFlag kLayerPassFlags = RenderFlag::UnbindRenderTargetAfter;

// UploadElementConstants later finds this buffer by the same name.
ID3D11Buffer** ElementBuffer(D3DClass* device)
{
    return device->CreateConstantBuffer(kElementBufferName, DynamicConstantBufferDesc(sizeof(GUIElementConstants)));
}
}   // namespace

GUILayer::GUILayer(Camera* camera, Layout layout) : CameraComponent(camera), layout(layout)
{
    D3DClass* device = Application::GetD3DClass();
    // A null camera means no eye target, so the layer stays without a texture.
    Texture* eyeTarget = camera ? camera->GetCurrentRenderTarget() : nullptr;
    if (!device || !device->GetDevice() || !eyeTarget)
    {
        Debug::LogError("A GUI layer needs a device and a camera with an eye target; it draws nothing.",
                        LogLevel::Warning);
        return;
    }

    // Same size, format and bind flags as the eye target; two layers of one camera share it.
    texture = Texture::Create(eyeTarget->GetDesc(), eyeTarget->name + L"_textCopy");
    // Needs the texture, since the scale is taken from its size.
    UpdateScale();

    if (RenderPassManager* scheduler = Application::GetRenderPassManager())
        pass = scheduler->CreateRenderPass(
            Configuration::GetComplexType<RenderPassInit>("GUIRenderpass.GUIRenderpassInit", RenderPassInit()));

    BufferContainer* container = BufferContainerManager::Instance()->Get(kElementContainerName);
    // Cleared first so the shared container keeps only the buffer added here, however many layers
    // are built.
    container->Clear();
    container->AddConstantBuffer(ShaderStageBits::kVertexAndPixel, ElementBuffer(device));

    // Without a texture the layer gets no pass targets, no Direct2D target and no compositor
    // registration, so it is never drawn.
    if (!texture)
        return;
    if (pass)
        pass->SetRenderTargets({texture}, {texture->GetViewport()});
    // The Direct2D target is keyed by the layer's id, the same id the compositor passes to
    // BeginLayerDraw and EndLayerDraw.
    device->CreateLayerRenderTarget(GetId(), *texture);
    if (GUICompositor* compositor = Application::GetGUICompositor())
        compositor->Register(this);
}

GUILayer::~GUILayer()
{
    // Leaving the compositor first stops it from drawing a half-destroyed layer.
    if (GUICompositor* compositor = Application::GetGUICompositor())
        compositor->Unregister(this);
    Debug::ForgetLayer(this);
    if (cache)
        cache->Release(true);
    // Elements are not deleted; their nulled layer pointer makes their destructors and constant
    // overrides skip this layer.
    for (GUIElement* element : elements)
        element->layer = nullptr;
    elements.clear();
    if (pass)
        pass->ClearRenderables();
}

void GUILayer::Adopt(GUIElement* element)
{
    element->layer = this;
    elements.push_back(element);
    // New elements start hidden until the game calls Show.
    element->SetVisible(false);
    // The layer's scale when the quad is drawn, so that elements follow a resize; an element that
    // outlived its layer is in no pass and draws no quad.
    element->SetShaderConstantsOverride(
        [element](Transformation&, const Material*)
        {
            // The owner is looked up at each draw, not captured, so scale and camera are always
            // current.
            if (const GUILayer* owner = element->GetLayer())
                UploadElementConstants(owner->GetOwner(), element, owner->GetScale());
        });
    if (pass)
        pass->AddRenderable(element);
}

void GUILayer::RemoveElement(GUIElement* element)
{
    // Removes every entry of the element, not only the first.
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
}

void GUILayer::UpdateScale()
{
    scale = 1.0f;
    layoutSize = DirectX::XMFLOAT2(0.0f, 0.0f);
    if (!texture)
        return;
    const float width = static_cast<float>(texture->description.Width);
    const float height = static_cast<float>(texture->description.Height);
    layoutSize = DirectX::XMFLOAT2(width, height);
    // TexturePixels, or an empty texture, keeps scale 1 and the texture's own size as the layout
    // size.
    if (layout != Layout::Design1080 || width <= 0.0f || height <= 0.0f)
        return;
    // The tighter direction decides and keeps the design's extent exactly; the other one gets the
    // room the texture has beyond the design's shape (none at 16:9, where both ratios are equal).
    const float widthScale = width / kLayoutWidthPixels;
    const float heightScale = height / kLayoutHeightPixels;
    // For example, 1440 x 1080 gives 0.75 and 1.0: scale 0.75, layout 1920 x 1440. 2560 x 1080
    // gives 1.333 and 1.0: scale 1, layout 2560 x 1080.
    if (widthScale < heightScale)
    {
        scale = widthScale;
        layoutSize = DirectX::XMFLOAT2(kLayoutWidthPixels, kLayoutHeightPixels * (heightScale / widthScale));
    }
    else
    {
        scale = heightScale;
        layoutSize = DirectX::XMFLOAT2(kLayoutWidthPixels * (widthScale / heightScale), kLayoutHeightPixels);
    }
}

void GUILayer::Draw(D3DClass& device)
{
    UpdateElements();
    DrawElements(device);
}

void GUILayer::UpdateElements()
{
    if (hidden)
        return;
    // Hidden and destroyed elements keep their clocks where they were.
    const float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    for (GUIElement* element : elements)
        if (element->IsVisible() && !element->IsDestroyed())
            element->Update(dt);
}

void GUILayer::DrawElements(D3DClass& device)
{
    if (hidden)
        return;
    // Quads go into the texture first so the text drawn next lands over them.
    if (pass && texture)
        pass->Render(device, GetOwner(), kLayerPassFlags);
    // Visibility is not checked here: a label draws its text even while hidden.
    for (GUIElement* element : elements)
        if (!element->IsDestroyed())
            element->Draw(device, GetId());
}

bool GUILayer::TakeContentChange()
{
    content.clear();
    const Camera* camera = GetOwner();
    // The header covers hidden state, scale, camera size and layout size, so a resize or hiding
    // changes the record even when no element changes.
    const float frame[6] = {
        hidden ? 1.0f : 0.0f, scale,      camera ? camera->GetWidth() : 0.0f, camera ? camera->GetHeight() : 0.0f,
        GetSize().x,          GetSize().y};
    content.append(reinterpret_cast<const char*>(frame), sizeof(frame));
    for (const GUIElement* element : elements)
        element->AppendContent(content);
    // An empty stored record means never drawn or invalidated, which always reports a change.
    if (!drawnContent.empty() && content == drawnContent)
        return false;
    // Swapping keeps the new record and hands the old buffer back as scratch, which the next call
    // clears.
    drawnContent.swap(content);
    return true;
}

Texture* GUILayer::GetCacheTexture()
{
    if (!texture)
        return nullptr;
    if (!cache)
    {
        // The layer id in the name keeps the caches of layers that share one texture apart.
        cache = Texture::Create(texture->GetDesc(), texture->name + L"_cache" + std::to_wstring(GetId()));
    }
    else if (cache->description.Width != texture->description.Width ||
             cache->description.Height != texture->description.Height)
    {
        cache->Resize(texture->description.Width, texture->description.Height);
        // A resized cache holds no valid drawing, so the next TakeContentChange must report a
        // change.
        InvalidateContent();
    }
    return cache;
}

void GUILayer::OnResize()
{
    Camera* camera = GetOwner();
    D3DClass* device = Application::GetD3DClass();
    if (!camera || !texture || !device)
        return;
    const UINT width = static_cast<UINT>(camera->GetWidth());
    const UINT height = static_cast<UINT>(camera->GetHeight());
    // A texture shared with an earlier layer of the camera may have followed already; making it
    // again would leave that layer's Direct2D target on the old resource.
    if (texture->description.Width != width || texture->description.Height != height)
        texture->Resize(width, height);
    UpdateScale();
    if (pass)
        pass->SetRenderTargets({texture}, {texture->GetViewport()});
    // Made again every time, since the texture's resource may have changed with the resize.
    device->RecreateLayerRenderTarget(GetId(), *texture);
}

GUIElementConstants GUILayer::BuildElementConstants(const Camera* camera, const GUIElement* element, float scale)
{
    GUIElementConstants constants{};
    // Width and height fall back to 1 without a camera so the divisions below stay defined.
    const float width = camera ? camera->GetWidth() : 1.0f;
    const float height = camera ? camera->GetHeight() : 1.0f;
    constants.TargetSize = DirectX::XMFLOAT2(width, height);
    // Layout units times the scale are the camera target's pixels.
    if (element->placement == GUIElement::kPixels)
        constants.ElementPosition =
            DirectX::XMFLOAT2(element->position.x * scale / width, element->position.y * scale / height);
    else
        constants.ElementPosition = element->position;
    // For example, a 200 x 100 element at scale 2/3 becomes about 133 x 67 pixels.
    constants.ElementSize = DirectX::XMFLOAT2(element->size.x * scale, element->size.y * scale);
    constants.ElementFlags = 0;
    constants.ElementAlpha = element->alpha;
    constants.ElementColor = element->color;
    constants.ElementOne = 1.0f;
    return constants;
}

void GUILayer::UploadElementConstants(const Camera* camera, const GUIElement* element, float scale)
{
    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return;
    // The buffer pointer is kept across calls and looked up again only when the device changes or
    // none was found yet.
    static ID3D11Buffer** buffer = nullptr;
    static const D3DClass* bufferOwner = nullptr;
    if (bufferOwner != device || !buffer)
    {
        buffer = device->FindConstantBuffer(kElementBufferName);
        bufferOwner = device;
    }
    // WRITE_DISCARD replaces the buffer's contents for each element; a failed map skips the
    // upload.
    void* data = device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD);
    if (!data)
        return;
    // The last 12 bytes are not written.
    const GUIElementConstants constants = BuildElementConstants(camera, element, scale);
    std::memcpy(data, &constants, offsetof(GUIElementConstants, ElementPadding));
    device->UnmapConstantBuffer(buffer);
}

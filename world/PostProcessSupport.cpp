/*
 * Helpers the camera post-processes share. They build a full-screen post-render pass description,
 * derive texture descriptions for copies of the camera's colour and depth images, take those
 * copies, and build linear samplers fetched from the device's shared sampler states. The copy
 * functions read the camera's current targets, so CopyCameraImages belongs in a pass callback
 * while that eye is drawn. Its copies are created from ColourDesc and DepthCopyDesc and resized to
 * follow the camera.
 */
#include "world/PostProcessSupport.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"

namespace PostProcess
{
RenderPassInit FullScreenPass(const std::wstring& name, const std::wstring& pixelShader, const std::string& entry,
                              bool compiled, RenderFlag postRenderFlags)
{
    // The vertex stage is always the prebuilt full-screen-quad shader; only the pixel shader
    // varies, and compiled says whether that file is taken as built or compiled from source.
    RenderPassInit description;
    description.UniqueName = name;
    description.ShaderInit.ShaderMask = ShaderType(uint32_t(ShaderType::VertexShader) | uint32_t(ShaderType::PixelShader));
    description.ShaderInit.VertexShader.Filename = L"vsGenerateFullScreenQuad";
    description.ShaderInit.VertexShader.EntryPoint = "main";
    description.ShaderInit.VertexShader.IsCompiled = true;
    description.ShaderInit.PixelShader.Filename = pixelShader;
    description.ShaderInit.PixelShader.EntryPoint = entry;
    description.ShaderInit.PixelShader.IsCompiled = compiled;
    description.RasterizerDesc = NoCullingRasterizerDesc();
    description.DepthStencilDesc = ZeroDepthStencilDesc();
    description.BlendDesc = SetDefaultBlendDesc();
    description.RenderPassBucket = RenderPassBucket::PostRender;
    // The flags are cleared first, so the given post-render word is the only flag the pass
    // carries.
    description.RenderCallFlags = ClearRenderCallFlags();
    description.RenderCallFlags.PostRender = postRenderFlags;
    description.AutoAssign = false;
    return description;
}

D3D11_TEXTURE2D_DESC DepthCopyDesc(const Camera& camera)
{
    Texture* depth = camera.GetCurrentDepthTarget();
    if (!depth)
        return D3D11_TEXTURE2D_DESC{};
    // The copy keeps the depth texture's size, mip, array and sample settings; only format and
    // binding change, so shaders can read it.
    D3D11_TEXTURE2D_DESC desc = depth->GetDesc();
    desc.Format = DXGI_FORMAT_R32_FLOAT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    return desc;
}

D3D11_TEXTURE2D_DESC ColourDesc(const Camera& camera)
{
    Texture* colour = camera.GetCurrentRenderTarget();
    return colour ? colour->GetDesc() : D3D11_TEXTURE2D_DESC{};
}

namespace
{
bool SameSize(const Texture& a, const Texture& b)
{
    return a.description.Width == b.description.Width && a.description.Height == b.description.Height;
}

void CopyIfMatching(D3DClass& device, Texture* copy, Texture* source)
{
    // Only width and height are compared: a copy made before a resize is skipped rather than given
    // a whole-resource copy from a differently sized source, which CopyResource does not allow.
    if (!copy || !source || !copy->GetResource() || !source->GetResource() || !SameSize(*copy, *source))
        return;
    device.CopyResource(*copy, *source);
}
}   // namespace

void CopyCameraImages(Camera* camera, Texture* colourCopy, Texture* depthCopy)
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !camera)
        return;
    // A copy bound for reading from an earlier pass must not stay bound while it is written.
    if (colourCopy)
        device->UnbindShaderResource(colourCopy);
    if (depthCopy)
        device->UnbindShaderResource(depthCopy);
    // Colour and depth are checked separately, so a skipped depth copy still lets the colour copy
    // through.
    CopyIfMatching(*device, colourCopy, camera->GetCurrentRenderTarget());
    CopyIfMatching(*device, depthCopy, camera->GetCurrentDepthTarget());
}

D3D11_VIEWPORT FullViewport(const Texture& texture)
{
    return D3D11_VIEWPORT{0.0f, 0.0f, float(texture.description.Width), float(texture.description.Height), 0.0f, 1.0f};
}

uint32_t CameraWidth(const Camera& camera)
{
    // Truncates, then clamps: 1280.7 gives 1280, and 0.4 gives 0 and then 1, so a resize never
    // receives zero.
    return std::max<uint32_t>(1, uint32_t(camera.GetWidth()));
}

uint32_t CameraHeight(const Camera& camera)
{
    return std::max<uint32_t>(1, uint32_t(camera.GetHeight()));
}

D3D11_SAMPLER_DESC LinearSampler(D3D11_TEXTURE_ADDRESS_MODE address, UINT maxAnisotropy, float minLOD, float maxLOD)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    desc.AddressU = desc.AddressV = desc.AddressW = address;
    desc.MipLODBias = 0.0f;
    desc.MaxAnisotropy = maxAnisotropy;
    // Comparison 0 leaves this a plain, non-comparison sampler; since desc starts zeroed, the
    // border colour is (0, 0, 0, 0).
    desc.ComparisonFunc = D3D11_COMPARISON_FUNC(0);
    desc.MinLOD = minLOD;
    desc.MaxLOD = maxLOD;
    return desc;
}

ID3D11SamplerState** GetSampler(const D3D11_SAMPLER_DESC& desc)
{
    D3DClass* device = Application::GetD3DClass();
    // The device hands back its shared state for the description, so equal descriptions share one
    // sampler.
    return device ? device->GetSamplerState(desc) : nullptr;
}

bool ReportUnusablePass(const RenderPass* pass, const std::wstring& owner, const std::wstring& passName)
{
    // A pass is usable only when it exists and both its shaders and its states were created;
    // anything else logs one warning and returns false.
    if (pass && pass->AreShadersCreated() && pass->AreStatesCreated())
        return true;
    Debug::LogError(owner + L": the pass " + passName + L" could not be made; it is skipped", LogLevel::Warning);
    return false;
}
}   // namespace PostProcess

#pragma once
// Small pieces the camera post-processes share: full-screen pass descriptions built in code, the
// descriptions of the copies they take of the camera images, the copies themselves, and the samplers.

#include <d3d11_1.h>

#include <cstdint>
#include <string>

#include "core/RenderPassInit.h"

class Camera;
class RenderPass;
class Texture;

namespace PostProcess
{
// A post-render full-screen pass: "vsGenerateFullScreenQuad" and the given pixel shader, no
// culling, no depth or stencil, default blending, bucket post-render with the given flag word,
// no clear colour, no automatic assignment.
RenderPassInit FullScreenPass(const std::wstring& name, const std::wstring& pixelShader, const std::string& entry,
                              bool compiled, RenderFlag postRenderFlags);

// The camera's depth-texture description as a readable single-float copy (R32_FLOAT, shader
// resource only); a zero description when the camera has no depth texture.
D3D11_TEXTURE2D_DESC DepthCopyDesc(const Camera& camera);
// The camera's colour-target description; a zero description when it has none.
D3D11_TEXTURE2D_DESC ColourDesc(const Camera& camera);
// Whole-resource copies of the current eye's colour target and depth texture; a null copy or a
// copy whose size differs from the camera's (a resize still on its way) is skipped.
void CopyCameraImages(Camera* camera, Texture* colourCopy, Texture* depthCopy);

// The viewport covering a texture: (0, 0, width, height, 0, 1).
D3D11_VIEWPORT FullViewport(const Texture& texture);
// Width and height of the camera as integers (truncated), at least 1 each.
uint32_t CameraWidth(const Camera& camera);
uint32_t CameraHeight(const Camera& camera);

// Linear filtering with the given addressing: MIN_MAG_MIP_LINEAR, no bias, the given anisotropy
// and LOD range, comparison 0, transparent border.
D3D11_SAMPLER_DESC LinearSampler(D3D11_TEXTURE_ADDRESS_MODE address, UINT maxAnisotropy, float minLOD, float maxLOD);
// The shared sampler of that description, or null without a device.
ID3D11SamplerState** GetSampler(const D3D11_SAMPLER_DESC& desc);

// Logs one error when a pass could not be made or its shaders failed: the pass then draws
// nothing and the effect is skipped. True when the pass is usable.
bool ReportUnusablePass(const RenderPass* pass, const std::wstring& owner, const std::wstring& passName);
}   // namespace PostProcess

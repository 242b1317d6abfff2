#pragma once
// What the light-scattering passes share: their pass descriptions (full-screen quad, no culling,
// one of four depth-stencil variants, default or additive blending), the sizes of the epipolar
// sample space, texture descriptions and viewports, the per-draw "LightScatterinMiscDynamic"
// writes, and leaving a pass when a pass object goes.

#include <d3d11_1.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/RenderPassInit.h"

class Material;
class RenderPass;
class Renderable;
class Texture;

namespace Scattering
{
// Rows (slices) and columns (samples per slice) of every epipolar texture.
constexpr uint32_t kEpipolarSlices = 1024;
constexpr uint32_t kMaxSamplesInSlice = 1024;

// How a pass uses the stencil; depth test and depth writes are off in all four.
enum class StencilUse
{
    Off,            // no stencil
    Count,          // ALWAYS, INCR on pass
    Test,           // EQUAL to the reference, KEEP
    TestAndCount,   // EQUAL to the reference, INCR on pass
};

D3D11_DEPTH_STENCIL_DESC DepthStencilDesc(StencilUse use);

// The bytecode file the build makes for an entry point of the scattering pixel shaders:
// "psLightScattering" + entry (the load-time compiler here cannot open the shared headers).
std::wstring BuiltPixelShader(const std::string& entry);

// A scattering pass: "vsGenerateFullScreenQuad" and the built pixel shader of the entry point,
// no culling, the stencil variant, default or additive blend, bucket post-render when bucketed
// (else none) with the post-render flag word, no clear colour, no automatic assignment, and the
// scattering macros.
RenderPassInit Description(const std::wstring& name, const std::string& entry, bool bucketed, RenderFlag postRenderWord,
                           StencilUse stencil, bool additive = false, bool optimize = true);
// Creates and registers the pass; logs once when it cannot draw. Null without a scheduler.
RenderPass* CreatePass(const RenderPassInit& description, const std::wstring& owner);

D3D11_TEXTURE2D_DESC TextureDesc(uint32_t width, uint32_t height, DXGI_FORMAT format, uint32_t bindFlags);
D3D11_VIEWPORT PassViewport(float x, float y, float width, float height);

// Puts the inputs into the material's pixel list (slot = index; null entries stay empty) and
// appends the three scattering samplers once.
void SetInputs(Material* material, const std::vector<Texture*>& inputs);

// Writes the 32-byte block with a discarding map.
struct MiscDynamicValues
{
    uint32_t sourceX = 0;
    uint32_t destinationX = 0;
    float minMaxResolution = 0.0f;
    float cascade = 0.0f;
};
void WriteMiscDynamic(ID3D11Buffer** buffer, const MiscDynamicValues& values);

// Takes the renderable off the pass and drops the pass's callback (the pass outlives it).
void LeavePass(RenderPass* pass, const Renderable* renderable);
}   // namespace Scattering

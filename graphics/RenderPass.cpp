/*
 * Holds the registration and setup side of a render pass. Each constructed pass joins a
 * process-wide list and leaves it in the destructor, so ForgetRenderable can remove a dying
 * renderable from every live pass's draw list. Init copies the description's settings, then
 * creates the shaders, the states and the clear colour in that order, and stops at the first
 * shader failure. Targets and viewports are kept in parallel vectors. Once any clear colour has
 * been set, the per-target colour list is resized whenever the targets change.
 */
#include "graphics/RenderPass.h"

#include <d3d11shader.h>
#include <d3dcompiler.h>

#include <algorithm>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/BufferContainer.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/D3DClass.h"
#include "graphics/Geometry.h"
#include "graphics/Material.h"
#include "graphics/ShaderStageBits.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/Renderable.h"

using namespace ShaderStageBits;

namespace
{
// A function-local static, so the list exists before the first pass is constructed whatever the
// order of static initialisation. It holds non-owning pointers.
std::vector<RenderPass*>& LivePasses()
{
    static std::vector<RenderPass*> passes;
    return passes;
}

}   // namespace

// Both comparators point back at this pass so that sorting reads its current camera. One puts the
// farther renderable first and the other the nearer.
RenderPass::RenderPass() : m_backToFront{this, true}, m_frontToBack{this, false}
{
    LivePasses().push_back(this);
}

RenderPass::~RenderPass()
{
    std::vector<RenderPass*>& live = LivePasses();
    // Erase-remove takes every entry of this pass out, so a later ForgetRenderable never reaches a
    // destroyed pass.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    m_statesCreated = false;
    ReleaseShaders();
}

bool RenderPass::IsComputePass() const
{
    return (uint32_t(m_shaderDescription.ShaderMask) & kComputeBit) != 0;
}

int32_t RenderPass::Init(const RenderPassInit& description)
{
    m_autoAssign = description.AutoAssign;
    m_shaderMacros = description.ShaderMacros;
    m_name = description.UniqueName;
    // On a shader failure the states and the clear colour are left untouched, and the error code
    // goes back to the caller.
    int32_t result = CreateShaders(description.ShaderInit);
    if (result != 0)
        return result;
    CreateStates(description.RasterizerDesc, description.DepthStencilDesc, description.BlendDesc);
    // Only the value 1 selects a clear colour. Otherwise per-target colours stay off and
    // ClearTargets uses the camera's colour.
    if (description.UseClearColor == 1)
        SetClearColor(DirectX::XMFLOAT4(description.ClearColor[0], description.ClearColor[1], description.ClearColor[2],
                                        description.ClearColor[3]));
    return 0;
}

void RenderPass::SetInputLayoutDescription(const D3D11_INPUT_ELEMENT_DESC* elements, uint32_t count)
{
    m_inputElements.assign(elements, elements + count);
    m_explicitInputLayout = true;
}

void RenderPass::SetStreamOutputDeclaration(const D3D11_SO_DECLARATION_ENTRY* entries, uint32_t count)
{
    m_soDeclaration.assign(entries, entries + count);
    m_explicitStreamOutput = true;
}

void RenderPass::RemoveRenderable(const Renderable* renderable)
{
    m_renderables.erase(std::remove(m_renderables.begin(), m_renderables.end(), renderable), m_renderables.end());
}

void RenderPass::ForgetRenderable(const Renderable* renderable)
{
    for (RenderPass* pass : LivePasses())
        pass->RemoveRenderable(renderable);
}

void RenderPass::AddRenderTarget(Texture* texture, const D3D11_VIEWPORT& viewport)
{
    m_renderTargets.push_back(texture);
    m_viewports.push_back(viewport);
    if (m_useTargetClearColors)
        m_targetClearColors.resize(m_renderTargets.size(), m_defaultClearColor);
}

void RenderPass::AddRenderTarget(Texture* texture)
{
    // A null texture still adds a slot, with a zero-sized viewport, so target and viewport indices
    // stay paired.
    AddRenderTarget(texture, texture ? texture->GetViewport() : D3D11_VIEWPORT{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
}

void RenderPass::SetRenderTargets(const std::vector<Texture*>& textures, const std::vector<D3D11_VIEWPORT>& viewports)
{
    m_renderTargets = textures;
    m_viewports = viewports;
    // Resize keeps the existing colours and fills only new slots with the default. For example,
    // two targets with colours A and B grow into three as A, B, default.
    if (m_useTargetClearColors)
        m_targetClearColors.resize(m_renderTargets.size(), m_defaultClearColor);
}

void RenderPass::ClearRenderTargets()
{
    m_renderTargets.clear();
    // The per-target clear colours keep their length here. ClearTargets checks each index against
    // both sizes.
    m_viewports.clear();
}

void RenderPass::SetClearColor(const DirectX::XMFLOAT4& colour)
{
    m_useTargetClearColors = true;
    m_defaultClearColor = colour;
    // Every current target gets this colour. Targets added later receive it through the resize in
    // AddRenderTarget.
    m_targetClearColors.assign(m_renderTargets.size(), colour);
}

void RenderPass::SetTargetClearColor(const DirectX::XMFLOAT4& colour, size_t index)
{
    if (index >= m_renderTargets.size())
    {
        Debug::LogError(L"Clear colour for a target the render pass does not have: " + m_name, LogLevel::Warning);
        return;
    }
    m_useTargetClearColors = true;
    // The colour also becomes the default, so targets added afterwards are cleared to the last
    // colour set here.
    m_defaultClearColor = colour;
    m_targetClearColors.resize(m_renderTargets.size(), colour);
    m_targetClearColors[index] = colour;
}

void RenderPass::SetDepthClear(uint32_t clearFlags, float depth)
{
    m_depthClearFlags = clearFlags;
    m_depthClearValue = depth;
    m_stencilClearValue = 0;
    m_depthClearSet = true;
}
